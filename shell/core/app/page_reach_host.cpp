#include <string>

#include "core/app/app_core.hpp"
#include "core/policy/navigation_guard.hpp"
#include "core/policy/page_reach.hpp"
#include "shell/log.hpp"

// What the core does when a page reaches beyond its own document: the navigation guard, pop-ups, the
// system's handlers, permissions and downloads. The rules are core/policy's; this is where they meet the
// windows.
namespace shell::detail {
namespace {

std::string_view without_query(std::string_view url) { return url.substr(0, url.find_first_of("?#")); }

// The address is the engine's, normalised; only its start is shown, however long a page made it, and never
// past its query, which may hold a session.
std::string shown(std::string_view url) { return std::string(without_query(url).substr(0, 200)); }

// A pop-up starts with no document of the program's: nothing it loads counts as coming from a local page.
constexpr std::string_view popup_start = "about:blank";

}  // namespace

std::string AppCore::app_origin() const {
  const auto origins = remote_origins();
  return origins.empty() ? std::string() : origin_of(origins.front());
}

std::optional<std::pair<std::string, bool>> AppCore::navigation_base(WindowId window) const {
  if (const auto popup = popups_.find(window); popup != popups_.end()) {
    return std::pair{std::string(popup_start), use_https_of(popup->second)};
  }
  std::lock_guard lock(windows_mutex_);
  const auto record = windows_.find(window);
  if (record == windows_.end()) return std::nullopt;
  return std::pair{record->second.start_url, record->second.use_https_scheme};
}

bool AppCore::allow_navigation(WindowId window, const NavigationAsk& ask) {
  {
    std::lock_guard lock(windows_mutex_);
    // The shell's own load of a page into the window; the engine may have normalised its query.
    if (const auto record = windows_.find(window); record != windows_.end() && !record->second.shell_load.empty() &&
                                                   without_query(ask.target_url) == without_query(record->second.shell_load)) {
      record->second.shell_load.clear();
      paint_watch_.load_started(window);
      return true;
    }
  }
  const auto base = navigation_base(window);
  if (!base) return false;
  const auto settings = origin_settings(backend_->platform(), base->second);
  if (!navigation_allowed(ask.from_document_url, ask.target_url, base->first, settings)) {
    log_line("refused a navigation to " + shown(ask.target_url) + " from a page that is not local");
    return false;
  }
  const ReachDecision decision = decide_in_window(ask.target_url, ask.user_initiated);
  if (decision.reach == Reach::engine) {
    paint_watch_.load_started(window);
    return true;
  }
  if (decision.reach == Reach::system) {
    hand_to_system(ask.target_url);
  } else {
    log_line("refused to open " + shown(ask.target_url) + ": " + std::string(decision.reason));
  }
  return false;
}

NewWindowAnswer AppCore::on_new_window(WindowId window, std::string_view from_document_url, const NewWindowAsk& ask) {
  const auto base = navigation_base(window);
  if (!base || quitting_) return {};
  const auto settings = origin_settings(backend_->platform(), base->second);
  if (!navigation_allowed(from_document_url, ask.target_url, base->first, settings)) {
    log_line("refused a new window for " + shown(ask.target_url) + " from a page that is not local");
    return {};
  }
  const ReachDecision decision = decide_new_window(ask, app_origin(), popups_.size());
  switch (decision.reach) {
    case Reach::popup: {
      const WindowId popup = next_popup_++;
      popups_.emplace(popup, window);
      return {Reach::popup, popup};
    }
    case Reach::system:
      hand_to_system(ask.target_url);
      return {Reach::system, 0};
    case Reach::engine:
    case Reach::refused:
      break;
  }
  log_line("refused a new window for " + shown(ask.target_url) + ": " + std::string(decision.reason));
  return {};
}

void AppCore::hand_to_system(std::string_view url) {
  // Checked here as well as by the rule: nothing else ever reaches the system's handlers.
  if (!system_may_open(url)) return log_line("refused to hand " + shown(url) + " to the system");
  if (auto opened = backend_->open_with_system(std::string(url)); !opened) {
    log_line("could not hand " + shown(url) + " to the system: " + opened.error().message);
  }
}

bool AppCore::forget_popup(WindowId window) {
  if (popups_.erase(window) == 0) return false;
  close_popups_of(window);
  return true;
}

// A pop-up belongs to the window that opened it and goes with it; so do the pop-ups it opened in turn,
// each reported destroyed in its own time.
void AppCore::close_popups_of(WindowId opener) {
  std::vector<WindowId> owned;
  for (const auto& [popup, owner] : popups_) {
    if (owner == opener) owned.push_back(popup);
  }
  for (const WindowId popup : owned) {
    if (auto closed = backend_->close_window(popup); !closed) {
      popups_.erase(popup);
      log_line("closing a pop-up failed: " + closed.error().message);
    }
  }
}

PermissionAnswer AppCore::on_permission_request(WindowId, std::string_view document_url, PagePermission what) {
  const std::string origin = origin_of(document_url);
  PermissionAnswer answer = decide_permission(document_url, app_origin(), what);
  if (answer == PermissionAnswer::ask) {
    if (const auto given = permission_answers_.find({origin, what}); given != permission_answers_.end()) {
      answer = given->second ? PermissionAnswer::granted : PermissionAnswer::denied;
    }
  }
  if (answer == PermissionAnswer::denied) {
    log_line("refused " + std::string(permission_name(what)) + " to " + (origin.empty() ? "a page without an origin" : origin));
  }
  return answer;
}

void AppCore::on_permission_answered(std::string_view document_url, PagePermission what, bool granted) {
  // Only the study app is ever asked; an answer for anything else would be remembered for nothing.
  if (decide_permission(document_url, app_origin(), what) != PermissionAnswer::ask) return;
  permission_answers_[{origin_of(document_url), what}] = granted;
}

void AppCore::on_download_ended(WindowId, std::string_view file_name, std::optional<std::string_view> failure) {
  if (failure) return log_line("download of " + std::string(file_name) + " not saved: " + std::string(*failure));
  log_line("download saved as " + std::string(file_name));
}

}  // namespace shell::detail
