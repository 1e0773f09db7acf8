#pragma once

#include <webkit2/webkit2.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/backend.hpp"
#include "gtk/quit_signals.hpp"
#include "gtk/script_reply.hpp"
#include "gtk/single_instance.hpp"

namespace shell::gtk {

struct NativeWindow;

// GTK 3 + WebKitGTK 4.1. Every member but post() runs on the UI thread.
class GtkBackend final : public detail::Backend {
 public:
  GtkBackend();
  ~GtkBackend() override;

  void run(detail::BackendHost& host, std::function<void()> on_ready) override;
  bool post(std::function<void()> task) override;
  Result<void> create_window(WindowId id, const detail::WindowSetup& setup) override;
  Result<void> close_window(WindowId id) override;
  Result<void> show_window(WindowId id) override;
  void page_painted(WindowId id) override;
  void paint_given_up(WindowId id) override;
  void quit() override;
  Result<void> load_url(WindowId id, const std::string& url) override;
  std::string current_url(WindowId id) const override;
  bool page_loading(WindowId id) const override;
  detail::InstanceClaim claim_instance(const std::string& identifier, const std::string& address) override;
  std::vector<std::string> command_line() const override;
  void raise_window(WindowId id) override;
  std::string user_data_root() const override;
  Platform platform() const override { return Platform::linux_gtk; }
  // Defined in wait_or_reload.cpp.
  void ask_wait_or_reload(WindowId id) override;
  void withdraw_wait_or_reload(WindowId id) override;
  void restart_page(WindowId id) override;
  // The person answered the question about `id`: false when it had been withdrawn.
  bool forget_question(WindowId id);

  detail::BackendHost& host() { return *host_; }
  ReplyQueue& replies() { return replies_; }
  // A new record in the window registry, for a window that the backend makes by itself (a pop-up).
  NativeWindow& add_window(WindowId id);
  Result<void> open_with_system(const std::string& url) override;
  // Called from a window's "destroy" handler.
  void forget_window(WindowId id);
  // The window, or null once it is gone: what timers and queued tasks look windows up with.
  NativeWindow* find(WindowId id);
  NativeWindow* find_by_view(WebKitWebView* view);
  // Runs `task` on the UI thread after `milliseconds`.
  void after(unsigned milliseconds, std::function<void()> task);
  // The view of `id` has drawn the frame its page reported painted.
  void frame_drawn(WindowId id);
  // A window has drawn its cover for the first time: the closes that waited for it go ahead.
  void cover_drawn();
  // Something large was freed (a window, a stage, a cover): its memory goes back to the system shortly,
  // once the engine has let go of its part too.
  void return_memory_soon();

 private:
  WebKitWebContext* context_for(const std::string& data_directory);
  bool frame_due_on_screen(WindowId except) const;
  NativeWindow* window_on_screen(WindowId except);
  void close_waiting();
  static gboolean run_posted(gpointer backend);

  detail::BackendHost* host_ = nullptr;
  SingleInstance instance_;
  ReplyQueue replies_;
  QuitSignals quit_signals_;
  std::map<std::string, WebKitWebContext*> contexts_;
  std::map<WindowId, std::unique_ptr<NativeWindow>> windows_;
  // The wait-or-reload questions open, by window.
  std::map<WindowId, GtkWidget*> questions_;
  // Closes carried out once a window on screen has drawn the frame its page reported painted.
  std::vector<WindowId> closes_waiting_;
  std::mutex post_mutex_;
  std::vector<std::function<void()>> posted_;
  guint posted_source_ = 0;
  bool accepting_ = false;
  bool in_loop_ = false;
  bool memory_return_due_ = false;
};

}  // namespace shell::gtk
