#include <optional>
#include <string>
#include <utility>

#include "core/app/app_core.hpp"
#include "shell/log.hpp"

// A page that ignores input is most often a page on a busy machine, and it holds what the person typed:
// it is never ended for that alone. Once it has ignored input for a while, the person is asked whether to
// wait or to reload, and only "reload" reloads; the question goes by itself when the page answers again.
// The same on every platform: the backends report and ask, the core decides.
namespace shell::detail {
namespace {

std::string label_or_id(const std::optional<std::pair<std::string, std::string>>& record, WindowId window) {
  return record ? record->first : std::to_string(window);
}

}  // namespace

void AppCore::on_page_responsive(WindowId window, bool responsive) {
  const auto record = find_record(window);
  const std::string label = label_or_id(record, window);
  const auto found = unresponsive_.find(window);
  if (responsive) {
    if (found == unresponsive_.end()) return;
    const bool asked = found->second.asked;
    unresponsive_.erase(found);
    log_line("window " + label + ": its page answers again");
    if (asked) backend_->withdraw_wait_or_reload(window);
    return;
  }
  // Reported again while it lasts: the first report starts the wait.
  if (found != unresponsive_.end() || !record) return;
  const unsigned round = ++unresponsive_rounds_;
  unresponsive_[window] = Unresponsive{round, false};
  log_line("window " + label + ": its page ignores input; waiting for it");
  wake_at(std::chrono::steady_clock::now() + unresponsive_patience_,
          [this, window, round] { ask_if_still_unresponsive(window, round); });
}

void AppCore::ask_if_still_unresponsive(WindowId window, unsigned round) {
  const auto found = unresponsive_.find(window);
  if (found == unresponsive_.end() || found->second.round != round || found->second.asked || quitting_) return;
  found->second.asked = true;
  log_line("window " + label_or_id(find_record(window), window) +
           ": its page still ignores input; asking whether to wait or reload");
  backend_->ask_wait_or_reload(window);
}

void AppCore::on_wait_or_reload_answer(WindowId window, bool reload) {
  const auto found = unresponsive_.find(window);
  // The page answered meanwhile: nothing is to be done, whatever the answer.
  if (found == unresponsive_.end() || !found->second.asked) return;
  if (!reload) {
    // Waiting on: asked again if the page still ignores input a whole wait later.
    const unsigned round = ++unresponsive_rounds_;
    found->second = Unresponsive{round, false};
    log_line("window " + label_or_id(find_record(window), window) + ": the person waits for its page");
    wake_at(std::chrono::steady_clock::now() + unresponsive_patience_,
            [this, window, round] { ask_if_still_unresponsive(window, round); });
    return;
  }
  unresponsive_.erase(found);
  log_line("window " + label_or_id(find_record(window), window) + ": the person chose to reload its unresponsive page");
  backend_->restart_page(window);
}

}  // namespace shell::detail
