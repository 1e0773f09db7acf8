#pragma once

// The web view inside one window: the runtime's controller and page object, and what the shell hooks into
// them (the page scripts, the bridge's messages, the local pages). Created asynchronously once the shared
// environment exists; every member runs on the UI thread.

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/backend.hpp"
#include "win32/webview2/com_ptr.hpp"
#include "win32/webview2/controller.hpp"
#include "win32/webview2/environment.hpp"
#include "win32/webview2/webview.hpp"

namespace shell::win32 {

// What a web view takes from its window's definition.
struct WebViewSetup {
  WindowId window = 0;
  std::string start_url;
  bool use_https_scheme = false;
  bool devtools = false;
  bool zoom_keys = false;
  // The shell takes files dropped on the window, so the page never navigates to one.
  bool shell_takes_drops = true;
  std::optional<std::string> user_agent;
  std::optional<Color> background;
};

class WebView : public std::enable_shared_from_this<WebView> {
 public:
  using Failure = std::function<void(const Error&)>;

  WebView(detail::BackendHost& host, HWND parent, WebViewSetup setup);
  ~WebView();
  WebView(const WebView&) = delete;
  WebView& operator=(const WebView&) = delete;

  // Starts building the view in `parent`; `failed` is called if the runtime cannot complete it.
  void create(webview2::ComPtr<webview2::ICoreWebView2Environment> environment, Failure failed);

  // Follow the parent window: its client area, its position on screen, its visibility and focus.
  void fit_to_parent();
  void parent_moved();
  void set_visible(bool visible);
  void take_focus();

  // Shuts the view down and lets go of every runtime object; nothing calls back afterwards.
  void close();

 private:
  HRESULT on_controller(HRESULT result, webview2::ICoreWebView2Controller* controller);
  Result<void> configure();
  void add_scripts_then_navigate();
  HRESULT on_web_message(webview2::ICoreWebView2WebMessageReceivedEventArgs* args);
  HRESULT on_navigation_starting(webview2::ICoreWebView2NavigationStartingEventArgs* args);
  void on_new_window(webview2::ICoreWebView2NewWindowRequestedEventArgs* args);
  std::string asking_document() const;
  HRESULT on_resource_request(webview2::ICoreWebView2WebResourceRequestedEventArgs* args);

  detail::BackendHost& host_;
  HWND parent_;
  WebViewSetup setup_;
  Failure failed_;
  webview2::ComPtr<webview2::ICoreWebView2Environment> environment_;
  webview2::ComPtr<webview2::ICoreWebView2Controller> controller_;
  webview2::ComPtr<webview2::ICoreWebView2> page_;
  bool visible_ = false;
  bool focus_wanted_ = false;
  bool closed_ = false;
  // A navigation has started: from then on the page's source is the document that asks for the next one.
  bool navigated_ = false;
};

}  // namespace shell::win32
