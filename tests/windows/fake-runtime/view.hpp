// One web view as the fake keeps it: what the controller, the web view object, its settings and the
// simulated page share. Views live as long as the process (they are few), so the COM objects that come
// and go can point at them freely.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "com_object.hpp"
#include "event_log.hpp"

namespace fake {

struct HandlerRegistration {
  std::string_view method;  // the add_ method that registered it, which names the event
  Held handler;
};

struct ResourceFilter {
  std::wstring uri;
  int context;
};

struct View {
  int index = 0;
  HWND parent = nullptr;
  HWND window = nullptr;  // the fake's child window standing for the rendered page
  bool controller_visible = true;
  RECT bounds{};
  bool closed = false;
  bool window_gone = false;

  void* webview = nullptr;  // the ICoreWebView2 the handlers get as sender, owned by the controller

  std::map<std::int64_t, HandlerRegistration> handlers;  // by token
  std::vector<ResourceFilter> filters;
  std::map<std::string, Json> settings;

  std::wstring source = L"about:blank";
  std::wstring title;   // the document's title, as the page last set it
  bool popup = false;   // the program's view that a page's request for a window was given
  bool given_as_new_window = false;  // put as a request's NewWindow: its set-up is over
  std::wstring first_uri;  // what the program first loaded into the view: it tells the windows apart
  int environment = 0;     // the index of the environment that made it
  bool process_gone = false;  // its page's (or the browser's) process failed
  std::uint64_t navigation = 0;  // counts Navigate calls; a page's steps stop when it changes
  std::uint64_t last_navigation_id = 0;  // the runtime's NavigationId, one per navigation of any kind
  std::uint64_t pending_navigation = 0;  // the id of the allowed top-level navigation under way, or 0
  int document = 0;                      // counts the documents the view committed
  int scripts_added = 0;
  int scripts_unanswered = 0;
  std::string bridge_key;

  bool page_ready = false;  // the current document has loaded and runs its scripts
  bool shown = false;       // the page can be seen: view visible inside a visible parent
  bool paint_pending = false;
  std::function<void()> abort_creation;  // while its controller is being made
  int activations = 0;                // of its parent window
  int focus_moved_in_activation = -1;  // the activation after which the program last called MoveFocus
  int scripts_held = 0;  // a request for a window under a deferral holds the page's scripts
  std::vector<std::function<void()>> held_steps;
  COLORREF background = RGB(0xff, 0xff, 0xff);  // the controller's DefaultBackgroundColor
  bool presented = true;           // its window shows the page's frames, not the blank background
  bool blank_until_woken = false;  // it navigated while its window was hidden (V2)
  bool turned_off_while_shown = false;
  int next_message_id = 1;
  int requests = 0;
};

View& add_view(HWND parent);
View* view_at(int index);
std::vector<View*> all_views();

// The fields every event about a view carries: its index and its parent window's state.
Json view_fields(const View& view);

// Logs a call from the program as a "call" event (with the view's fields and the method's name); once the
// view is closed, as "after_close", and false: the real runtime fails most calls then.
bool record_call(View& view, std::string_view method, Json fields = Json::object());

// A view's settings, page scripts and resource filters are set before it is put as a request's new window:
// one set after it is logged as "set_after_new_window".
void check_set_up_in_time(const View& view, std::string_view what);

std::int64_t new_token();

// Handlers registered through the add_ method named `method`, each held for the duration of the call.
std::vector<Held> handlers_for(const View& view, std::string_view method);

// After Close the view keeps no handler, which breaks the reference cycles with the program.
void release_handlers(View& view);

bool is_local_page(std::wstring_view uri);

// The windows are told apart by the first address the program loaded into their view: the main window may
// show a local page of its own later.
bool is_loading_view(const View& view);
bool is_main_view(const View& view);

}  // namespace fake
