#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/app/paint_watch.hpp"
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
    std::string current_url;
    bool visible = false;
    bool open = true;
    bool loading = false;
    bool accelerated_drawing = true;
  };

  void run(detail::BackendHost& host, std::function<void()> on_ready) override;
  bool post(std::function<void()> task) override;
  Result<void> create_window(WindowId id, const detail::WindowSetup& setup) override;
  Result<void> close_window(WindowId id) override;
  Result<void> show_window(WindowId id) override;
  // Journals "painted <label>", as a backend that holds windows back would act on it.
  void page_painted(WindowId id) override;
  // Journals "raise <label>".
  void raise_window(WindowId id) override;
  void quit() override;
  // Journals "load <label> <url>"; the window's current address becomes `url`.
  Result<void> load_url(WindowId id, const std::string& url) override;
  std::string current_url(WindowId id) const override;
  // What set_loading() last said for the window (not loading until then).
  bool page_loading(WindowId id) const override;
  // Journals "system <url>".
  Result<void> open_with_system(const std::string& url) override;
  std::string user_data_root() const override { return "/headless/data"; }
  // What set_command_line() gave.
  std::vector<std::string> command_line() const override { return command_line_; }
  // Journals "claim <address>" when a start hands an address over; a first start unless a test said otherwise.
  detail::InstanceClaim claim_instance(const std::string& identifier, const std::string& address) override;
  Platform platform() const override { return Platform::linux_gtk; }

  // Thread-safe views for tests.
  std::vector<std::string> journal() const;
  std::optional<WindowState> window(const std::string& label) const;
  std::optional<WindowId> window_id(const std::string& label) const;
  // Ready once the loop has run its start-up task (windows created, start-up hook called).
  std::shared_future<void> started() const { return started_; }
  // Makes the next create_window fail with this text.
  void fail_next_window(std::string error);

  // Delivers a bridge message as the engine would, on the UI thread; `on_answer` gets the envelope, or is
  // never called when the message is dropped.
  void deliver_message(WindowId window, std::string document_url, std::string message_json,
                       std::function<void(std::string)> on_answer);
  // The window's page is (still) loading, or has loaded.
  void set_loading(const std::string& label, bool loading);
  // The window's page went to `url` by itself (a link, a redirect to a sign-in page elsewhere).
  void page_moves_to(const std::string& label, const std::string& url);
  // The person closes a window with its close button.
  void person_closes(WindowId window);
  // The engine reports, on the UI thread, that a window's web process ended / a top-level load failed.
  void web_process_ends(WindowId window, detail::WebProcessEnd why);
  // The engine says the page ignores input (false) or answers again (true); the person answers the
  // question ask_wait_or_reload() put.
  void page_responsive(WindowId window, bool responsive);
  void person_answers(WindowId window, bool reload);
  void ask_wait_or_reload(WindowId id) override;
  void withdraw_wait_or_reload(WindowId id) override;
  void restart_page(WindowId id) override;
  void load_fails(WindowId window, std::string url, detail::LoadFailure why);
  // The window went on screen with what its page drew while hidden, as a backend that sees it would report.
  void shows_with_page(WindowId window);
  // A page of `opener` asks for a new window, as the engine would report it; a pop-up that the core allows
  // becomes an open, visible window labelled "popup <id>", and "popup <id>" is journalled.
  detail::NewWindowAnswer page_opens_window(WindowId opener, std::string from_document_url, std::string target_url,
                                            bool user_initiated, bool link);
  // Runs `task` on the UI thread, as engine events are, and waits for it.
  void on_ui_thread(std::function<void(detail::BackendHost&)> task);
  // The system asks the program to end (a signal, the end of the session).
  void system_asks_to_quit();
  // A later start of the program asks this one to come to the front.
  void later_start_asks_to_activate();
  // A later start of the program hands this one an address from outside.
  void later_start_hands_address(std::string address);
  // Before the run: the arguments the program is started with, and whether another start already runs.
  void set_command_line(std::vector<std::string> arguments) { command_line_ = std::move(arguments); }
  void set_claim(detail::InstanceClaim claim) { claim_ = claim; }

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
  std::vector<std::string> command_line_;
  detail::InstanceClaim claim_ = detail::InstanceClaim::first;
  std::promise<void> start_;
  std::shared_future<void> started_ = start_.get_future().share();
};

// An application running on a headless backend, its event loop on a thread of its own.
class HeadlessRun {
 public:
  // `prepare` sees the backend before the loop starts, e.g. to make a window fail. `paint_waits` bounds
  // the waits for "painted" signals.
  HeadlessRun(Builder&& builder, Context context, std::function<void(HeadlessBackend&)> prepare = {},
              detail::PaintWaits paint_waits = {});
  ~HeadlessRun();
  HeadlessRun(const HeadlessRun&) = delete;
  HeadlessRun& operator=(const HeadlessRun&) = delete;

  AppHandle handle() const;
  HeadlessBackend& backend() { return *backend_; }
  const std::string& bridge_key() const;
  // Waits until every task posted to the UI thread so far has run.
  void drain();
  void set_unresponsive_patience(std::chrono::steady_clock::duration patience);
  // Waits for the event loop to end by itself and returns the exit status it chose.
  int wait_for_exit();

 private:
  HeadlessBackend* backend_;
  std::shared_ptr<detail::AppCore> core_;
  std::thread loop_;
  int status_ = -1;
};

}  // namespace shell::testing
