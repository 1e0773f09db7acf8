// The steps of the simulated page that its parts (navigation, messages, visibility) hand to each other.
// Each step is tied to one navigation and does nothing once the view has navigated again or closed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "event_log.hpp"
#include "objects.hpp"
#include "view.hpp"

namespace fake {

bool current(const View& view, std::uint64_t navigation);

// A settings switch; every one is on until the program turns it off.
bool setting_on(const View& view, std::string_view name);

// The document has loaded: its scripts run and send their messages.
void run_page(View& view, std::uint64_t navigation);

// window.chrome.webview.postMessage(message) from the page.
void send_page_message(View& view, std::uint64_t navigation, const Json& message);

// The page asks to navigate its own view to `uri`, or one of its frames, or to open a window there. A
// cancelled navigation leaves the page where it was, carrying on.
void page_navigates(View& view, std::uint64_t navigation, std::wstring uri, bool user_initiated = false);
void frame_navigates(View& view, std::uint64_t navigation, std::wstring uri, bool user_initiated);
void page_opens_window(View& view, std::uint64_t navigation, WindowRequest request);

// scheme://host[:port] of an address that has one, else empty.
std::wstring origin_of(std::wstring_view uri);

// A frame of the page at `frame_uri` asks for a permission (COREWEBVIEW2_PERMISSION_KIND).
void page_asks_permission(View& view, std::uint64_t navigation, std::wstring frame_uri, int kind);

// The page downloads `uri`, which the runtime saves as `result_path` and which ends in `state`
// (COREWEBVIEW2_DOWNLOAD_STATE, with the interrupt reason).
void page_downloads(View& view, std::uint64_t navigation, std::wstring uri, std::wstring result_path, int state,
                    int interrupt_reason);

// With LUMETRA_FAKE_RUNTIME_REACH=1, the first remote page reaches beyond itself in every way the program
// decides on (pop-ups, links out, other schemes, permissions, downloads), each `step` ms after the one before,
// starting at `delay`; a sign-in page in a pop-up takes its title and then closes its window.
void reach_beyond(View& view, std::uint64_t navigation, unsigned delay, unsigned step);

// The page reports being painted about 100 ms from now if it is still shown then.
void schedule_paint(View& view);

}  // namespace fake
