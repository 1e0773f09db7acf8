/*
 * Stages the failures asked for in one environment variable and reports them to the program
 * through the handlers it registered on the view. A process failure first stops the affected
 * pages, then calls their ProcessFailed handlers, then polls until a newer view in the same parent
 * window has its page ready. Navigation results go through one function, whether they end the
 * pending navigation or are reported under an id the caller gives. The timers and the handler
 * calls share the UI thread, so a handler can change views while a failure is still being
 * reported.
 */
#include "trouble.hpp"

#include <string>
#include <utility>
#include <vector>

#include "objects.hpp"
#include "page.hpp"
#include "ui_thread.hpp"
#include "wide_text.hpp"

namespace fake {
namespace {

constexpr int browser_process_exited = 0;
constexpr unsigned fail_delay_ms = 500;
constexpr unsigned watch_interval_ms = 20;

// Read once, at the first call; a later change of the variable has no effect.
std::wstring asked() {
  static const std::wstring mode = environment_variable(L"LUMETRA_FAKE_RUNTIME_FAIL").value_or(L"");
  return mode;
}

// Empty also for the modes dealt with elsewhere, "loading_render_exited" and the "navigation:"
// ones, so these start no failure after the hand-over.
std::optional<int> process_failure_kind() {
  const std::wstring mode = asked();
  if (mode == L"browser_exited") return browser_process_exited;
  if (mode == L"render_exited") return 1;
  if (mode == L"render_unresponsive") return 2;
  return std::nullopt;
}

// The page stops where it is: its steps end and it answers nothing more.
void stop_page(View& view) {
  // Steps already on a timer remember the navigation number they began under, so a new number
  // makes them drop out.
  ++view.navigation;
  view.page_ready = false;
  view.process_gone = true;
}

// Waits for the window's page to be back in a view made after the failure; then closes the main window.
void watch_recovery(HWND parent, int failed_view, bool close) {
  // A tick set up by every() runs for the rest of the process, so the static flag is what ends the
  // work: once a page is back, later ticks return at once.
  every(watch_interval_ms, [parent, failed_view, close] {
    static bool back = false;
    if (back) return;
    for (View* view : all_views()) {
      // Indexes grow in order of creation, so a higher one means a newer view. With failed view 1,
      // views 0 and 1 are passed over and view 2 counts once its page is ready in the same parent.
      if (view->index <= failed_view || view->parent != parent || view->closed || !view->page_ready) continue;
      back = true;
      Json event = view_fields(*view);
      event["failed_view"] = failed_view;
      event["environment"] = view->environment;
      event["uri"] = to_utf8(view->source);
      log_event("page_back", std::move(event));
      if (close) close_window_later(*view);
      return;
    }
  });
}

// For a page process only the struck view fails. For the browser process the list is rebuilt from
// the open views of the same environment, which brings the struck view back in if it is still
// open.
void fail_process(View& struck, int kind, bool close_when_back) {
  std::vector<View*> failing{&struck};
  if (kind == browser_process_exited) {
    end_browser_process(struck.environment);
    failing.clear();
    for (View* view : all_views())
      if (!view->closed && view->environment == struck.environment) failing.push_back(view);
  }
  // All pages are stopped before the first handler runs, because a handler may close views or make
  // new ones and should find no failing page still at work.
  for (View* view : failing) stop_page(*view);
  for (View* view : failing) {
    // A copy of the registrations, each handler held: the program may remove a handler or close
    // the view from inside the call without disturbing the loop.
    const auto handlers = handlers_for(*view, "add_ProcessFailed");
    Json event = view_fields(*view);
    event["kind"] = kind;
    event["environment"] = view->environment;
    event["handlers"] = handlers.size();
    log_event("process_failed", std::move(event));
    void* args = make_process_failed_args(kind);
    for (const Held& handler : handlers) invoke_handler(handler.get(), view->webview, args);
    // Drops this function's own reference; a handler that wants the arguments for longer must have
    // taken one itself.
    release(args);
  }
  watch_recovery(struck.parent, struck.index, close_when_back);
}

}  // namespace

// With "navigation:12" the 11 characters of the prefix are cut off and 12 is returned. The text
// after the prefix must begin with a number, since std::stoi throws otherwise. Local pages are
// exempt, so the loading page still loads.
std::optional<int> failing_navigation_status(const View& view) {
  const std::wstring mode = asked();
  constexpr std::wstring_view prefix = L"navigation:";
  if (!mode.starts_with(prefix) || is_local_page(view.source)) return std::nullopt;
  return std::stoi(mode.substr(prefix.size()));
}

void report_navigation_completed(View& view, std::uint64_t id, bool success, int web_error_status) {
  if (view.closed) return;
  const auto handlers = handlers_for(view, "add_NavigationCompleted");
  Json event = view_fields(view);
  event["uri"] = to_utf8(view.source);
  event["id"] = id;
  event["success"] = success;
  event["web_error_status"] = web_error_status;
  event["handlers"] = handlers.size();
  log_event("navigation_completed", std::move(event));
  void* args = make_navigation_completed_args(success, web_error_status, id);
  for (const Held& handler : handlers) invoke_handler(handler.get(), view.webview, args);
  release(args);
}

void complete_pending_navigation(View& view, bool success, int web_error_status) {
  // Cleared before the handlers run: a handler may start another navigation, and its pending id
  // must not be wiped afterwards.
  const std::uint64_t id = std::exchange(view.pending_navigation, 0);
  report_navigation_completed(view, id, success, web_error_status);
}

// True means that the failure is scheduled, not that it has happened; the caller then leaves the
// closing of the window to watch_recovery.
bool fail_process_after_hand_over(View& main) {
  const auto kind = process_failure_kind();
  if (!kind) return false;
  const std::uint64_t navigation = main.navigation;
  later(fail_delay_ms, [&main, navigation, kind = *kind] {
    // If the program closed the view or navigated it during the delay, the page meant to fail is
    // no longer there, so only the skip is logged.
    if (main.closed || main.navigation != navigation) {
      log_event("process_failure_skipped", view_fields(main));
      return;
    }
    fail_process(main, kind, true);
  });
  return true;
}

void page_loaded(View& view) {
  static bool failed = false;
  // Strikes once per process, so a loading page made afterwards loads normally.
  if (failed || asked() != L"loading_render_exited" || !is_local_page(view.first_uri)) return;
  failed = true;
  // At once: the page's first call follows its load by 10 ms and is dropped with the page.
  fail_process(view, 1, false);
}

}  // namespace fake
