// How the program meets other starts of itself and requests to end from outside: decided here once, for
// every backend.
#include <algorithm>
#include <chrono>

#include "core/app/app_core.hpp"
#include "shell/log.hpp"

namespace shell::detail {
namespace {

// How long windows may take to go once the program was asked to end, before the loop ends without them.
constexpr auto quit_limit = std::chrono::seconds(5);
constexpr int silent_instance_status = 1;

}  // namespace

// Two starts must never share the per-user browser data: the engine of each would write the same files.
// A later start hands over to the first one and ends.
// A start with a lumetra: address hands it to the first start, which judges it again: the channel is open
// to every program of the user.
bool AppCore::claim_instance(int& status) {
  const auto address = address_from_command_line();
  switch (backend_->claim_instance(context_.config.identity.identifier, address.value_or(std::string{}))) {
    case InstanceClaim::first:
    case InstanceClaim::unguarded:
      if (address) outside_page_ = judge_outside_address(*address).value_or(std::string{});
      return true;
    case InstanceClaim::raised_running:
      status = 0;
      return false;
    case InstanceClaim::running_silent:
      status = silent_instance_status;
      return false;
  }
  return true;
}

// Every window closes at once, without the waits of the hand-over: nothing is left to uncover. The loop ends
// when the last one is gone (on_window_destroyed), so the engine has let go of each page before main returns.
void AppCore::on_quit_requested() {
  if (quitting_) return;
  quitting_ = true;
  waiting_closes_.clear();
  std::vector<std::pair<WindowId, std::string>> open;
  {
    std::lock_guard lock(windows_mutex_);
    for (const auto& [id, record] : windows_) open.emplace_back(id, record.label);
  }
  if (open.empty()) return backend_->quit();
  for (const auto& [id, label] : open) close_now(id, label);
  wake_at(std::chrono::steady_clock::now() + quit_limit, [this] {
    log_line("windows still open " + std::to_string(std::chrono::seconds(quit_limit).count()) +
             " s after the request to end; ending without them");
    backend_->quit();
  });
}

// The windows on screen that stay there: at the hand-over, main rather than the loading window it replaces.
void AppCore::on_activation_requested() {
  if (quitting_) return;
  std::vector<WindowId> shown;
  {
    std::lock_guard lock(windows_mutex_);
    for (const auto& [id, record] : windows_) {
      if (record.visible) shown.push_back(id);
    }
  }
  for (const WindowId id : shown) {
    const bool closing = std::any_of(waiting_closes_.begin(), waiting_closes_.end(),
                                     [id](const WaitingClose& close) { return close.id == id; });
    if (!closing) backend_->raise_window(id);
  }
}

}  // namespace shell::detail
