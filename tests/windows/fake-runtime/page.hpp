// What the fake does in place of a page: it loads what a view navigates to and sends the messages that
// the bridge script would, reports when the page is painted, and, once the loading window has handed
// over to the main window, closes the main window as a person would.
//
// Switches (process environment):
//   LUMETRA_FAKE_RUNTIME_PAINTS=0  no page ever reports being painted
//   LUMETRA_FAKE_RUNTIME_CLOSE=0   the main window is left open after the hand-over
//   LUMETRA_FAKE_RUNTIME_REACH=1   the main page opens pop-ups, leads to other schemes, asks for
//                                  permissions and downloads (page_steps.hpp's reach_beyond)
// and those of trouble.hpp.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "com_object.hpp"
#include "view.hpp"

namespace fake {

void navigate(View& view, std::wstring uri);
void navigate_to_text(View& view);
void add_script(View& view, std::wstring script, Held handler);

// PostWebMessageAsJson: the page receives an answer.
HRESULT post_answer(View& view, LPCWSTR json);

// Close (or the controller's final release): the view's window goes, its handlers are released and its
// page stops.
void close_view(View& view, std::string_view how);

// Starts following which views can be seen (once; called as controllers are created).
void watch_views();

// The person closes the view's window a second from now.
void close_window_later(const View& view);

}  // namespace fake
