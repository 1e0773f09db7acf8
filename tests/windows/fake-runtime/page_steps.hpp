// The steps of the simulated page that its parts (navigation, messages, visibility) hand to each other.
// Each step is tied to one navigation and does nothing once the view has navigated again or closed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The page asks to navigate its own view to `uri`, or one of its frames (at `frame_uri`), or to open a
// window there. A cancelled navigation leaves the page where it was, carrying on. With `error_page`, the
// server answers with an error page, which shows, and the navigation ends unsuccessfully with that status.
void page_navigates(View& view, std::uint64_t navigation, std::wstring uri, bool user_initiated = false,
                    std::optional<int> error_page = std::nullopt);
void frame_navigates(View& view, std::uint64_t navigation, std::wstring frame_uri, std::wstring uri,
                     bool user_initiated);
// The page follows a link to `uri` and calls window.stop() before the answer comes.
void page_stops_navigation(View& view, std::uint64_t navigation, std::wstring uri);
// A link the page follows in its own view: NavigationStarting under a new id. The id when the program let it
// go ahead; a cancelled one ends by itself (OPERATION_CANCELED).
std::optional<std::uint64_t> page_starts_navigation(View& view, const std::wstring& uri, bool user_initiated);
// The navigation under way is the given one; the one it replaces ends.
void begin_navigation(View& view, std::uint64_t id);
void page_opens_window(View& view, std::uint64_t navigation, WindowRequest request);

// scheme://host[:port] of an address that has one, else empty.
std::wstring origin_of(std::wstring_view uri);

// A frame of the page at `frame_uri` asks for a permission (COREWEBVIEW2_PERMISSION_KIND).
void page_asks_permission(View& view, std::uint64_t navigation, std::wstring frame_uri, int kind);

// The page follows a link to `uri`, whose answer is a download: its navigation ends aborted, the page stays,
// and the runtime saves it as `result_path`, going through `states` (COREWEBVIEW2_DOWNLOAD_STATE with the
// interrupt reason), the last of which is final. `meanwhile` runs while the navigation is under way.
struct DownloadState {
  int state;
  int interrupt_reason;
};
void page_downloads(View& view, std::uint64_t navigation, std::wstring uri, std::wstring result_path,
                    std::vector<DownloadState> states, std::function<void()> meanwhile = {});

// With LUMETRA_FAKE_RUNTIME_REACH=1, the first remote page reaches beyond itself in every way the program
// decides on (pop-ups, links out, other schemes, permissions, downloads), each `step` ms after the one before,
// starting at `delay`; a sign-in page in a pop-up takes its title and then closes its window.
void reach_beyond(View& view, std::uint64_t navigation, unsigned delay, unsigned step);

// The page reports being painted about 100 ms from now if it is still shown then.
void schedule_paint(View& view);

}  // namespace fake
