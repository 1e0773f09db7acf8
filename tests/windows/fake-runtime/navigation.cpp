// A navigation: NavigationStarting (which may cancel it; the page's source is still the document that asked),
// then, for the loading window's address, the document's request through WebResourceRequested when a filter
// matches it (nothing else serves that address); a remote address loads as if from the network. A page may
// ask for a navigation or a new window itself.
#include <memory>
#include <optional>
#include <utility>

#include "objects.hpp"
#include "page.hpp"
#include "page_steps.hpp"
#include "presentation.hpp"
#include "trouble.hpp"
#include "ui_thread.hpp"
#include "uri_wildcard.hpp"
#include "wide_text.hpp"

namespace fake {
namespace {

constexpr int context_all = 0;
constexpr int context_document = 1;
constexpr int connection_aborted = 9;  // COREWEBVIEW2_WEB_ERROR_STATUS
constexpr int operation_canceled = 14;
constexpr unsigned completion_delay_ms = 10;  // NavigationCompleted follows its cause, never inside it
constexpr unsigned response_delay_ms = 30;    // a page's link: from NavigationStarting to the answer

// LUMETRA_FAKE_RUNTIME_N5=1: the runtime retries a remote load by itself (see trouble.hpp).
bool retries_by_itself() {
  static const bool on = environment_variable(L"LUMETRA_FAKE_RUNTIME_N5") == std::wstring(L"1");
  return on;
}

Json navigation_fields(const View& view) {
  Json fields = view_fields(view);
  fields["uri"] = to_utf8(view.source);
  return fields;
}

// A real page would show an error instead; the fake's page runs on, so that the checks of the bridge
// stay independent of the check of the served page, and notes the fault.
void run_unserved_page(View& view, std::uint64_t navigation, std::string_view reason) {
  Json event = navigation_fields(view);
  event["reason"] = reason;
  log_event("page_not_served", std::move(event));
  later(10, [&view, navigation] { run_page(view, navigation); });
}

void document_response(View& view, std::uint64_t navigation, int request, Held response) {
  if (!current(view, navigation)) return;
  Json event = navigation_fields(view);
  event["request"] = request;
  const auto data = response ? read_response(response.get()) : std::nullopt;
  if (!data) {
    event["response"] = response ? "not made by the environment" : "none";
    log_event("resource_response", std::move(event));
    run_unserved_page(view, navigation, "no response");
    return;
  }
  const std::string body_file =
      "view" + std::to_string(view.index) + "-request" + std::to_string(request) + ".body";
  event["status"] = data->status;
  event["reason"] = data->reason ? Json(to_utf8(*data->reason)) : Json(nullptr);
  event["headers"] = to_utf8(data->headers);
  event["body_length"] = data->body.size();
  event["body_file"] = write_side_file(body_file, data->body);
  event["read_result"] = hresult_text(data->read_result);
  log_event("resource_response", std::move(event));
  if (data->status < 200 || data->status > 299) {
    run_unserved_page(view, navigation, "status " + std::to_string(data->status));
    return;
  }
  later(10, [&view, navigation] { run_page(view, navigation); });
}

void request_document(View& view, std::uint64_t navigation) {
  bool filtered = false;
  for (const ResourceFilter& filter : view.filters)
    filtered = filtered || ((filter.context == context_all || filter.context == context_document) &&
                            wildcard_matches(filter.uri, view.source));
  const auto handlers = handlers_for(view, "add_WebResourceRequested");
  if (!filtered || handlers.empty()) {
    Json event = navigation_fields(view);
    event["filter_matches"] = filtered;
    event["handlers"] = handlers.size();
    log_event("request_not_intercepted", std::move(event));
    run_unserved_page(view, navigation, "not intercepted");
    return;
  }
  const int request = ++view.requests;
  Json event = navigation_fields(view);
  event["request"] = request;
  event["handlers"] = handlers.size();
  log_event("resource_request", std::move(event));
  void* args = make_resource_requested_args(view.source, context_document, [&view, navigation, request](Held response) {
    document_response(view, navigation, request, std::move(response));
  });
  for (const Held& handler : handlers) invoke_handler(handler.get(), view.webview, args);
  handlers_returned(args);
  release(args);
}

// The server's own error page for a status that is no network failure (401, 404, 500): the document is
// shown, and runs nothing of the study app's, but it paints.
void show_error_page(View& view, std::uint64_t navigation, int status) {
  if (!current(view, navigation)) return;
  view.page_ready = true;
  Json event = navigation_fields(view);
  event["web_error_status"] = status;
  log_event("error_page_loaded", std::move(event));
  complete_pending_navigation(view, false, status);
  if (view.shown) schedule_paint(view);
}

void load_document(View& view, std::uint64_t navigation, std::optional<int> error_page) {
  if (!current(view, navigation)) return;
  // The bridge must be in place before the document: wait for the scripts' completion to be delivered.
  if (view.scripts_unanswered > 0) {
    later(10, [&view, navigation, error_page] { load_document(view, navigation, error_page); });
    return;
  }
  if (error_page) return show_error_page(view, navigation, *error_page);
  if (const auto status = failing_navigation_status(view)) {
    // The real runtime shows an error page of its own in its place, which runs nothing of the page's.
    complete_pending_navigation(view, false, *status);
    return;
  }
  if (is_local_page(view.source)) {
    request_document(view, navigation);
  } else if (retries_by_itself()) {
    // The first try ends aborted; the same navigation then succeeds.
    report_navigation_completed(view, view.pending_navigation, false, connection_aborted);
    later(response_delay_ms, [&view, navigation] { run_page(view, navigation); });
  } else {
    run_page(view, navigation);
  }
}

// Asks the program's NavigationStarting handlers; true when one cancelled the navigation.
bool navigation_cancelled(View& view, const std::wstring& uri, std::uint64_t id, std::string_view asked_by,
                          bool user_initiated = false, bool redirected = false) {
  const auto handlers = handlers_for(view, "add_NavigationStarting");
  auto cancelled = std::make_shared<bool>(false);
  if (!handlers.empty()) {
    void* args = make_navigation_starting_args(uri, id, user_initiated, redirected, cancelled);
    for (const Held& handler : handlers) invoke_handler(handler.get(), view.webview, args);
    release(args);
  }
  Json event = view_fields(view);
  event["uri"] = to_utf8(uri);
  event["id"] = id;
  event["from"] = to_utf8(view.source);
  event["asked_by"] = asked_by;
  event["user_initiated"] = user_initiated;
  event["redirected"] = redirected;
  event["handlers"] = handlers.size();
  event["cancelled"] = *cancelled;
  log_event("navigation_starting", std::move(event));
  return *cancelled;
}

// A navigation the program cancelled still ends, unsuccessfully, under its id.
void end_cancelled(View& view, std::uint64_t id) {
  later(completion_delay_ms, [&view, id] { report_navigation_completed(view, id, false, operation_canceled); });
}

bool shown_by_runtime(std::wstring_view uri) {
  for (const std::wstring_view scheme : {L"http:", L"https:", L"about:", L"data:", L"blob:", L"javascript:"})
    if (uri.substr(0, scheme.size()) == scheme) return true;
  return false;
}

// The runtime asks the program (ICoreWebView2_18) and, unless it cancels, asks the person with a dialog of
// its own before handing the address to the system.
// `origin` is the asking document's: a frame's own when a frame asks.
void launch_outside(View& view, const std::wstring& uri, const std::wstring& origin, bool user_initiated,
                    std::string_view asked_by) {
  const auto handlers = handlers_for(view, "add_LaunchingExternalUriScheme");
  auto cancelled = std::make_shared<bool>(false);
  void* args = make_launching_external_uri_scheme_args(uri, origin, user_initiated, cancelled);
  for (const Held& handler : handlers) invoke_handler(handler.get(), view.webview, args);
  release(args);
  Json event = view_fields(view);
  event["uri"] = to_utf8(uri);
  event["asked_by"] = asked_by;
  event["origin"] = to_utf8(origin);
  event["handlers"] = handlers.size();
  event["cancelled"] = *cancelled;
  log_event("launching_external_uri_scheme", std::move(event));
}

// The answer has come: the view leaves its document for the new one.
void commit_navigation(View& view, std::wstring uri, std::optional<int> error_page = std::nullopt) {
  const std::uint64_t navigation = ++view.navigation;
  view.source = std::move(uri);
  view.page_ready = false;
  view.next_message_id = 1;
  ++view.document;
  if (view.window) InvalidateRect(view.window, nullptr, TRUE);
  load_document(view, navigation, error_page);
}

void start_navigation(View& view, std::uint64_t navigation, std::uint64_t id, std::wstring uri) {
  if (!current(view, navigation)) return;
  // The runtime completes a navigation that the program cancelled, unsuccessfully.
  if (navigation_cancelled(view, uri, id, "program")) return end_cancelled(view, id);
  // A remote server redirects (to the same address, so that every check of the address holds): the same
  // navigation starts again.
  if (!is_local_page(uri) && navigation_cancelled(view, uri, id, "redirect", false, true))
    return end_cancelled(view, id);
  begin_navigation(view, id);
  commit_navigation(view, std::move(uri));
}

}  // namespace

// The navigation goes ahead: it is the one under way, and the one it replaces ends (aborted: which status
// the real runtime gives a replaced navigation is not documented; this is the harsher of the two).
void begin_navigation(View& view, std::uint64_t id) {
  if (view.pending_navigation && view.pending_navigation != id) {
    const std::uint64_t replaced = std::exchange(view.pending_navigation, 0);
    later(completion_delay_ms,
          [&view, replaced] { report_navigation_completed(view, replaced, false, connection_aborted); });
  }
  view.pending_navigation = id;
}

std::optional<std::uint64_t> page_starts_navigation(View& view, const std::wstring& uri, bool user_initiated) {
  const std::uint64_t id = ++view.last_navigation_id;
  if (navigation_cancelled(view, uri, id, "page", user_initiated)) {
    end_cancelled(view, id);
    return std::nullopt;
  }
  return id;
}

void navigate(View& view, std::wstring uri) {
  // Whatever the current document was doing stops here; its source stays until the navigation starts.
  const std::uint64_t navigation = ++view.navigation;
  const std::uint64_t id = ++view.last_navigation_id;
  if (view.first_uri.empty()) view.first_uri = uri;
  view.page_ready = false;
  note_navigation(view);
  later(10, [&view, navigation, id, uri = std::move(uri)] { start_navigation(view, navigation, id, uri); });
}

void page_navigates(View& view, std::uint64_t navigation, std::wstring uri, bool user_initiated,
                    std::optional<int> error_page) {
  if (!current(view, navigation)) return;
  // Refused, the page stays where it is and carries on.
  const auto id = page_starts_navigation(view, uri, user_initiated);
  if (!id) return;
  // An address the runtime does not show leaves the page where it is, and is the system's to open; the
  // navigation ends aborted, whatever the program decided.
  if (!shown_by_runtime(uri)) {
    launch_outside(view, uri, origin_of(view.source), user_initiated, "page");
    later(completion_delay_ms,
          [&view, aborted = *id] { report_navigation_completed(view, aborted, false, connection_aborted); });
    return;
  }
  begin_navigation(view, *id);
  later(response_delay_ms, [&view, navigation, answered = *id, uri = std::move(uri), error_page] {
    if (current(view, navigation) && view.pending_navigation == answered) commit_navigation(view, uri, error_page);
  });
}

void page_stops_navigation(View& view, std::uint64_t navigation, std::wstring uri) {
  if (!current(view, navigation)) return;
  const auto id = page_starts_navigation(view, uri, true);
  if (!id) return;
  begin_navigation(view, *id);
  // window.stop() at once, before the answer came: the navigation ends aborted and the document stays.
  Json event = view_fields(view);
  event["id"] = *id;
  log_event("page_stopped_navigation", std::move(event));
  complete_pending_navigation(view, false, connection_aborted);
}

void frame_navigates(View& view, std::uint64_t navigation, std::wstring frame_uri, std::wstring uri,
                     bool user_initiated) {
  if (!current(view, navigation)) return;
  // The program leaves the frames' own navigations (FrameNavigationStarting) to the page. A frame asks with
  // its own origin.
  if (!shown_by_runtime(uri)) launch_outside(view, uri, origin_of(frame_uri), user_initiated, "frame");
}

void page_opens_window(View& view, std::uint64_t navigation, WindowRequest request) {
  if (!current(view, navigation)) return;
  const auto handlers = handlers_for(view, "add_NewWindowRequested");
  Json event = view_fields(view);
  event["uri"] = to_utf8(request.uri);
  event["from"] = to_utf8(view.source);
  event["user_initiated"] = request.user_initiated;
  event["features"] = request.size ? Json{request.size->width, request.size->height} : Json(nullptr);
  event["name"] = to_utf8(request.name);
  event["handlers"] = handlers.size();
  const std::wstring uri = request.uri;
  request.opener_environment = view.environment;
  request.opener = view.index;
  auto settled = [event, uri](const WindowRequestOutcome& outcome) mutable {
    // Unhandled, the real runtime would open a window of its own for the page.
    event["handled"] = outcome.handled;
    event["deferred"] = outcome.deferred;
    View* popup = view_of_webview(outcome.new_window.get());
    event["new_window"] = popup ? Json(popup->index) : Json(nullptr);
    if (popup) event["new_window_parent"] = window_state(popup->parent);
    log_event("new_window_requested", std::move(event));
    // The new window's view goes to the page's address, as its first navigation.
    if (popup) {
      popup->popup = true;
      navigate(*popup, uri);
    }
  };
  void* args = make_new_window_requested_args(std::move(request), std::move(settled));
  for (const Held& handler : handlers) invoke_handler(handler.get(), view.webview, args);
  new_window_handlers_returned(args);
  release(args);
}

std::wstring origin_of(std::wstring_view uri) {
  const auto authority = uri.find(L"://");
  if (authority == std::wstring_view::npos) return {};
  return std::wstring(uri.substr(0, uri.find(L'/', authority + 3)));
}

void navigate_to_text(View& view) {
  // A document from a string has no address and runs nothing the fake would simulate.
  ++view.navigation;
  view.source = L"about:blank";
  view.page_ready = false;
  if (view.window) InvalidateRect(view.window, nullptr, TRUE);
}

}  // namespace fake
