// What goes wrong on request, so that the program's answers to it can be checked: a page or browser
// process that fails, and navigations that cannot reach their address.
//
// Switch (process environment):
//   LUMETRA_FAKE_RUNTIME_FAIL=render_exited | render_unresponsive | browser_exited
//       half a second after the hand-over the main window's page process exits or hangs, or the browser
//       process exits (which every view of its environment reports); once a new view in the main window
//       has loaded its page, the main window is closed a second later.
//   LUMETRA_FAKE_RUNTIME_FAIL=loading_render_exited
//       the loading page's process exits as soon as its first document has loaded, before it reports.
//   LUMETRA_FAKE_RUNTIME_FAIL=navigation:<web error status>
//       every navigation to a remote address fails with that status, as when the network is down.
//   LUMETRA_FAKE_RUNTIME_N5=1
//       every navigation to a remote address first ends with CONNECTION_ABORTED and then, the runtime having
//       retried it by itself, with success, both under its one NavigationId.
#pragma once

#include <cstdint>
#include <optional>

#include "view.hpp"

namespace fake {

// The status the view's present navigation fails with, if it fails.
std::optional<int> failing_navigation_status(const View& view);

// NavigationCompleted of the navigation `id` to the view's handlers.
void report_navigation_completed(View& view, std::uint64_t id, bool success, int web_error_status);
// The same for the navigation under way, which ends with it.
void complete_pending_navigation(View& view, bool success, int web_error_status);

// Called as a document has loaded in the view.
void page_loaded(View& view);

// Called once the hand-over has been seen; true when a process failure is asked for, which then also
// closes the main window once it is back.
bool fail_process_after_hand_over(View& main);

}  // namespace fake
