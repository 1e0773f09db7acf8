#pragma once

// The web view inside one window: the runtime's controller and page object, and what the shell hooks into
// them (the page scripts, the bridge's messages, the local pages). Created asynchronously once the shared
// environment exists; every member runs on the UI thread.

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/backend.hpp"
#include "win32/webview2/com_ptr.hpp"
#include "win32/webview2/controller.hpp"
#include "win32/webview2/environment.hpp"
#include "win32/webview2/navigation.hpp"
#include "win32/webview2/web_resources.hpp"
#include "win32/webview2/webview.hpp"

namespace shell::win32 {

// What a web view takes from its window's definition.
struct WebViewSetup {
  WindowId window = 0;
  std::string start_url;
  bool hold_first_load = false;  // the first address comes through load()
  bool use_https_scheme = false;
  bool devtools = false;
  bool zoom_keys = false;
  // The shell takes files dropped on the window, so the page never navigates to one.
  bool shell_takes_drops = true;
  std::optional<std::string> user_agent;
  std::optional<Color> background;
  // A page's pop-up: no page scripts and no bridge, and the view is handed to the page's request for a
  // window instead of loading an address of its own.
  bool popup = false;
};

// A page's request for a window that the core answered with the pop-up `popup`. The request waits, under
// its deferral, until a view of the same environment is handed to it before it navigates, so that the
// pop-up keeps its opener.
struct PopupRequest {
  WindowId popup = 0;
  PopupSize size;
  webview2::ComPtr<webview2::ICoreWebView2NewWindowRequestedEventArgs> request;
  webview2::ComPtr<webview2::ICoreWebView2Deferral> deferral;
  webview2::ComPtr<webview2::ICoreWebView2Environment> environment;
};

// Closes a controller once no event of the runtime's is running.
void close_controller(webview2::ComPtr<webview2::ICoreWebView2Controller> controller);

class WebView : public std::enable_shared_from_this<WebView> {
 public:
  using Failure = std::function<void(const Error&)>;
  // A process behind the view failed; `controller` is controller_number() of the view it hit. Called from
  // the runtime's event: the view is replaced later, outside it.
  using ProcessFailure = std::function<void(detail::WebProcessEnd why, unsigned controller)>;
  // The core answered a page's request for a window with a pop-up; the backend makes its window.
  using PopupOpener = std::function<void(PopupRequest)>;

  WebView(detail::BackendHost& host, HWND parent, WebViewSetup setup);
  ~WebView();
  WebView(const WebView&) = delete;
  WebView& operator=(const WebView&) = delete;

  // Starts building the view in `parent`; `failed` is called if the runtime cannot complete it.
  void create(webview2::ComPtr<webview2::ICoreWebView2Environment> environment, Failure failed);

  // Follow the parent window: its client area, its position on screen, its visibility and focus.
  void fit_to_parent();
  // Sizes the view one pixel shorter and back: the runtime then draws it anew, which a view that navigated
  // while its window was hidden may otherwise not do once the window is shown.
  void resize_once();
  // What the view shows until its page has presented a frame: its default background, white unless set.
  COLORREF blank_colour() const;
  void parent_moved();
  void set_visible(bool visible);
  void take_focus();

  // Shuts the view down and lets go of every runtime object; nothing calls back afterwards.
  void close();

