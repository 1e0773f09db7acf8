#include "win32/web_view.hpp"

#include <shlwapi.h>

#include <utility>

#include "core/bridge/script_scope.hpp"
#include "shell/assets.hpp"
#include "shell/log.hpp"
#include "win32/creation_failures.hpp"
#include "win32/runtime_handlers.hpp"
#include "win32/system_error.hpp"
#include "win32/webview2/callback.hpp"
#include "win32/webview2/navigation.hpp"
#include "win32/webview2/runtime_string.hpp"
#include "win32/webview2/scripts.hpp"
#include "win32/webview2/settings.hpp"
#include "win32/webview2/web_messages.hpp"
#include "win32/webview2/web_resources.hpp"
#include "win32/wide_text.hpp"

namespace shell::win32 {
namespace {

using namespace webview2;

// Answers one bridge call as a JSON web message; the envelope carries the call's id, which the page's
// bridge matches to its waiting promise. The answer is parsed by the engine as JSON, never run as script.
// An answer goes only to the document that asked (WebView::answer): the runtime would hand it to whatever
// document is current at delivery, possibly another site's.
class WebMessageReply final : public detail::ReplyChannel {
 public:
  WebMessageReply(ComPtr<ICoreWebView2> page, std::weak_ptr<WebView> view)
      : page_(std::move(page)), view_(std::move(view)) {
    if (auto asked = view_.lock()) document_ = asked->document();
  }

  void send(std::string envelope) override {
    if (auto view = view_.lock()) return view->answer(std::move(page_), document_, std::move(envelope));
    log_line("an answer to a page whose window has gone was dropped");
  }

 private:
  ComPtr<ICoreWebView2> page_;
  std::weak_ptr<WebView> view_;
  std::uint64_t document_ = 0;
};

void post_answer(ICoreWebView2& page, const std::string& envelope) {
  if (const HRESULT posted = page.PostWebMessageAsJson(to_wide(envelope).c_str()); FAILED(posted))
    log_line("an answer to the page was not delivered: " + hresult_text(posted));
}

std::wstring reason_phrase(int status) {
  switch (status) {
    case 200:
      return L"OK";
    case 204:
      return L"No Content";
    case 400:
      return L"Bad Request";
    case 403:
      return L"Forbidden";
    case 404:
      return L"Not Found";
    case 405:
      return L"Method Not Allowed";
    default:
      // Statuses without a phrase of their own: 206 reads "OK", 500 reads "Error".
      return status < 400 ? L"OK" : L"Error";
  }
}

std::wstring header_lines(const AssetResponse& response) {
  std::string lines;
  for (const auto& [name, value] : response.headers) lines += name + ": " + value + "\r\n";
  return to_wide(lines);
}

// WebView2 adds document-creation scripts to frames too; the bridge belongs to top-level documents
// only, as on every platform.
std::wstring top_level_only(const std::string& script) {
  return to_wide("if (window === window.top) {\n" + script + "\n}\n");
}

}  // namespace

void close_controller(ComPtr<ICoreWebView2Controller> controller) {
  // Close may pump messages; inside the runtime's own event it would run the program's handlers within it.
  outside_runtime_handlers([controller = std::move(controller)] { controller->Close(); });
}

WebView::WebView(detail::BackendHost& host, HWND parent, WebViewSetup setup)
    : host_(host), parent_(parent), setup_(std::move(setup)) {}

WebView::~WebView() { close(); }

void WebView::create(ComPtr<ICoreWebView2Environment> environment, Failure failed) {
  environment_ = std::move(environment);
  failed_ = std::move(failed);
  auto completed = make_callback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
      [weak = weak_from_this(), number = ++controller_number_](HRESULT result, ICoreWebView2Controller* controller) {
        auto self = weak.lock();
        if (self && self->controller_number_ == number) return self->on_controller(result, controller);
        // The window went while its view was being made, or the view was let go.
        if (controller) close_controller(ComPtr<ICoreWebView2Controller>::retain(controller));
        return S_OK;
      });
  if (const HRESULT started = environment_->CreateCoreWebView2Controller(parent_, completed.get()); FAILED(started))
    failed_(Error{"could not create the web view: " + hresult_text(started)});
}

