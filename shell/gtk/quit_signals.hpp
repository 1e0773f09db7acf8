#pragma once

#include <functional>
#include <vector>

namespace shell::gtk {

// SIGTERM (what a session manager sends at log-out), SIGINT and SIGHUP, heard on the GLib main loop. The
// signal handler itself only wakes the loop (GLib's own), so that `on_quit` runs there like any other event.
class QuitSignals {
 public:
  QuitSignals() = default;
  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;
  ~QuitSignals();

  // UI thread, before the loop runs. `on_quit` runs on the loop for each of these signals.
  void watch(std::function<void()> on_quit);

 private:
  std::function<void()> on_quit_;
  std::vector<unsigned> sources_;
};

}  // namespace shell::gtk
