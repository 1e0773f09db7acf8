#pragma once

namespace shell::gtk {

struct NativeWindow;

// Tells the core when the window's web process ends and when its top-level load fails. The engine's own
// error page is never shown: the core decides what the window shows instead.
void report_view_failures(NativeWindow& native);

// Only the end of the window's web process (a pop-up, whose failed loads the engine shows itself).
void report_web_process_end(NativeWindow& native);

}  // namespace shell::gtk
