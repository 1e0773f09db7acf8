#include "core/app/app_core.hpp"
#include "shell/log.hpp"

namespace shell::detail {

void AppCore::on_web_process_ended(WindowId window, WebProcessEnd) {
  const std::string url = backend_->current_url(window);
  if (url.empty()) return;
  if (auto loaded = backend_->load_url(window, url); !loaded) log_line("reload failed: " + loaded.error().message);
}

void AppCore::on_load_failed(WindowId, std::string_view, LoadFailure) {}

}  // namespace shell::detail
