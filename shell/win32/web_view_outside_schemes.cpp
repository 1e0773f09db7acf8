// An address of a scheme the runtime does not show (mailto:, tel:, another program's) that got past the
// navigation's own check: the runtime's dialog never shows, and the core decides as for any navigation.
#include "win32/system_error.hpp"
#include "win32/web_view.hpp"
#include "win32/webview2/callback.hpp"
#include "win32/webview2/outside_schemes.hpp"
#include "win32/webview2/runtime_string.hpp"

namespace shell::win32 {

using namespace webview2;

void WebView::listen_for_outside_schemes() {
  auto page = page_.query<ICoreWebView2_18>();
  if (!page) return;
  auto launching = make_callback<ICoreWebView2LaunchingExternalUriSchemeEventHandler>(
      [weak = weak_from_this()](ICoreWebView2*, ICoreWebView2LaunchingExternalUriSchemeEventArgs* args) {
        if (!args) return S_OK;
        const HRESULT cancelled = args->put_Cancel(TRUE);
        auto self = weak.lock();
        LPWSTR uri = nullptr;
        if (!self || self->closed_ || FAILED(args->get_Uri(&uri))) return cancelled;
        const std::string target = take_runtime_string(uri);
        BOOL user_initiated = FALSE;
        if (FAILED(args->get_IsUserInitiated(&user_initiated))) user_initiated = FALSE;
        // A frame asks for itself: the request is judged by the origin that made it, which is the frame's
        // when a frame asked, never the top document's.
        LPWSTR origin = nullptr;
        const std::string from =
            SUCCEEDED(args->get_InitiatingOrigin(&origin)) ? take_runtime_string(origin) + "/" : "about:blank";
        // Never allowed in the window: the core hands it to the system or logs its refusal.
        const detail::NavigationAsk ask{from, target, user_initiated == TRUE};
        (void)self->host_.allow_navigation(self->setup_.window, ask);
        return cancelled;
      });
  EventRegistrationToken token{};
  report("could not keep the page's outside links from the runtime",
         page->add_LaunchingExternalUriScheme(launching.get(), &token));
}

}  // namespace shell::win32
