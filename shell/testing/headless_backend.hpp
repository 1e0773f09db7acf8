#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/backend.hpp"
#include "shell/app.hpp"

namespace shell::testing {

// A backend without a screen, for tests: windows are records, the event loop is a task queue on the thread
// that calls run(), and every window request is written to a journal that tests read.
class HeadlessBackend final : public detail::Backend {
 public:
  struct WindowState {
    std::string label;
    std::string start_url;
    bool visible = false;
    bool open = true;
  };

  void run(detail::BackendHost& host, std::function<void()> on_ready) override;
  bool post(std::function<void()> task) override;
  Result<void> create_window(WindowId id, const detail::WindowSetup& setup) override;
  Result<void> close_window(WindowId id) override;
  Result<void> show_window(WindowId id) override;
  void quit() override;
  std::string user_data_root() const override { return "/headless/data"; }
  Platform platform() const override { return Platform::linux_gtk; }

  // Thread-safe views for tests.
  std::vector<std::string> journal() const;
  std::optional<WindowState> window(const std::string& label) const;
  std::optional<WindowId> window_id(const std::string& label) const;
  // Makes the next create_window fail with this text.
  void fail_next_window(std::string error);

  // Delivers a bridge message as the engine would, on the UI thread; `on_answer` gets the envelope, or is
  // never called when the message is dropped.
  void deliver_message(WindowId window, std::string document_url, std::string message_json,
                       std::function<void(std::string)> on_answer);
  // The person closes a window with its close button.
  void person_closes(WindowId window);

 private:
  detail::BackendHost* host_ = nullptr;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool running_ = false;
  bool quit_ = false;
  std::map<WindowId, WindowState> windows_;
  std::vector<std::string> journal_;
  std::optional<std::string> next_failure_;
};

// Builds an application on a headless backend, which it hands back for inspection.
Result<App> build_headless(Builder&& builder, Context context, HeadlessBackend*& backend);

}  // namespace shell::testing
