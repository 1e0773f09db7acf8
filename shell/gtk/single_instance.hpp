#pragma once

#include <glib.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/backend.hpp"

namespace shell::gtk {

// One running start of the program per user. The first start holds a lock file in a folder of the user's
// own under the runtime folder ($XDG_RUNTIME_DIR/<identifier>, mode 0700) and listens on a UNIX socket
// beside it; a later start finds the lock taken, sends its one request there ("activate", or "open" with an
// address from outside) and ends. Only a peer of the same user that sends one whole request makes anything
// happen; what an address opens is the core's to judge.
class SingleInstance {
 public:
  SingleInstance() = default;
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;
  ~SingleInstance();

  // A later start hands `outside_address` over when it is not empty, else asks to activate.
  detail::InstanceClaim claim(const std::string& identifier, const std::string& outside_address);

  // UI thread, after a `first` claim: `on_activate` or `on_address` runs on the GLib main loop for each request.
  void listen(std::function<void()> on_activate, std::function<void(std::string)> on_address);
  // Later starts no longer reach this one; the lock stays until the process ends, so that none of them
  // starts an engine on the data this one's engine may still be writing.
  void stop_listening();

 private:
  // One later start's request being read.
  struct Connection {
    SingleInstance* owner = nullptr;
    int fd = -1;
    unsigned read_source = 0;
    unsigned limit_source = 0;
    std::string received;
  };
  // GLib callbacks: nothing may throw across them.
  static gboolean on_listener_ready(gint fd, GIOCondition condition, gpointer self) noexcept;
  static gboolean on_request_readable(gint fd, GIOCondition condition, gpointer connection) noexcept;
  static gboolean on_request_too_slow(gpointer connection) noexcept;

  void accept_requests();
  void drop(int fd);
  // Whether the connection stays open for more bytes.
  bool answer(Connection& connection);

  int lock_fd_ = -1;
  int listen_fd_ = -1;
  std::string socket_path_;
  unsigned listen_source_ = 0;
  std::function<void()> on_activate_;
  std::function<void(std::string)> on_address_;
  std::map<int, std::unique_ptr<Connection>> connections_;
};

}  // namespace shell::gtk