  // Defined in web_view_recovery.cpp.
  void on_process_failed(ProcessFailure handler) { process_failed_ = std::move(handler); }
  // A creation that failed in a way a new try may mend: `retry` is to make a new environment and call
  // create() again. Without it, or after creation_retries tries, the failure is reported.
  void on_creation_retry(std::function<void()> retry) { creation_retry_ = std::move(retry); }
  void on_popup(PopupOpener opener) { popup_opener_ = std::move(opener); }
  // For a pop-up, before create(): the request its view is handed to once made. Completed, with or
  // without a view, whatever becomes of the pop-up.
  void answer_request(webview2::ComPtr<webview2::ICoreWebView2NewWindowRequestedEventArgs> request,
                      webview2::ComPtr<webview2::ICoreWebView2Deferral> deferral);
  // Navigates the page, or, while a controller is being made, has the new one load `url` first.
  Result<void> load(const std::string& url);
  // The address of the page, or of the page it will load; empty before it had any.
  std::string current_url() const;
  // A top-level navigation is under way, or the first has not been started yet.
  bool loading() const { return !closed_ && (!navigable_ || !navigations_.empty()); }
  // Counts the documents the view has shown. A top-level navigation that ended in a page (its own, or an error
  // page) replaced the document; one cancelled or aborted (a download, window.stop(), a link handed out, one a
  // newer navigation replaced) left it.
  std::uint64_t document() const { return documents_; }
  // Posts an answer to `document`, the document that asked, through `page`: dropped once another document has
  // replaced it, and held while a top-level navigation is under way, since the runtime delivers a message to
  // whichever document is current then, which may be the next one.
  void answer(webview2::ComPtr<webview2::ICoreWebView2> page, std::uint64_t document, std::string envelope);
  // Counts the controllers made for the view; a report about an older one is out of date.
  unsigned controller_number() const { return controller_number_; }
  // After its process failed: closes the controller and forgets the page, remembering its address. The
  // window keeps its place, size and visibility; create() makes the next controller in it, which loads
  // only what load() asks for.
  void let_go();
  // let_go(), then a new controller from the same environment.
  void restart();
  // The page was reported to ignore input: `answered` runs (inside the runtime's completion) once it runs
  // a script again. One probe at a time; none survives the controller it was sent to.
  void probe_responsiveness(std::function<void()> answered);

 private:
  HRESULT on_controller(HRESULT result, webview2::ICoreWebView2Controller* controller);
  Result<void> configure();
  void add_scripts_then_navigate();
  Result<void> listen_to_the_page();
  // Defined in web_view_popup.cpp: what only a pop-up's view does.
  Result<void> follow_as_popup();
  void hand_view_to_request();
  void complete_request();
  HRESULT on_web_message(webview2::ICoreWebView2WebMessageReceivedEventArgs* args);
  HRESULT on_navigation_starting(webview2::ICoreWebView2NavigationStartingEventArgs* args);
  // Defined in web_view_new_windows.cpp.
  void on_new_window(webview2::ICoreWebView2NewWindowRequestedEventArgs* args);
  // Defined in web_view_permissions.cpp, web_view_downloads.cpp and web_view_outside_schemes.cpp.
  void listen_for_permissions();
  void listen_for_downloads();
  void listen_for_outside_schemes();
  std::string asking_document() const;
  HRESULT on_resource_request(webview2::ICoreWebView2WebResourceRequestedEventArgs* args);
  // Defined in web_view_recovery.cpp.
  Result<void> listen_for_failures();
  HRESULT on_navigation_completed(webview2::ICoreWebView2NavigationCompletedEventArgs* args);
  // What a new controller loads first: what load() asked for, else the start address for the first one.
  std::optional<std::string> take_first_address();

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

  ProcessFailure process_failed_;
  std::function<void()> creation_retry_;
  unsigned creation_retries_ = 0;
  bool first_address_taken_ = false;
  PopupOpener popup_opener_;
  // A pop-up's request, waiting for the view.
  webview2::ComPtr<webview2::ICoreWebView2NewWindowRequestedEventArgs> request_;
  webview2::ComPtr<webview2::ICoreWebView2Deferral> request_deferral_;
  unsigned controller_number_ = 0;
  bool navigable_ = false;                  // the scripts are in and the first address was given
  std::optional<std::string> queued_url_;  // load() while not navigable
  std::string last_url_;                   // the page's address when last known
  // A navigation has started: from then on the page's source is the document that asks for the next one.
  bool navigated_ = false;
  // The runtime's ids of the allowed top-level navigations under way (from NavigationStarting to their
  // NavigationCompleted; navigations overlap, and a redirect starts the same id again), and the latest one:
  // only its end says what the window shows.
  std::set<std::uint64_t> navigations_;
  std::optional<std::uint64_t> latest_navigation_;
  std::uint64_t documents_ = 0;
  struct HeldAnswer {
    webview2::ComPtr<webview2::ICoreWebView2> page;
    std::uint64_t document;
    std::string envelope;
  };
  std::vector<HeldAnswer> held_answers_;  // until the navigations under way have ended
  // Once no navigation is under way: the held answers whose document still stands go, the rest are dropped.
  void settle_held_answers();
  bool probing_ = false;  // a probe_responsiveness() script is out
};

}  // namespace shell::win32
