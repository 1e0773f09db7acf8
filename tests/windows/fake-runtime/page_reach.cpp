// The page reaching beyond its own document, as a study app does: sign-in pop-ups, links out, mail links,
// another program's scheme, permission requests and downloads, each with what the program's handlers left on it.
#include <memory>
#include <vector>

#include "objects.hpp"
#include "page_steps.hpp"
#include "trouble.hpp"
#include "ui_thread.hpp"
#include "wide_text.hpp"

namespace fake {
namespace {

constexpr int notifications = 4;  // COREWEBVIEW2_PERMISSION_KIND
constexpr int camera = 2;
constexpr int download_in_progress = 0;  // COREWEBVIEW2_DOWNLOAD_STATE
constexpr int download_interrupted = 1;
constexpr int download_completed = 2;
constexpr int user_canceled = 26;  // COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON
constexpr int user_paused = 28;
constexpr int connection_aborted = 9;  // COREWEBVIEW2_WEB_ERROR_STATUS
constexpr int credentials_required = 17;
constexpr const wchar_t* elsewhere = L"https://elsewhere.example";

// The runtime takes the download over: DownloadStarting, then each change of its state.
void save_download(View& view, const std::wstring& uri, const std::wstring& result_path,
                   const std::vector<DownloadState>& states) {
  const auto handlers = handlers_for(view, "add_DownloadStarting");
  void* operation = make_download_operation(uri, result_path);
  void* args = make_download_starting_args(operation);
  for (const Held& handler : handlers) invoke_handler(handler.get(), view.webview, args);
  release(args);
  // It saves it (its own UI, the Downloads folder), and reports each change of its state.
  unsigned delay = 10;
  for (std::size_t index = 0; index < states.size(); ++index) {
    const bool last = index + 1 == states.size();
    later(delay, [&view, operation, uri, state = states[index], last, starting = handlers.size()] {
      Json event = view_fields(view);
      event["uri"] = to_utf8(uri);
      event["handlers"] = starting;
      event["state"] = state.state;
      event["interrupt_reason"] = state.interrupt_reason;
      event["state_handlers"] = change_download(operation, state.state, state.interrupt_reason);
      log_event(last ? "download_ended" : "download_changed", std::move(event));
      if (last) release(operation);
    });
    delay += 10;
  }
}

}  // namespace

void page_asks_permission(View& view, std::uint64_t navigation, std::wstring frame_uri, int kind) {
  if (!current(view, navigation)) return;
  const auto handlers = handlers_for(view, "add_PermissionRequested");
  auto outcome = std::make_shared<PermissionOutcome>();
  void* args = make_permission_requested_args(frame_uri, kind, outcome);
  for (const Held& handler : handlers) invoke_handler(handler.get(), view.webview, args);
  release(args);
  Json event = view_fields(view);
  event["uri"] = to_utf8(frame_uri);
  event["kind"] = kind;
  event["handlers"] = handlers.size();
  // DEFAULT (0) leaves the question to the runtime's own prompt.
  event["state"] = outcome->state;
  // Unless the program says otherwise, the runtime keeps the answer in the profile, for later runs too.
  event["saves_in_profile"] = outcome->state != 0 && outcome->saves_in_profile.value_or(true);
  log_event("permission_requested", std::move(event));
}

void page_downloads(View& view, std::uint64_t navigation, std::wstring uri, std::wstring result_path,
                    std::vector<DownloadState> states, std::function<void()> meanwhile) {
  if (!current(view, navigation)) return;
  // A link: the navigation starts, and once the answer turns out to be a file it ends aborted, before the
  // download starts; the page that was showing stays.
  const auto id = page_starts_navigation(view, uri, true);
  if (!id) return;
  begin_navigation(view, *id);
  if (meanwhile) meanwhile();
  complete_pending_navigation(view, false, connection_aborted);
  save_download(view, uri, result_path, states);
}

// A sign-in page in a pop-up names itself, and closes its window once the person has signed in.
void sign_in_then_close(View& view, std::uint64_t navigation, unsigned delay) {
  if (!view.source.ends_with(L"/signin")) return;
  later(delay, [&view, navigation] {
    if (!current(view, navigation)) return;
    view.title = L"Sign in";
    for (const Held& handler : handlers_for(view, "add_DocumentTitleChanged"))
      invoke_handler(handler.get(), view.webview, static_cast<void*>(nullptr));
  });
  later(delay + 50, [&view, navigation] {
    if (!current(view, navigation)) return;
    const auto handlers = handlers_for(view, "add_WindowCloseRequested");
    Json event = view_fields(view);
    event["handlers"] = handlers.size();
    log_event("page_closes_window", std::move(event));
    for (const Held& handler : handlers) invoke_handler(handler.get(), view.webview, static_cast<void*>(nullptr));
  });
}

void reach_beyond(View& view, std::uint64_t navigation, unsigned delay, unsigned step) {
  if (view.popup) return sign_in_then_close(view, navigation, delay);
  static bool reached = false;
  const auto wanted = environment_variable(L"LUMETRA_FAKE_RUNTIME_REACH");
  if (reached || !wanted || *wanted != L"1") return;
  reached = true;
  const std::wstring app = origin_of(view.source);
  const std::wstring other = elsewhere;
  const WindowSize signin_size{480, 560};
  std::vector<std::function<void()>> steps{
      // A sign-in button's window.open, with features and a name; and the same without a click.
      [&view, navigation, app, signin_size] {
        page_opens_window(view, navigation, WindowRequest{app + L"/signin", true, signin_size, L"signin"});
      },
      [&view, navigation, app, signin_size] {
        page_opens_window(view, navigation, WindowRequest{app + L"/signin?again", false, signin_size, L"signin"});
      },
      // Links to _blank: another site, and the app's own.
      [&view, navigation, other] {
        page_opens_window(view, navigation, WindowRequest{other + L"/page", true, std::nullopt, {}});
      },
      [&view, navigation, app] {
        page_opens_window(view, navigation, WindowRequest{app + L"/help", true, std::nullopt, {}});
      },
      // A mail link, another program's scheme, and a mail link in a frame of another site.
      [&view, navigation] { page_navigates(view, navigation, L"mailto:someone@example.org", true); },
      [&view, navigation] { page_navigates(view, navigation, L"lumetra-other:thing", true); },
      [&view, navigation, other] {
        frame_navigates(view, navigation, other + L"/frame", L"mailto:frame@example.org", true);
      },
      // Permissions of the app's own origin and of a frame of another.
      [&view, navigation, app] { page_asks_permission(view, navigation, app + L"/", notifications); },
      [&view, navigation, other] { page_asks_permission(view, navigation, other + L"/", notifications); },
      [&view, navigation, app] { page_asks_permission(view, navigation, app + L"/", camera); },
      [&view, navigation, other] { page_asks_permission(view, navigation, other + L"/", camera); },
      // A download saved, one the person cancelled, and one the person paused and resumed; their addresses
      // carry a session. While the first link's navigation is under way the page calls the shell: the page
      // stays, and so the call's answer still reaches it.
      [&view, navigation, app] {
        page_downloads(view, navigation, app + L"/report.pdf?session=secret",
                       L"C:\\users\\person\\Downloads\\report.pdf", {{download_completed, 0}}, [&view, navigation] {
                         send_page_message(view, navigation,
                                           Json{{"id", view.next_message_id++}, {"key", view.bridge_key},
                                                {"cmd", "greet"}, {"payload", {{"name", "Downloading"}}}});
                       });
      },
      [&view, navigation, app] {
        page_downloads(view, navigation, app + L"/notes.txt?session=secret",
                       L"C:\\users\\person\\Downloads\\notes.txt", {{download_interrupted, user_canceled}});
      },
      [&view, navigation, app] {
        page_downloads(view, navigation, app + L"/slides.zip?session=secret",
                       L"C:\\users\\person\\Downloads\\slides.zip",
                       {{download_interrupted, user_paused}, {download_in_progress, 0}, {download_completed, 0}});
      },
      // A link whose load the page stops (window.stop()): the page stays.
      [&view, navigation, app] { page_stops_navigation(view, navigation, app + L"/slow"); },
      // A call to the shell, and at once a link to a page of the app that answers with an error page (a
      // login the server asks for): the call's answer must not reach that next document, and the error page
      // shows. Last: main is on that page from then on.
      [&view, navigation, app] {
        send_page_message(view, navigation,
                          Json{{"id", view.next_message_id++}, {"key", view.bridge_key}, {"cmd", "greet"},
                               {"payload", {{"name", "Leaving"}}}});
        page_navigates(view, navigation, app + L"/restricted", true, credentials_required);
      },
  };
  for (auto& reach : steps) {
    later(delay, std::move(reach));
    delay += step;
  }
}

}  // namespace fake
