// Where the keyboard goes when a window that holds a view is activated (README.md, V5): to the window itself,
// not to its page, unless the program moves it into the view (`MoveFocus`) after the activation. Each
// activation is followed, 200 ms later, by one log line {"event": "focus_after_activation", "page_has_focus": ...}.
#pragma once

#include <windows.h>

#include "view.hpp"

namespace fake {

// Seen by the hook on the UI thread's sent messages: `window` received WM_ACTIVATE, becoming active.
void window_activated(HWND window);
// The program called MoveFocus on the view.
void focus_moved(View& view);

}  // namespace fake
