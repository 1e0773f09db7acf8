// Addresses from outside the program: a lumetra: link that the system starts the program with, on its
// command line or, while the program runs, handed over by a later start. Decided here once for every
// backend; the backends only carry the text.
#include <algorithm>
#include <string>

#include "core/app/app_core.hpp"
#include "core/app/recovery_page.hpp"
#include "core/policy/origin.hpp"
#include "core/policy/outside_address.hpp"
#include "shell/log.hpp"

namespace shell::detail {

std::optional<std::string> AppCore::judge_outside_address(std::string_view address) const {
  const auto origins = remote_origins();
  auto page = resolve_outside_address(address, origins.empty() ? std::string_view{} : origin_of(origins.front()));
  // The reason only: the address may carry a sign-in's code.
  if (!page) {
    log_line("refused an address from outside: " + page.error().message);
    return std::nullopt;
  }
  return std::move(*page);
}

// The program takes one argument, the address the system starts it with ("lumetra %u").
std::optional<std::string> AppCore::address_from_command_line() const {
  const auto arguments = backend_->command_line();
  if (arguments.empty()) return std::nullopt;
  if (arguments.size() > 1) log_line("took the first of " + std::to_string(arguments.size()) + " arguments");
  if (!judge_outside_address(arguments.front())) return std::nullopt;
  return arguments.front();
}

std::optional<WindowId> AppCore::app_window() const {
  const auto origins = remote_origins();
  if (origins.empty()) return std::nullopt;
  std::lock_guard lock(windows_mutex_);
  for (const auto& [id, record] : windows_) {
    if (record.start_url == origins.front()) return id;
  }
  return std::nullopt;
}

void AppCore::on_outside_address(std::string_view address) {
  if (quitting_) return;
  const auto page = judge_outside_address(address);
  if (!page) return;
  open_in_app_window(*page);
  // As any later start does: the program's windows on screen come to the front, main once it is shown.
  on_activation_requested();
}

// The window opens the page now, or, before its first load, instead of its start address; the hand-over
// goes on as it would have. A window that shows the offline page keeps it, returning to the page.
void AppCore::open_in_app_window(const std::string& page) {
  const auto window = app_window();
  if (!window) return log_line("an address from outside found no window of the study app to open it in");
  const bool held = std::find(held_loads_.begin(), held_loads_.end(), *window) != held_loads_.end();
  if (held) {
    std::lock_guard lock(windows_mutex_);
    if (auto record = windows_.find(*window); record != windows_.end()) record->second.first_load = page;
    return;
  }
  const std::string local = local_origin(backend_->platform(), use_https_of(*window));
  if (const auto reason = shown_recovery_reason(backend_->current_url(*window), local)) {
    return show_recovery_page(*window, *reason, page);
  }
  if (auto loaded = load_page(*window, page); !loaded) {
    log_line("opening an address from outside failed: " + loaded.error().message);
  }
}

}  // namespace shell::detail
