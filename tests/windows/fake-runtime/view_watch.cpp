// Which views can be seen, followed every 20 ms: a view becoming visible paints its page, and once the
// loading window is gone while the main window shows, the person at the screen closes the main window.
#include "page.hpp"
#include "page_steps.hpp"
#include "presentation.hpp"
#include "busy_page.hpp"
#include "trouble.hpp"
#include "ui_thread.hpp"
#include "wide_text.hpp"

namespace fake {
namespace {

constexpr unsigned watch_interval_ms = 20;
constexpr unsigned paint_delay_ms = 100;
constexpr unsigned close_delay_ms = 1000;

// An unset variable does not equal "0", so the behaviour is on by default.
bool switched_off(const wchar_t* variable) { return environment_variable(variable) == std::wstring(L"0"); }

// Acts once per process, at the first tick where a loading view has existed, all loading views are
// closed or without their window, and a main view is shown.
void watch_hand_over() {
  static bool handed_over = false;
  if (handed_over) return;
  bool any_loading = false;
  // Starts true so that one loading view still open turns it false. With no loading view it would
  // stay true, which is why any_loading is checked as well.
  bool loading_gone = true;
  View* shown_main = nullptr;
  for (View* view : all_views()) {
    if (is_loading_view(*view)) {
      any_loading = true;
      loading_gone = loading_gone && (view->closed || view->window_gone);
    } else if (is_main_view(*view) && view->shown && !shown_main) {
      shown_main = view;
    }
  }
  if (!any_loading || !loading_gone || !shown_main) return;
  handed_over = true;
  Json seen = view_fields(*shown_main);
  // The -1 for "not recorded" counts as false here.
  seen["main_showed_page"] = main_showed_page() == 1;
  log_event("hand_over_seen", std::move(seen));
  if (switched_off(L"LUMETRA_FAKE_RUNTIME_CLOSE")) return;
  // A failure asked for closes the window itself once the page is back.
  if (fail_process_after_hand_over(*shown_main) || busy_spell_after_hand_over(*shown_main)) return;
  close_window_later(*shown_main);
}

// Compares each view with its state at the last tick and acts only on a change, so one that is
// shown and hidden again between two ticks goes unnoticed.
void check_views() {
  for (View* view : all_views()) {
    check_activation(*view);
    // IsWindowVisible also requires the parent windows to be visible, so hiding the main window
    // hides its views.
    const bool shown = !view->closed && view->window && IsWindowVisible(view->window);
    if (shown == view->shown) continue;
    view->shown = shown;
    log_event(shown ? "view_shown" : "view_hidden", view_fields(*view));
    if (shown && view->page_ready) schedule_paint(*view);
  }
  // Comes after the loop because it relies on the shown flags just brought up to date.
  watch_hand_over();
}

}  // namespace

// The flag keeps repeated calls from adding a second timer, as a tick cannot be taken back.
void watch_views() {
  static bool watching = false;
  if (watching) return;
  watching = true;
  every(watch_interval_ms, check_views);
}

// The handle and the index are copied for the delayed task. If the window is gone by then, nothing
// is posted and the event says so.
void close_window_later(const View& view) {
  const HWND window = view.parent;
  const int index = view.index;
  later(close_delay_ms, [window, index] {
    const BOOL posted = IsWindow(window) && PostMessageW(window, WM_CLOSE, 0, 0);
    log_event("close_posted", {{"view", index}, {"posted", posted != FALSE}, {"parent", window_state(window)}});
  });
}

// Requests made while a paint is pending are merged into that one.
void schedule_paint(View& view) {
  static const bool paints = !switched_off(L"LUMETRA_FAKE_RUNTIME_PAINTS");
  if (!paints || view.paint_pending || !page_draws(view)) return;
  view.paint_pending = true;
  const std::uint64_t navigation = view.navigation;
  later(paint_delay_ms, [&view, navigation] {
    // Reset before the checks, so that a dropped paint does not block later ones.
    view.paint_pending = false;
    // The delay leaves time to navigate, hide or close the view, so the conditions are tested
    // again. A paint scheduled under navigation 3 is dropped if the view is at 4.
    if (!current(view, navigation) || !view.shown || !view.page_ready || !page_draws(view)) return;
    frame_made(view);
    send_page_message(view, navigation, Json{{"key", view.bridge_key}, {"signal", "painted"}});
  });
}

// The closed flag is set before DestroyWindow because the window procedure reads it during
// WM_DESTROY to tell a close from a parent's destruction. A second call returns early, so the
// event is logged once.
void close_view(View& view, std::string_view how) {
  if (view.closed) return;
  view.closed = true;
  view.page_ready = false;
  Json event = view_fields(view);
  event["how"] = how;
  log_event("view_closed", std::move(event));
  if (view.window) DestroyWindow(view.window);
  release_handlers(view);
}

}  // namespace fake
