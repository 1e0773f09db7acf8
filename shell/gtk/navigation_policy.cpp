#include "gtk/navigation_policy.hpp"

#include <exception>

#include "core/policy/origin.hpp"
#include "gtk/gtk_backend.hpp"
#include "gtk/native_window.hpp"
#include "shell/log.hpp"

namespace shell::gtk {
namespace {

// The target of a navigation or new-window decision, or null for a decision of another type.
const char* target_of(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return nullptr;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = action ? webkit_navigation_action_get_request(action) : nullptr;
  return request ? webkit_uri_request_get_uri(request) : nullptr;
}

// WebKit asks before every navigation of the page and of its frames, and before opening a window.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) noexcept {
  auto* native = static_cast<NativeWindow*>(data);
  try {
    const char* target = target_of(decision, type);
    if (!target) return FALSE;
    const auto kind = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ? NavigationKind::new_window
                                                                             : NavigationKind::in_window;
    if (native->backend->host().allow_navigation(native->id, native->committed_url, target, kind)) return FALSE;
  } catch (const std::exception& error) {
    log_line(std::string("navigation check failed: ") + error.what());
  }
  // Refused, or not known to be allowed.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// The page asks for a window (window.open, a link to a new window). The shell makes none for pages, on either
// platform; the core still hears of it, as it decides where pages may lead.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) noexcept {
  auto* native = static_cast<NativeWindow*>(data);
  try {
    WebKitURIRequest* request = action ? webkit_navigation_action_get_request(action) : nullptr;
    const char* target = request ? webkit_uri_request_get_uri(request) : nullptr;
    (void)native->backend->host().allow_navigation(native->id, native->committed_url, target ? target : "",
                                                   NavigationKind::new_window);
  } catch (const std::exception& error) {
    log_line(std::string("new window check failed: ") + error.what());
  }
  return nullptr;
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
