#include "startup.hpp"

#include <chrono>
#include <cstdio>
#include <string>

#include "shell/log.hpp"

namespace lumetra {
namespace {

constexpr std::string_view loading_window = "splashscreen";
constexpr std::string_view main_window = "main";

// Closes the loading window and shows the main window. Requests are only posted to the UI thread, so
// holding the record's lock here never waits on it. When something is missing or refused the rest still
// runs: the loading window is closed only if there is a main window to take its place, and a main window
// that exists is always asked to show.
void hand_over(const shell::AppHandle& app) {
  const auto loading = app.get_window(loading_window);
  const auto main = app.get_window(main_window);
  if (!main) {
    shell::log_line("hand-over: there is no main window; the loading window stays");
    return;
  }
  if (loading) {
    if (auto closed = loading->close(); !closed) {
      shell::log_line("hand-over: closing the loading window failed: " + closed.error().message);
    }
  }
  if (auto shown = main->show(); !shown) {
    shell::log_line("hand-over: showing the main window failed: " + shown.error().message);
  }
}

}  // namespace

shell::Result<void> set_complete(const shell::AppHandle& app, SharedSetupState& shared, std::string_view task) {
  std::lock_guard guard(shared.lock);
  SetupState& state = shared.state;
  bool* flag = nullptr;
  if (task == "frontend") {
    flag = &state.frontend_done;
  } else if (task == "backend") {
    flag = &state.backend_done;
  } else {
    return shell::fail("invalid task completed!");
  }
  // Only the report that completes the pair hands over; a late one finds it done and changes nothing.
  const bool was_complete = state.frontend_done && state.backend_done;
  *flag = true;
  if (!was_complete && state.frontend_done && state.backend_done) {
    // On the monotonic clock that every process of the machine shares, so that a probe outside can time
    // the hand-over from here to the moment it sees main on screen.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.6f", std::chrono::duration<double>(now).count());
    shell::log_line("start-up: both reports are in, the later (" + std::string(task) + ") at " + seconds + " s");
    hand_over(app);
  }
  return {};
}

shell::Task backend_startup(shell::AppHandle app) {
  co_await shell::sleep_for(backend_startup_delay);
  auto shared = app.state<SharedSetupState>();
  if (auto reported = set_complete(app, *shared, "backend"); !reported) {
    shell::log_line("backend start-up report failed: " + reported.error().message);
  }
}

shell::Result<void> on_startup(shell::AppHandle app) {
  app.spawn(backend_startup(app), "backend_startup");
  return {};
}

}  // namespace lumetra
