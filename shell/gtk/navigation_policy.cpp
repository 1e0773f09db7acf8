#include "gtk/navigation_policy.hpp"

#include <exception>

#include "core/policy/origin.hpp"
#include "gtk/gtk_backend.hpp"
#include "gtk/native_window.hpp"
#include "gtk/popup_window.hpp"
#include "shell/log.hpp"

namespace shell::gtk {
namespace {

const char* request_uri(WebKitNavigationAction* action) {
  WebKitURIRequest* request = action ? webkit_navigation_action_get_request(action) : nullptr;
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  return uri ? uri : "";
}

// WebKit asks before every navigation of the page and of its frames, and before opening a window. A new
// window is decided when the engine asks for the view ("create"), where the core's answer can be carried out.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) noexcept {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  auto* native = static_cast<NativeWindow*>(data);
  try {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const detail::NavigationAsk ask{native->committed_url, request_uri(action),
                            action && webkit_navigation_action_is_user_gesture(action)};
    if (native->backend->host().allow_navigation(native->id, ask)) return FALSE;
  } catch (const std::exception& error) {
    log_line(std::string("navigation check failed: ") + error.what());
  }
  // Refused, or not known to be allowed.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// The page asks for a window: window.open, a link to a new window, the context menu's "Open Link in New
// Window". The core decides; a pop-up is made here, as WebKit wants its view back at once.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) noexcept {
  auto* native = static_cast<NativeWindow*>(data);
  try {
    const std::string target = request_uri(action);
    // WebKit gives the context menu's item no navigation type of its own: it is known by its link.
    const bool from_menu = !native->context_menu_link.empty() && native->context_menu_link == target;
    const bool link = from_menu || (action && webkit_navigation_action_get_navigation_type(action) ==
                                                  WEBKIT_NAVIGATION_TYPE_LINK_CLICKED);
    const bool user_initiated = from_menu || (action && webkit_navigation_action_is_user_gesture(action));
    const detail::NewWindowAnswer answer =
        native->backend->host().on_new_window(native->id, native->committed_url, NewWindowAsk{target, user_initiated, link});
    if (answer.reach != Reach::popup) return nullptr;
    // A link has no opener to reach (WebKit opens links to a new window without one), so it does not need the
    // engine's related view, which would come with the opener's page scripts; the view loads the link itself.
    if (!link) return open_popup(*native, answer.popup);
    open_link_popup(*native, answer.popup, target);
  } catch (const std::exception& error) {
    log_line(std::string("new window check failed: ") + error.what());
  }
  return nullptr;
}

// The link under the context menu, while it is open.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, WebKitHitTestResult* hit, gpointer data) noexcept {
  auto* native = static_cast<NativeWindow*>(data);
  const char* link = hit && webkit_hit_test_result_context_is_link(hit) ? webkit_hit_test_result_get_link_uri(hit) : nullptr;
  native->context_menu_link = link ? link : "";
  return FALSE;
}

void on_context_menu_dismissed(WebKitWebView*, gpointer data) noexcept {
  // The item's window is asked for before the menu reports its end.
  auto* native = static_cast<NativeWindow*>(data);
  native->backend->after(0, [backend = native->backend, id = native->id] {
    if (NativeWindow* window = backend->find(id)) window->context_menu_link.clear();
  });
}

std::string pattern_host(std::string_view origin) {
  // WebKit matches hosts only; "scheme://host:port" would match nothing.
  const auto host_start = origin.find("://") + 3;
  const auto bracket = origin.find(']', host_start);
  const auto port = origin.find(':', bracket == std::string_view::npos ? host_start : bracket);
  return std::string(origin.substr(0, port));
}

}  // namespace

void guard_navigation(NativeWindow& native) {
  g_signal_connect(native.view, "decide-policy", G_CALLBACK(on_decide_policy), &native);
  g_signal_connect(native.view, "create", G_CALLBACK(on_create), &native);
  g_signal_connect(native.view, "context-menu", G_CALLBACK(on_context_menu), &native);
  g_signal_connect(native.view, "context-menu-dismissed", G_CALLBACK(on_context_menu_dismissed), &native);
}

std::vector<std::string> bridge_url_patterns(std::string_view start_url) {
  std::vector<std::string> patterns{local_origin(Platform::linux_gtk, false) + "/*"};
  if (const auto origin = origin_of(start_url); !origin.empty()) {
    auto pattern = pattern_host(origin) + "/*";
    if (pattern != patterns.front()) patterns.push_back(std::move(pattern));
  }
  return patterns;
}

}  // namespace shell::gtk
