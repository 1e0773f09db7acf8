// A page asks for a new window: what the request says is read here and put to the core, which answers with
// a pop-up, a hand-over to the system or nothing.
#include <algorithm>

#include "shell/log.hpp"
#include "win32/web_view.hpp"
#include "win32/webview2/new_windows.hpp"
#include "win32/webview2/runtime_string.hpp"

namespace shell::win32 {
namespace {

using namespace webview2;

// What the page asked of the window besides its address.
struct AskedWindow {
  int width = 0;  // logical pixels, 0 where the page gave none
  int height = 0;
  bool has_features = false;  // a size or a place
  bool named = false;
};

AskedWindow asked_window(ICoreWebView2NewWindowRequestedEventArgs& args) {
  AskedWindow asked;
  ComPtr<ICoreWebView2WindowFeatures> features;
  if (SUCCEEDED(args.get_WindowFeatures(features.put())) && features) {
    BOOL has_size = FALSE;
    BOOL has_position = FALSE;
    if (FAILED(features->get_HasSize(&has_size))) has_size = FALSE;
    if (FAILED(features->get_HasPosition(&has_position))) has_position = FALSE;
    UINT32 width = 0;
    UINT32 height = 0;
    if (has_size && SUCCEEDED(features->get_Width(&width)) && SUCCEEDED(features->get_Height(&height))) {
      // Beyond any screen: popup_size() bounds it, but only after it fits an int.
      asked.width = static_cast<int>(std::min<UINT32>(width, 1U << 16));
      asked.height = static_cast<int>(std::min<UINT32>(height, 1U << 16));
    }
    asked.has_features = has_size || has_position;
  }
  if (auto named = ComPtr<ICoreWebView2NewWindowRequestedEventArgs>::retain(&args)
                       .query<ICoreWebView2NewWindowRequestedEventArgs2>()) {
    LPWSTR name = nullptr;
    if (SUCCEEDED(named->get_Name(&name))) asked.named = !take_runtime_string(name).empty();
  }
  return asked;
}

// The document that asked: a frame asks for itself (its own origin), the top document for itself.
std::string asking_frame(ICoreWebView2NewWindowRequestedEventArgs& args, std::string top_document) {
  auto with_frame = ComPtr<ICoreWebView2NewWindowRequestedEventArgs>::retain(&args)
                        .query<ICoreWebView2NewWindowRequestedEventArgs3>();
  ComPtr<ICoreWebView2FrameInfo> frame;
  if (!with_frame || FAILED(with_frame->get_OriginalSourceFrameInfo(frame.put())) || !frame) return top_document;
  LPWSTR source = nullptr;
  if (FAILED(frame->get_Source(&source))) return "about:blank";
  return take_runtime_string(source);
}

}  // namespace

// The runtime does not say whether a link or a script asked. A request with no features and no window name
// is taken for a link (target="_blank", the context menu's "open in new window"): a script's sign-in pop-up
// names its window or gives it a size. A script's bare window.open(url) counts as a link too, and goes to
// the system's browser when it leads away from the study app.
void WebView::on_new_window(ICoreWebView2NewWindowRequestedEventArgs* args) {
  LPWSTR uri = nullptr;
  if (FAILED(args->get_Uri(&uri))) return;
  const std::string target = take_runtime_string(uri);
  BOOL user_initiated = FALSE;
  if (FAILED(args->get_IsUserInitiated(&user_initiated))) user_initiated = FALSE;
  const AskedWindow asked = asked_window(*args);
  const bool link = !asked.has_features && !asked.named;
  const detail::NewWindowAnswer answer =
      host_.on_new_window(setup_.window, asking_frame(*args, asking_document()),
                          NewWindowAsk{target, user_initiated == TRUE, link});
  if (answer.reach != Reach::popup) return;

  ComPtr<ICoreWebView2Deferral> deferral;
  if (const HRESULT deferred = args->GetDeferral(deferral.put()); FAILED(deferred) || !deferral || !popup_opener_) {
    log_line("could not open a pop-up: the runtime would not wait for its window");
    // The core counts the pop-up it answered with until its window is reported gone.
    return host_.on_window_destroyed(answer.popup);
  }
  popup_opener_(PopupRequest{answer.popup, popup_size(asked.width, asked.height),
                             ComPtr<ICoreWebView2NewWindowRequestedEventArgs>::retain(args), std::move(deferral),
                             environment_});
}

}  // namespace shell::win32
