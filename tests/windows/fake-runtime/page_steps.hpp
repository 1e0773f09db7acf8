// The steps of the simulated page that its parts (navigation, messages, visibility) hand to each other.
// Each step is tied to one navigation and does nothing once the view has navigated again or closed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "event_log.hpp"
#include "view.hpp"

namespace fake {

bool current(const View& view, std::uint64_t navigation);

// A settings switch; every one is on until the program turns it off.
bool setting_on(const View& view, std::string_view name);

// The document has loaded: its scripts run and send their messages.
void run_page(View& view, std::uint64_t navigation);

// window.chrome.webview.postMessage(message) from the page.
void send_page_message(View& view, std::uint64_t navigation, const Json& message);

// The page asks to navigate its own view to `uri`, or to open a window there. A cancelled navigation leaves
// the page where it was, carrying on.
void page_navigates(View& view, std::uint64_t navigation, std::wstring uri);
void page_opens_window(View& view, std::uint64_t navigation, std::wstring uri);

// The page reports being painted about 100 ms from now if it is still shown then.
void schedule_paint(View& view);

}  // namespace fake
