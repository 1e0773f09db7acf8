// The page reaching beyond its own document, as a study app does: sign-in pop-ups, links out, mail links,
// another program's scheme and permission requests, each with what the program's handlers left on it.
#include <memory>

#include "objects.hpp"
#include "page_steps.hpp"
#include "ui_thread.hpp"
#include "wide_text.hpp"

namespace fake {
namespace {

constexpr int notifications = 4;  // COREWEBVIEW2_PERMISSION_KIND
constexpr int camera = 2;
constexpr const wchar_t* elsewhere = L"https://elsewhere.example";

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
  event["saves_in_profile"] = outcome->saves_in_profile ? Json(*outcome->saves_in_profile) : Json(nullptr);
  log_event("permission_requested", std::move(event));
}

void reach_beyond(View& view, std::uint64_t navigation, unsigned delay, unsigned step) {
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
      // A mail link, another program's scheme, and a mail link in a frame.
      [&view, navigation] { page_navigates(view, navigation, L"mailto:someone@example.org", true); },
      [&view, navigation] { page_navigates(view, navigation, L"lumetra-other:thing", true); },
      [&view, navigation] { frame_navigates(view, navigation, L"mailto:frame@example.org", true); },
      // Permissions of the app's own origin and of a frame of another.
      [&view, navigation, app] { page_asks_permission(view, navigation, app + L"/", notifications); },
      [&view, navigation, other] { page_asks_permission(view, navigation, other + L"/", notifications); },
      [&view, navigation, app] { page_asks_permission(view, navigation, app + L"/", camera); },
      [&view, navigation, other] { page_asks_permission(view, navigation, other + L"/", camera); },
  };
  for (auto& reach : steps) {
    later(delay, std::move(reach));
    delay += step;
  }
}

}  // namespace fake
