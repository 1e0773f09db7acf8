#pragma once

#include <windows.h>

#include <chrono>
#include <deque>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/backend.hpp"
#include "win32/single_instance.hpp"
#include "win32/web_view.hpp"
#include "win32/web_view_environment.hpp"

namespace shell::win32 {

struct NativeWindow;
struct WaitOrReloadQuestion;

// Win32 + WebView2. Every member but post() runs on the UI thread, the thread that calls run().
class Win32Backend final : public detail::Backend {
 public:
  Win32Backend();
  ~Win32Backend() override;

  void run(detail::BackendHost& host, std::function<void()> on_ready) override;
  bool post(std::function<void()> task) override;
  Result<void> create_window(WindowId id, const detail::WindowSetup& setup) override;
  Result<void> close_window(WindowId id) override;
  Result<void> show_window(WindowId id) override;
  void quit() override;
  // Defined in win32_backend_recovery.cpp.
  Result<void> load_url(WindowId id, const std::string& url) override;
  std::string current_url(WindowId id) const override;
  bool page_loading(WindowId id) const override;
  detail::InstanceClaim claim_instance(const std::string& identifier, const std::string& address) override;
  std::vector<std::string> command_line() const override;
  void raise_window(WindowId id) override;
  Result<void> open_with_system(const std::string& url) override;
  // Defined in win32_backend_recovery.cpp.
  void ask_wait_or_reload(WindowId id) override;
  void withdraw_wait_or_reload(WindowId id) override;
  void restart_page(WindowId id) override;
  // Called by the task window: the question ask_wait_or_reload() posted.
  void put_wait_or_reload(WindowId id);
  std::string user_data_root() const override;
  Platform platform() const override { return Platform::windows; }

  detail::BackendHost& host() { return *host_; }
  const SingleInstance& instance() const { return instance_; }
  // Called from a window's last message (WM_NCDESTROY).
  void forget_window(WindowId id);
  // Called by the task window when tasks are waiting.
  void run_posted_tasks();
  // Called by the task window's timer `picture_timer` while a close waits for a window's picture.
  void check_pictures();
  static constexpr UINT_PTR picture_timer = 1;

 private:
  Result<void> attach_web_view(NativeWindow& window, const detail::WindowSetup& setup);
  void report_web_view_failure(WindowId id, const Error& error);
  // Destroys the window once no handler of the runtime's runs.
  void destroy_window(WindowId id);
  // Defined in handover_picture.cpp. A window the shell shows is awaited until what the system shows of it
  // holds its page; a close of another window meanwhile waits, for at most a while, since it would uncover
  // that window blank.
  void await_picture(WindowId id);
  bool hold_close_for_picture(WindowId closing);
  void release_held_closes();
  // The window shows more than its view's blank background, or is gone.
  bool picture_arrived(WindowId id) const;
  // Defined in popup_window.cpp: the window of a pop-up that the core granted a page of `opener`.
  void open_popup(WindowId opener, PopupRequest request);
  // The highest of the program's visible windows other than `except`, or null.
  HWND topmost_visible_window(WindowId except) const;
  // Defined in win32_backend_recovery.cpp: a failed process of a window's web view, handled outside the
  // runtime's event; `controller` tells an out-of-date report.
  void recover_web_view(WindowId id, detail::WebProcessEnd why, unsigned controller);
  // The browser process has gone: a new environment, and a new controller in every window.
  void renew_environment();
  // The window's view could not be made, in a way a new try may mend: a new environment, then a new view.
  void retry_web_view(WindowId id);

  detail::BackendHost* host_ = nullptr;
  SingleInstance instance_;
  // A message-only window whose procedure runs the posted tasks on the UI thread.
  HWND task_window_ = nullptr;
  std::map<WindowId, std::unique_ptr<NativeWindow>> windows_;
  WebViewEnvironment environment_;
  bool web_view_failed_ = false;
  std::vector<WindowId> pictures_awaited_;
  std::vector<WindowId> closes_held_;
  std::chrono::steady_clock::time_point closes_held_since_;

  // The wait-or-reload questions open, by window.
  std::map<WindowId, std::shared_ptr<WaitOrReloadQuestion>> questions_;

  std::mutex post_mutex_;
  std::deque<std::function<void()>> tasks_;
  bool accepting_ = false;
  bool running_tasks_ = false;  // UI thread only
};

}  // namespace shell::win32
