#pragma once

#include <webkit2/webkit2.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "core/backend.hpp"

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
  void quit() override;
  std::string user_data_root() const override;
  Platform platform() const override { return Platform::linux_gtk; }

  detail::BackendHost& host() { return *host_; }
  // Called from a window's "destroy" handler.
  void forget_window(WindowId id);

 private:
  WebKitWebContext* context_for(const std::string& data_directory);

  detail::BackendHost* host_ = nullptr;
  std::map<std::string, WebKitWebContext*> contexts_;
  std::map<WindowId, std::unique_ptr<NativeWindow>> windows_;
  std::mutex post_mutex_;
  bool accepting_ = false;
  bool in_loop_ = false;
};

}  // namespace shell::gtk
