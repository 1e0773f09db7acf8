/*
 * Sorts what a page asks for into answers: addresses by matching their lower-cased scheme against
 * fixed lists, permissions by comparing origins. decide_new_window settles what is particular to
 * windows and passes addresses the engine does not show on to decide_in_window. Nothing here keeps
 * state or carries an answer out, so the caller supplies the number of open pop-ups and acts on
 * the result.
 */
#include "core/policy/page_reach.hpp"

#include <algorithm>

#include "core/policy/origin.hpp"
#include "shell/assets.hpp"

namespace shell {
namespace {

// The scheme of `url` in lower case, or empty when it has none.
std::string scheme_of(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  std::string scheme;
  for (const char c : url.substr(0, colon)) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!letter && !(other && !scheme.empty())) return {};
    scheme += letter && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return scheme;
}

bool one_of(std::string_view scheme, std::initializer_list<std::string_view> schemes) {
  for (const auto candidate : schemes) {
    if (scheme == candidate) return true;
  }
  return false;
}

bool web_address(std::string_view url) { return one_of(scheme_of(url), {"http", "https"}); }

// An empty window that a script fills in itself: window.open() or window.open("").
bool empty_window(std::string_view url) { return url.empty() || url == "about:blank"; }

}  // namespace

bool engine_shows(std::string_view url) {
  // A javascript: address runs in the page itself, which engines do without asking anyway.
  return one_of(scheme_of(url), {"http", "https", "about", "data", "blob", "javascript", asset_scheme});
}

bool system_may_open(std::string_view url) { return one_of(scheme_of(url), {"http", "https", "mailto", "tel"}); }

ReachDecision decide_in_window(std::string_view target_url, bool user_initiated) {
  if (engine_shows(target_url)) return {Reach::engine, {}};
  if (!one_of(scheme_of(target_url), {"mailto", "tel"})) return {Reach::refused, "no program is handed this kind of address"};
  if (!user_initiated) return {Reach::refused, "no click asked for it"};
  return {Reach::system, {}};
}

ReachDecision decide_new_window(const NewWindowAsk& ask, std::string_view app_origin, std::size_t popups_open) {
  if (!ask.user_initiated) return {Reach::refused, "no click opened it"};
  // The click is settled above, hence the fixed true: mailto: and tel: go to the system, any other
  // address the engine does not show is refused.
  if (!empty_window(ask.target_url) && !engine_shows(ask.target_url)) return decide_in_window(ask.target_url, true);
  const bool leaves_app = !empty_window(ask.target_url) && origin_of(ask.target_url) != app_origin;
  if (ask.link && leaves_app) {
    // A data: link has no origin, so it counts as leaving the app, yet the system's browser gets
    // only http and https: it is refused.
    if (!web_address(ask.target_url)) return {Reach::refused, "no program is handed this kind of address"};
    return {Reach::system, {}};
  }
  // Checked last, so the limit never holds back a link bound for the browser. With three open a
  // fourth is allowed; with four the next is refused.
  if (popups_open >= max_popups) return {Reach::refused, "too many pop-ups are open"};
  return {Reach::popup, {}};
}

PopupSize popup_size(int asked_width, int asked_height) {
  // A window too small to use, or larger than any screen, is a page's mistake or a trick.
  constexpr int smallest = 100;
  constexpr int largest = 8192;
  PopupSize size;
  // Each side is bounded by itself, and zero or less keeps its default: 50 by 0 gives 100 by 600,
  // and 10000 by 300 gives 8192 by 300.
  if (asked_width > 0) size.width = std::clamp(asked_width, smallest, largest);
  if (asked_height > 0) size.height = std::clamp(asked_height, smallest, largest);
  return size;
}

PermissionAnswer decide_permission(std::string_view document_url, std::string_view app_origin, PagePermission what) {
  // Without the empty check, an unset app origin would equal the empty origin of "about:blank" and
  // let such a document through.
  if (app_origin.empty() || origin_of(document_url) != app_origin) return PermissionAnswer::denied;
  return what == PagePermission::notifications ? PermissionAnswer::granted : PermissionAnswer::ask;
}

std::string_view permission_name(PagePermission what) {
  switch (what) {
    case PagePermission::notifications: return "notifications";
    case PagePermission::camera: return "your camera";
    case PagePermission::microphone: return "your microphone";
    case PagePermission::camera_and_microphone: return "your camera and microphone";
    case PagePermission::location: return "your location";
    case PagePermission::clipboard_read: return "what you copied";
    case PagePermission::other: break;
  }
  return "a permission";
}

std::string permission_question(std::string_view document_url, PagePermission what) {
  std::string site = origin_of(document_url);
  if (const auto authority = site.find("://"); authority != std::string::npos) site.erase(0, authority + 3);
  if (what == PagePermission::notifications) return site + " wants to show notifications.";
  if (what == PagePermission::other) return site + " asks for a permission.";
  return site + " wants to use " + std::string(permission_name(what)) + ".";
}

}  // namespace shell