HRESULT WebView::on_controller(HRESULT result, ICoreWebView2Controller* controller) {
  if (closed_) {
    if (controller) close_controller(ComPtr<ICoreWebView2Controller>::retain(controller));
    return S_OK;
  }
  if (FAILED(result) || !controller) {
    if (FAILED(result) && worth_retrying(result) && creation_retries_ < creation_retries && creation_retry_) {
      ++creation_retries_;
      log_line("window " + std::to_string(setup_.window) + ": creating its web view failed (" + hresult_text(result) +
               "); trying again from a new environment");
      creation_retry_();
      return S_OK;
    }
    failed_(Error{creation_failure_text("could not create the web view", FAILED(result) ? result : E_POINTER)});
    return S_OK;
  }
  creation_retries_ = 0;
  controller_ = ComPtr<ICoreWebView2Controller>::retain(controller);
  if (auto configured = configure(); !configured) {
    failed_(configured.error());
    return S_OK;
  }
  fit_to_parent();
  report("showing the web view failed", controller_->put_IsVisible(visible_));
  if (focus_wanted_) take_focus();
  if (setup_.popup) {
    hand_view_to_request();
  } else {
    add_scripts_then_navigate();
  }
  return S_OK;
}

Result<void> WebView::configure() {
  if (const HRESULT got = controller_->get_CoreWebView2(page_.put()); FAILED(got) || !page_)
    return fail("the web view has no page: " + hresult_text(FAILED(got) ? got : E_POINTER));

  ComPtr<ICoreWebView2Settings> settings;
  if (const HRESULT got = page_->get_Settings(settings.put()); FAILED(got) || !settings)
    return fail("the web view has no settings: " + hresult_text(FAILED(got) ? got : E_POINTER));
  report("setting developer tools failed", settings->put_AreDevToolsEnabled(setup_.devtools));
  // Zoom by keyboard and wheel.
  report("setting zoom keys failed", settings->put_IsZoomControlEnabled(setup_.zoom_keys));
  if (setup_.user_agent) {
    if (auto with_agent = settings.query<ICoreWebView2Settings2>())
      report("setting the user agent failed", with_agent->put_UserAgent(to_wide(*setup_.user_agent).c_str()));
  }

  if (setup_.background) {
    if (auto coloured = controller_.query<ICoreWebView2Controller2>()) {
      const Color& c = *setup_.background;
      // The runtime takes a background either opaque or fully transparent, nothing between: a colour with some
      // transparency is drawn opaque.
      const BYTE alpha = c.alpha == 0 ? 0 : 255;
      report("setting the background failed",
             coloured->put_DefaultBackgroundColor(COREWEBVIEW2_COLOR{alpha, c.red, c.green, c.blue}));
    }
  }
  if (auto dropping = controller_.query<ICoreWebView2Controller4>())
    report("setting file drops failed", dropping->put_AllowExternalDrop(!setup_.shell_takes_drops));

  // A pop-up's page has no bridge to talk to.
  if (setup_.popup) report("turning off web messages failed", settings->put_IsWebMessageEnabled(FALSE));
  if (auto listened = setup_.popup ? follow_as_popup() : listen_to_the_page(); !listened) return listened;

  const auto weak = weak_from_this();
  EventRegistrationToken token{};
  // The core decides where a page may go; without this handler a remote page could load the local pages.
  auto navigations = make_callback<ICoreWebView2NavigationStartingEventHandler>(
      [weak](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
        auto self = weak.lock();
        return self ? self->on_navigation_starting(args) : S_OK;
      });
  if (const HRESULT added = page_->add_NavigationStarting(navigations.get(), &token); FAILED(added))
    return fail("could not watch the page's navigations: " + hresult_text(added));

  // The core decides what a page's new window becomes; the runtime never makes one of its own.
  auto new_windows = make_callback<ICoreWebView2NewWindowRequestedEventHandler>(
      [weak](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
        if (auto self = weak.lock()) self->on_new_window(args);
        return args->put_Handled(TRUE);
      });
  report("could not handle new windows", page_->add_NewWindowRequested(new_windows.get(), &token));
  listen_for_outside_schemes();
  listen_for_permissions();
  listen_for_downloads();
  return listen_for_failures();
}

