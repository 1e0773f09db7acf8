// What only a pop-up's view does: it is handed to the page's request for a window rather than loading an
// address, its window takes the page's title, and the page may close it.
#include "shell/log.hpp"
#include "win32/system_error.hpp"
#include "win32/web_view.hpp"
#include "win32/webview2/callback.hpp"
#include "win32/webview2/page_events.hpp"
#include "win32/webview2/runtime_string.hpp"
#include "win32/wide_text.hpp"

namespace shell::win32 {

using namespace webview2;

void WebView::answer_request(ComPtr<ICoreWebView2NewWindowRequestedEventArgs> request,
                             ComPtr<ICoreWebView2Deferral> deferral) {
  request_ = std::move(request);
  request_deferral_ = std::move(deferral);
}

Result<void> WebView::follow_as_popup() {
  const auto weak = weak_from_this();
  EventRegistrationToken token{};
  auto titles = make_callback<ICoreWebView2DocumentTitleChangedEventHandler>([weak](ICoreWebView2* sender, IUnknown*) {
    auto self = weak.lock();
    LPWSTR title = nullptr;
    if (!self || self->closed_ || !sender || FAILED(sender->get_DocumentTitle(&title))) return S_OK;
    SetWindowTextW(self->parent_, to_wide(take_runtime_string(title)).c_str());
    return S_OK;
  });
  report("could not follow the pop-up's title", page_->add_DocumentTitleChanged(titles.get(), &token));
  // window.close(): the window closes as by its close box, after the runtime's event has returned.
  auto closes = make_callback<ICoreWebView2WindowCloseRequestedEventHandler>([weak](ICoreWebView2*, IUnknown*) {
    if (auto self = weak.lock(); self && !self->closed_) PostMessageW(self->parent_, WM_CLOSE, 0, 0);
    return S_OK;
  });
  if (const HRESULT added = page_->add_WindowCloseRequested(closes.get(), &token); FAILED(added))
    return fail("could not let the pop-up's page close it: " + hresult_text(added));
  return {};
}

// The view is new and has loaded nothing, as the runtime requires; it navigates once the request completes.
void WebView::hand_view_to_request() {
  navigable_ = true;
  if (request_) report("could not hand the pop-up its view", request_->put_NewWindow(page_.get()));
  complete_request();
}

void WebView::complete_request() {
  request_.reset();
  if (request_deferral_) report("could not complete a request for a window", request_deferral_->Complete());
  request_deferral_.reset();
}

}  // namespace shell::win32
