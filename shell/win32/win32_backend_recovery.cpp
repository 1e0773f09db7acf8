// Loading an address into a window, and a window's web view made again after its process failed.
#include <memory>
#include <string>
#include <vector>

#include "shell/log.hpp"
#include "win32/wait_or_reload_dialog.hpp"

#include "win32/native_window.hpp"
#include "win32/win32_backend.hpp"

namespace shell::win32 {

Result<void> Win32Backend::load_url(WindowId id, const std::string& url) {
  const auto found = windows_.find(id);
  if (found == windows_.end() || !found->second->web_view) return fail("no such window");
  return found->second->web_view->load(url);
}

std::string Win32Backend::current_url(WindowId id) const {
  const auto found = windows_.find(id);
  if (found == windows_.end() || !found->second->web_view) return {};
  return found->second->web_view->current_url();
}

bool Win32Backend::page_loading(WindowId id) const {
  const auto found = windows_.find(id);
  return found != windows_.end() && found->second->web_view && found->second->web_view->loading();
}

// The window itself stays as it is (place, size, visibility, focus); only the view inside it is new. The
// core hears of it once the new one is under way, and its load_url() waits for it.
void Win32Backend::recover_web_view(WindowId id, detail::WebProcessEnd why, unsigned controller) {
  const auto found = windows_.find(id);
  if (found == windows_.end() || !found->second->web_view) return;
  WebView& view = *found->second->web_view;
  if (view.controller_number() != controller) return;
  if (why == detail::WebProcessEnd::browser_exited) return renew_environment();
  // Not ended for that: the core asks the person once it lasts. The runtime repeats the report while it
  // lasts, and a script that completes tells that the page answers again.
  if (why == detail::WebProcessEnd::unresponsive) {
    host_->on_page_responsive(id, false);
    view.probe_responsiveness([this, id] { post([this, id] { host_->on_page_responsive(id, true); }); });
    return;
  }
  // A pop-up is not made again: the core closes it.
  if (!found->second->popup) view.restart();
  host_->on_web_process_ended(id, why);
}

void Win32Backend::retry_web_view(WindowId id) {
  auto requested = environment_.renew([this, id](auto environment) {
    const auto found = windows_.find(id);
    if (found == windows_.end() || !found->second->web_view) return;
    if (!environment) return report_web_view_failure(id, environment.error());
    found->second->web_view->create(*environment, [this, id](const Error& error) { report_web_view_failure(id, error); });
  });
  if (!requested) report_web_view_failure(id, Error{requested.error().message});
}

void Win32Backend::put_wait_or_reload(WindowId id) {
  const auto found = windows_.find(id);
  if (found == windows_.end() || questions_.contains(id)) return;
  auto question = std::make_shared<WaitOrReloadQuestion>();
  questions_[id] = question;
  log_line("asking whether to wait for the page of window " + std::to_string(id) + " or reload it");
  const bool reload = win32::ask_wait_or_reload(found->second->hwnd, *question);
  if (const auto open = questions_.find(id); open != questions_.end() && open->second == question) questions_.erase(open);
  if (question->withdrawn) {
    log_line("the question about window " + std::to_string(id) + "'s page went: the page answers again");
    return;
  }
  host_->on_wait_or_reload_answer(id, reload);
}

void Win32Backend::withdraw_wait_or_reload(WindowId id) {
  const auto found = questions_.find(id);
  if (found == questions_.end()) return;
  found->second->withdraw();
}

void Win32Backend::restart_page(WindowId id) {
  const auto found = windows_.find(id);
  if (found == windows_.end() || !found->second->web_view) return;
  // A pop-up is not made again: the core closes it.
  if (!found->second->popup) found->second->web_view->restart();
  host_->on_web_process_ended(id, detail::WebProcessEnd::unresponsive);
}

void Win32Backend::renew_environment() {
  std::vector<WindowId> renewed;
  std::vector<WindowId> popups;
  for (const auto& [id, window] : windows_) {
    if (!window->web_view) continue;
    // A pop-up's page went with the browser process, and its opener's new page cannot reach it again.
    if (window->popup) {
      popups.push_back(id);
      continue;
    }
    window->web_view->let_go();
    renewed.push_back(id);
  }
  for (const WindowId id : popups) (void)close_window(id);
  auto requested = environment_.renew([this, renewed](auto environment) {
    for (const WindowId id : renewed) {
      const auto found = windows_.find(id);
      if (found == windows_.end()) continue;
      if (!environment) return report_web_view_failure(id, environment.error());
      found->second->web_view->create(*environment,
                                      [this, id](const Error& error) { report_web_view_failure(id, error); });
    }
  });
  if (!requested) {
    const Error error{"could not start the web view again: " + requested.error().message};
    if (!renewed.empty()) report_web_view_failure(renewed.front(), error);
    return;
  }
  // Each window's page is gone: the core says what each loads next.
  for (const WindowId id : renewed) {
    if (windows_.contains(id)) host_->on_web_process_ended(id, detail::WebProcessEnd::browser_exited);
  }
}

}  // namespace shell::win32