// The bridge's messages and the local pages, for the windows of the configuration.
Result<void> WebView::listen_to_the_page() {
  const auto weak = weak_from_this();
  EventRegistrationToken token{};
  auto messages = make_callback<ICoreWebView2WebMessageReceivedEventHandler>(
      [weak](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
        auto self = weak.lock();
        return self ? self->on_web_message(args) : S_OK;
      });
  if (const HRESULT added = page_->add_WebMessageReceived(messages.get(), &token); FAILED(added))
    return fail("could not listen to the page: " + hresult_text(added));

  // WebResourceRequested is raised only for addresses that match a filter, so the filter and the
  // handler are both needed before local pages can load.
  const std::wstring local_pages = to_wide(local_origin(Platform::windows, setup_.use_https_scheme) + "/*");
  if (const HRESULT added = page_->AddWebResourceRequestedFilter(local_pages.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
      FAILED(added))
    return fail("could not serve the local pages: " + hresult_text(added));
  auto resources = make_callback<ICoreWebView2WebResourceRequestedEventHandler>(
      [weak](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
        auto self = weak.lock();
        return self ? self->on_resource_request(args) : S_OK;
      });
  if (const HRESULT added = page_->add_WebResourceRequested(resources.get(), &token); FAILED(added))
    return fail("could not serve the local pages: " + hresult_text(added));
  return {};
}

// The URL of the document that asks for a navigation: the page's current source, or nothing before the
// first navigation, which is the shell's own load of the start address ("about:blank" is no document of
// the window's).
std::string WebView::asking_document() const {
  if (!navigated_) return {};
  LPWSTR source = nullptr;
  // Not the empty text, which would make the request look like the shell's own first load.
  if (FAILED(page_->get_Source(&source))) return "about:blank";
  return take_runtime_string(source);
}

HRESULT WebView::on_navigation_starting(ICoreWebView2NavigationStartingEventArgs* args) {
  UINT64 id = 0;
  if (FAILED(args->get_NavigationId(&id))) id = 0;
  LPWSTR uri = nullptr;
  // A navigation whose target cannot be read is not known to be allowed.
  if (FAILED(args->get_Uri(&uri))) {
    navigations_.erase(id);
    return args->put_Cancel(TRUE);
  }
  const std::string target = take_runtime_string(uri);
  const std::string from = asking_document();
  navigated_ = true;
  BOOL user_initiated = FALSE;
  if (FAILED(args->get_IsUserInitiated(&user_initiated))) user_initiated = FALSE;
  if (host_.allow_navigation(setup_.window, detail::NavigationAsk{from, target, user_initiated == TRUE})) {
    navigations_.insert(id);
    latest_navigation_ = id;
    return S_OK;
  }
  // A redirect of an allowed navigation may be refused too; it then ends as cancelled.
  navigations_.erase(id);
  return args->put_Cancel(TRUE);
}

void WebView::add_scripts_then_navigate() {
  const auto& scripts = host_.page_scripts();
  // The scripts are only sure to run in the first document once each has been confirmed.
  auto waiting = std::make_shared<std::size_t>(scripts.size());
  auto navigate = [weak = weak_from_this(), number = controller_number_] {
    auto self = weak.lock();
    // By the time the last script is confirmed the view may be closed, with no page left, or may
    // have moved on to another controller that adds its own scripts.
    if (!self || self->closed_ || self->controller_number_ != number) return;
    self->navigable_ = true;
    const auto address = self->take_first_address();
    // Having no address yet is no error: the view is navigable from here on and waits for load().
    if (!address) return;
    if (const HRESULT started = self->page_->Navigate(to_wide(*address).c_str()); FAILED(started))
      self->failed_(Error{"could not load " + *address + ": " + hresult_text(started)});
  };
  // Without scripts no completion would ever come to start the navigation.
  if (scripts.empty()) return navigate();
  // Shared so that only one failure is reported. Completions that arrive after it return at once,
  // and as a failed script does not lower the count, the page is never loaded with a script
  // missing.
  auto failed = std::make_shared<bool>(false);
  for (const auto& script : scripts) {
    auto added = make_callback<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
        [weak = weak_from_this(), number = controller_number_, waiting, failed, navigate](HRESULT result, LPCWSTR) {
          auto self = weak.lock();
          if (!self || *failed || self->controller_number_ != number) return S_OK;
          if (FAILED(result)) {
            *failed = true;
            self->failed_(Error{"could not add the page scripts: " + hresult_text(result)});
          } else if (--*waiting == 0) {
            navigate();
          }
          return S_OK;
        });
    const std::string scoped = detail::scoped_to_window(script.source, Platform::windows, setup_.start_url);
    if (const HRESULT started = page_->AddScriptToExecuteOnDocumentCreated(top_level_only(scoped).c_str(), added.get());
        FAILED(started)) {
      *failed = true;
      return failed_(Error{"could not add the page scripts: " + hresult_text(started)});
    }
  }
}

