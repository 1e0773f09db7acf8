#pragma once

#include <windows.h>

namespace shell::win32 {

// The process draws at each monitor's own scale, so window sizes given in logical pixels come out the
// same on every monitor. Uses the newest mode that this Windows offers.
void enable_per_monitor_dpi_awareness();

// Dots per inch of the monitor the window is on (96 at scale factor 1).
UINT dpi_of(HWND window);

// The outer size of a window with these styles whose client area is `client_width` x `client_height`
// physical pixels.
SIZE frame_size(LONG client_width, LONG client_height, DWORD style, DWORD ex_style, UINT dpi);

}  // namespace shell::win32
