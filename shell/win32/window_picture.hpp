#pragma once

#include <windows.h>

namespace shell::win32 {

// Whether a window's client area, as the system composes it for the screen, shows a page: anything but
// `blank`, the background that its view shows until it has presented a frame. A page's "painted" message says
// that a frame was made, not that it reached the screen; this reads what did. True when the system gives no
// picture: nothing can then be told, and nothing is held for it.
bool client_area_shows_page(HWND window, COLORREF blank);

}  // namespace shell::win32
