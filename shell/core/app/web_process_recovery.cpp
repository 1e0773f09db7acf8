#include <string>

#include "core/app/app_core.hpp"
#include "core/app/load_failure_rule.hpp"
#include "core/app/recovery_page.hpp"
#include "core/policy/origin.hpp"
#include "shell/log.hpp"

// What a window shows after its web process ended or its top-level load failed. The same for every
// platform: the backends only report, and load what they are told.
namespace shell::detail {
namespace {

bool http_or_https(std::string_view url) { return url.starts_with("http://") || url.starts_with("https://"); }

}  // namespace

std::vector<std::string> AppCore::remote_origins() const {
  std::vector<std::string> origins;
  for (const auto& window : context_.config.windows) {
    if (window.url.kind == WindowUrl::Kind::external && http_or_https(window.url.value)) origins.push_back(window.url.value);
  }
  return origins;
}

// Where the recovery page of `window` returns to: the page it showed, when that is the window's own site
// (its remote origin, or our stored pages), else the page the window started with.
std::string AppCore::return_address(WindowId window, const std::string& start_url, std::string_view tried) const {
  const std::string local = local_origin(backend_->platform(), use_https_of(window)) + "/";
  const std::string recovery = local + std::string(recovery_page);
  if (tried.empty() || std::string_view(tried).starts_with(recovery)) return start_url;
  if (same_origin(tried, start_url) || same_origin(tried, local)) return std::string(tried);
  return start_url;
}

std::optional<std::pair<std::string, std::string>> AppCore::find_record(WindowId window) const {
  std::lock_guard lock(windows_mutex_);
  const auto record = windows_.find(window);
  if (record == windows_.end()) return std::nullopt;
  return std::pair{record->second.label, record->second.start_url};
}

bool AppCore::use_https_of(WindowId window) const {
  std::lock_guard lock(windows_mutex_);
  const auto record = windows_.find(window);
  return record != windows_.end() && record->second.use_https_scheme;
}

Result<void> AppCore::load_page(WindowId window, const std::string& url) {
  {
    std::lock_guard lock(windows_mutex_);
    const auto record = windows_.find(window);
    if (record == windows_.end()) return fail("no such window");
    record->second.shell_load = url;
  }
  return backend_->load_url(window, url);
}

void AppCore::show_recovery_page(WindowId window, RecoveryReason reason, const std::string& return_to) {
  const std::string origin = local_origin(backend_->platform(), use_https_of(window));
  // Its "painted" signal counts like the window's own page's: the hand-over goes on with it in place.
  paint_watch_.also_from(window, origin + "/");
  std::string url = recovery_page_url(origin, reason, return_to);
  // An address the page would not be served with goes back to the window's first page instead.
  if (!return_address_allowed(url, origin, remote_origins())) {
    const auto record = find_record(window);
    url = recovery_page_url(origin, reason, record ? record->second : std::string{});
  }
  if (auto loaded = load_page(window, url); !loaded) {
    log_line("showing the recovery page failed: " + loaded.error().message);
  }
}

void AppCore::on_web_process_ended(WindowId window, WebProcessEnd why) {
  // Its page is gone either way: a question about it would outlive it.
  if (const auto asked = unresponsive_.find(window); asked != unresponsive_.end()) {
    if (asked->second.asked) backend_->withdraw_wait_or_reload(window);
    unresponsive_.erase(asked);
  }
  // A pop-up is the page's, not the program's: its opener still has what opened it, to open it again.
  if (popups_.contains(window)) {
    log_line("a pop-up's web process " + std::string(describe(why)) + "; closing it");
    if (auto closed = backend_->close_window(window); !closed) log_line("closing a pop-up failed: " + closed.error().message);
    return;
  }
  const auto record = find_record(window);
  if (!record) return;
  const auto& [label, start_url] = *record;
  // The address only says which page; it may carry what the log must not (a session in its query).
  const std::string current = backend_->current_url(window);
  if (crashes_.crashed_too_often(window)) {
    log_line("window " + label + ": its web process " + std::string(describe(why)) + " " +
             std::to_string(CrashCounter::limit) + " times within a minute; showing the error page");
    return show_recovery_page(window, RecoveryReason::crashed, return_address(window, start_url, current));
  }
  log_line("window " + label + ": its web process " + std::string(describe(why)) + "; reloading its page");
  if (auto loaded = load_page(window, current.empty() ? start_url : current); !loaded) {
    log_line("reloading window " + label + " failed: " + loaded.error().message);
  }
}

void AppCore::on_load_failed(WindowId window, std::string_view url, LoadFailure why) {
  const auto record = find_record(window);
  if (!record) return;
  const auto& [label, start_url] = *record;
  const auto reason = offline_reason(why);
  // Only windows that frame the remote application show the offline page; a stored page that fails is a
  // fault of the build, which the engine's own error text describes best.
  if (!reason || !http_or_https(url) || !http_or_https(start_url)) {
    // A cancelled load is the shell's or the person's own doing, and says nothing worth a line.
    if (why == LoadFailure::cancelled) return;
    // An aborted one leaves the document that was there, which may still signal its paint. Any other puts an
    // error page in its place, which never does: a hand-over must not wait a minute for it.
    if (!leaves_document(why)) paint_watch_.load_left_no_page(window);
    log_line("window " + label + ": loading its page did not end in it (" + std::string(describe(why)) +
             "); the page stays");
    return;
  }
  log_line("window " + label + ": the study app could not be reached (" + std::string(describe(why)) +
           "); showing the offline page");
  show_recovery_page(window, *reason, return_address(window, start_url, url));
}

}  // namespace shell::detail
