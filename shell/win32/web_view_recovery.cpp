// The web view's answers to trouble: the runtime's reports of failed processes and failed navigations, and
// what a new controller needs to take over a window whose old one is gone.
#include <utility>

#include "core/app/load_failure_rule.hpp"
#include "shell/log.hpp"
#include "win32/system_error.hpp"
#include "win32/web_view.hpp"
#include "win32/web_view_failures.hpp"
#include "win32/webview2/callback.hpp"
#include "win32/webview2/navigation.hpp"
#include "win32/webview2/page_events.hpp"
#include "win32/webview2/runtime_string.hpp"
#include "win32/webview2/scripts.hpp"
#include "win32/wide_text.hpp"

namespace shell::win32 {
namespace {

using namespace webview2;

// The address the engine shows for the page; empty for none or the blank page.
std::string source_of(ICoreWebView2& page) {
  LPWSTR source = nullptr;
  if (FAILED(page.get_Source(&source))) return {};
  std::string url = take_runtime_string(source);
  return url == "about:blank" ? std::string() : url;
}

}  // namespace

Result<void> WebView::listen_for_failures() {
  const auto weak = weak_from_this();
  const unsigned number = controller_number_;
  EventRegistrationToken token{};
  auto process_failed = make_callback<ICoreWebView2ProcessFailedEventHandler>(
      [weak, number](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
        auto self = weak.lock();
        if (!self || self->closed_ || self->controller_number_ != number || !args) return S_OK;
        COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
        if (FAILED(args->get_ProcessFailedKind(&kind))) return S_OK;
        if (const auto why = web_process_end_of(kind)) {
          if (self->process_failed_) self->process_failed_(*why, number);
        } else {
          // The runtime starts these again by itself and the page runs on.
          log_line("window " + std::to_string(self->setup_.window) + ": a helper process of the web view ended (kind " +
                   std::to_string(static_cast<int>(kind)) + ")");
        }
        return S_OK;
      });
  if (const HRESULT added = page_->add_ProcessFailed(process_failed.get(), &token); FAILED(added))
    return fail("could not follow the web view's processes: " + hresult_text(added));

  auto completed = make_callback<ICoreWebView2NavigationCompletedEventHandler>(
      [weak, number](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) {
        auto self = weak.lock();
        if (!self || self->closed_ || self->controller_number_ != number || !args) return S_OK;
        return self->on_navigation_completed(args);
      });
  if (const HRESULT added = page_->add_NavigationCompleted(completed.get(), &token); FAILED(added))
    return fail("could not follow the web view's navigations: " + hresult_text(added));
  return {};
}

// Only top-level navigations arrive here; a frame's have an event of their own, which the shell leaves to
// the page. Each navigation ends here, also one the shell cancelled and one a newer navigation replaced, and
// the runtime may end one twice (a failure it then retries by itself): only the end of the window's latest
// navigation reaches the core.
HRESULT WebView::on_navigation_completed(ICoreWebView2NavigationCompletedEventArgs* args) {
  UINT64 id = 0;
  if (FAILED(args->get_NavigationId(&id))) id = 0;
  navigations_.erase(id);
  BOOL success = TRUE;
  if (FAILED(args->get_IsSuccess(&success))) success = FALSE;
  COREWEBVIEW2_WEB_ERROR_STATUS status = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
  if (!success && FAILED(args->get_WebErrorStatus(&status))) status = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
  const detail::LoadFailure failure = load_failure_of(status);
  if (success || !detail::leaves_document(failure)) ++documents_;
  settle_held_answers();
  const bool latest = latest_navigation_ == id;
  // After a failure the engine's address is the one it tried.
  if (std::string url = source_of(*page_.get()); !url.empty() && latest) last_url_ = std::move(url);
  if (success || !latest) return S_OK;
  // The engine's own error page stays where the core shows nothing else: nothing here lets a page past a
  // certificate error.
  host_.on_load_failed(setup_.window, last_url_, failure);
  return S_OK;
}

Result<void> WebView::load(const std::string& url) {
  if (closed_) return fail("the window's web view is closed");
  last_url_ = url;
  if (!navigable_ || !page_) {
    queued_url_ = url;
    return {};
  }
  if (const HRESULT started = page_->Navigate(to_wide(url).c_str()); FAILED(started))
    return fail("could not load " + url + ": " + hresult_text(started));
  return {};
}

std::string WebView::current_url() const {
  if (navigable_ && page_) {
    if (std::string url = source_of(*page_.get()); !url.empty()) return url;
  }
  if (queued_url_) return *queued_url_;
  return last_url_.empty() ? setup_.start_url : last_url_;
}

std::optional<std::string> WebView::take_first_address() {
  if (queued_url_) return std::exchange(queued_url_, std::nullopt);
  // The start address once, to the first controller that comes to be (an earlier one may have failed).
  if (!std::exchange(first_address_taken_, true) && !setup_.hold_first_load) return setup_.start_url;
  return std::nullopt;
}

void WebView::let_go() {
  if (closed_) return;
  last_url_ = current_url();
  navigable_ = false;
  queued_url_.reset();
  navigations_.clear();
  latest_navigation_.reset();
  // The next controller's page is another document.
  ++documents_;
  held_answers_.clear();
  // The person at a window in front keeps typing into the new view.
  if (GetForegroundWindow() == parent_) focus_wanted_ = true;
  // Whatever the old controller (or one still being made) reports from now on is out of date.
  ++controller_number_;
  probing_ = false;
  if (controller_) close_controller(std::move(controller_));
  page_.reset();
  controller_.reset();
}

void WebView::probe_responsiveness(std::function<void()> answered) {
  if (closed_ || !page_ || probing_) return;
  const auto weak = weak_from_this();
  const unsigned number = controller_number_;
  auto completed = make_callback<ICoreWebView2ExecuteScriptCompletedHandler>(
      [weak, number, answered = std::move(answered)](HRESULT, LPCWSTR) {
        auto self = weak.lock();
        if (!self || self->closed_ || self->controller_number_ != number) return S_OK;
        self->probing_ = false;
        answered();
        return S_OK;
      });
  // Any script will do: its completion means the page's main thread runs again.
  probing_ = SUCCEEDED(page_->ExecuteScript(L"0", completed.get()));
}

void WebView::restart() {
  if (closed_ || !environment_) return;
  let_go();
  create(environment_, failed_);
}

}  // namespace shell::win32