HRESULT WebView::on_web_message(ICoreWebView2WebMessageReceivedEventArgs* args) {
  LPWSTR source = nullptr;
  LPWSTR message = nullptr;
  // The sender is the engine's URI of the top-level document, never anything the message says.
  if (FAILED(args->get_Source(&source))) return S_OK;
  const std::string document_url = take_runtime_string(source);
  if (FAILED(args->get_WebMessageAsJson(&message))) return S_OK;
  const std::string message_json = take_runtime_string(message);
  host_.on_page_message(setup_.window, document_url, message_json, std::make_unique<WebMessageReply>(page_, weak_from_this()));
  return S_OK;
}

void WebView::answer(ComPtr<ICoreWebView2> page, std::uint64_t document, std::string envelope) {
  if (closed_ || document != documents_ || !page) {
    log_line("an answer to a page that has navigated since it asked was dropped");
  } else if (!navigations_.empty()) {
    held_answers_.push_back(HeldAnswer{std::move(page), document, std::move(envelope)});
  } else {
    post_answer(*page.get(), envelope);
  }
}

void WebView::settle_held_answers() {
  if (!navigations_.empty()) return;
  for (auto& held : std::exchange(held_answers_, {})) {
    if (!closed_ && held.document == documents_) {
      post_answer(*held.page.get(), held.envelope);
    } else {
      log_line("an answer to a page that has navigated since it asked was dropped");
    }
  }
}

HRESULT WebView::on_resource_request(ICoreWebView2WebResourceRequestedEventArgs* args) {
  ComPtr<ICoreWebView2WebResourceRequest> request;
  LPWSTR uri = nullptr;
  // Returning without put_Response leaves the request to the runtime's normal loading.
  if (FAILED(args->get_Request(request.put())) || !request || FAILED(request->get_Uri(&uri))) return S_OK;
  const std::string url = take_runtime_string(uri);
  // Only the local origin is ours to answer, whatever else a filter lets through.
  if (!url.starts_with(local_origin(Platform::windows, setup_.use_https_scheme) + "/")) return S_OK;

  const AssetResponse answer = host_.serve_asset(url, setup_.use_https_scheme);
  ComPtr<IStream> body;
  // SHCreateMemStream copies the bytes, so the stream may outlive answer. It comes with one
  // reference, which adopt() takes over instead of adding another.
  body = ComPtr<IStream>::adopt(SHCreateMemStream(answer.body.data(), static_cast<UINT>(answer.body.size())));
  ComPtr<ICoreWebView2WebResourceResponse> response;
  const HRESULT made = environment_->CreateWebResourceResponse(
      body.get(), answer.status, reason_phrase(answer.status).c_str(), header_lines(answer).c_str(), response.put());
  if (FAILED(made) || !response) {
    report("could not answer a local page request", FAILED(made) ? made : E_POINTER);
    return S_OK;
  }
  report("could not answer a local page request", args->put_Response(response.get()));
  return S_OK;
}

// Does nothing before there is a controller; on_controller() calls it again, so a resize in the
// meantime is not lost. The bounds are in the parent's client coordinates, which is what
// GetClientRect gives.
void WebView::fit_to_parent() {
  if (!controller_) return;
  RECT client{};
  GetClientRect(parent_, &client);
  report("sizing the web view failed", controller_->put_Bounds(client));
}

void WebView::resize_once() {
  if (!controller_) return;
  RECT client{};
  GetClientRect(parent_, &client);
  if (client.bottom <= 1) return;
  RECT shorter = client;
  --shorter.bottom;
  report("sizing the web view failed", controller_->put_Bounds(shorter));
  report("sizing the web view failed", controller_->put_Bounds(client));
}

COLORREF WebView::blank_colour() const {
  if (!setup_.background || setup_.background->alpha == 0) return RGB(0xff, 0xff, 0xff);
  return RGB(setup_.background->red, setup_.background->green, setup_.background->blue);
}

void WebView::parent_moved() {
  // The runtime does not notice by itself that the parent moved, and would go on placing its own
  // dialogs by the old position.
  if (controller_) controller_->NotifyParentWindowPositionChanged();
}

void WebView::set_visible(bool visible) {
  // Kept even without a controller, so that the next one starts out shown or hidden as last asked.
  visible_ = visible;
  if (controller_) report("showing the web view failed", controller_->put_IsVisible(visible));
}

void WebView::take_focus() {
  // Without a controller the wish is remembered and on_controller() calls this again; with one,
  // the flag is cleared.
  focus_wanted_ = !controller_;
  if (controller_) report("focusing the web view failed", controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC));
}

void WebView::close() {
  if (closed_) return;
  closed_ = true;
  complete_request();
  held_answers_.clear();
  if (controller_) close_controller(std::move(controller_));
  page_.reset();
  controller_.reset();
  environment_.reset();
}

}  // namespace shell::win32
