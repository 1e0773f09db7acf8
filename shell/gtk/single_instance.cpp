/*
 * Decides by a file lock whether this start of the program is the first under its identifier, and
 * lets a later start hand its request to the first. claim() tries the lock: the holder binds a
 * Unix socket beside it, while another start connects there, sends one line and waits for a short
 * answer. After claim(), listen() puts the socket on the GLib main loop, where connections are
 * accepted, read piece by piece and dropped after one request or a time limit. The lock alone
 * settles who is first, so it is held until the object ends.
 */
#include "gtk/single_instance.hpp"

#include <fcntl.h>
#include <glib-unix.h>
#include <glib.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <string_view>
#include <thread>

#include "core/policy/outside_address.hpp"
#include "shell/log.hpp"

namespace shell::gtk {

namespace {

// A later start's one request: "activate\n", or "open <address>\n" for an address from outside, whose length
// the program bounds. Anything else ends the connection without a word.
constexpr std::string_view activate_request = "activate\n";
constexpr std::string_view open_request = "open ";
// The 5 bytes of "open ", the longest address and the closing newline.
constexpr std::size_t longest_request = open_request.size() + outside_address_limit + 1;
constexpr std::string_view reply = "ok\n";
// How long a later start keeps trying to reach the first one (which may be between taking the lock and
// listening, or ending), and how long either side waits for the other's few bytes.
constexpr auto reach_limit = std::chrono::seconds(5);
constexpr auto retry_interval = std::chrono::milliseconds(100);
constexpr int exchange_limit_ms = 2000;
// Requests being read at one time; more are refused until these are done.
constexpr std::size_t most_connections = 4;

std::string system_text() { return g_strerror(errno); }

// The folder must be the user's own and closed to everyone else: the lock and the socket in it decide which
// start may use the browser data.
Result<int> open_private_folder(const std::string& path) {
  // A folder left by an earlier start is fine here: the checks below judge it the same way as a
  // new one.
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return fail("cannot make " + path + ": " + system_text());
  // O_NOFOLLOW refuses a symbolic link in the folder's place. The checks use this descriptor, and
  // claim() opens the lock through it, so both concern the same folder even if the path changes
  // meanwhile.
  const int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return fail("cannot open " + path + ": " + system_text());
  struct stat status {};
  // No permission bit for group or others may be set: 0700 & 077 is 0 and passes, 0750 & 077 is
  // 050 and fails.
  if (fstat(folder, &status) != 0 || status.st_uid != geteuid() || (status.st_mode & 077) != 0) {
    close(folder);
    return fail(path + " is not a folder of this user's alone");
  }
  return folder;
}

bool fill_address(sockaddr_un& address, const std::string& path) {
  address = {};
  address.sun_family = AF_UNIX;
  // The path needs room for its terminating zero: with Linux's 108-byte sun_path, 107 characters
  // fit and 108 do not.
  if (path.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// The kernel supplies the peer's user id, so it does not depend on anything the peer sends. Both
// sides ask: the later start before sending, the first one on accepting.
bool same_user(int fd) {
  ucred peer{};
  socklen_t size = sizeof(peer);
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
}

std::string request_for(const std::string& outside_address) {
  return outside_address.empty() ? std::string(activate_request) : std::string(open_request) + outside_address + "\n";
}

// A later start's side: whether the first start took the request.
bool ask_first_start(const std::string& socket_path, const std::string& request) {
  sockaddr_un address{};
  if (!fill_address(address, socket_path)) return false;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool answered = false;
  // MSG_NOSIGNAL turns a connection closed by the other side into an error instead of a SIGPIPE
  // that would end the process. A partial send counts as no answer.
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 && same_user(fd) &&
      send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
    pollfd wait{fd, POLLIN, 0};
    char buffer[8];
    if (poll(&wait, 1, exchange_limit_ms) == 1) {
      // The buffer is larger than the 3-byte reply, so a longer answer is seen to differ. A
      // connection closed without a word gives 0, and claim() tries again.
      const ssize_t size = recv(fd, buffer, sizeof(buffer), 0);
      answered = size > 0 && std::string_view(buffer, static_cast<std::size_t>(size)) == reply;
    }
  }
  close(fd);
  return answered;
}

}  // namespace

// The socket's file is removed while the lock is still held. The other way round, a new start
// could take the lock and bind its own socket, which this one would then delete.
SingleInstance::~SingleInstance() {
  stop_listening();
  if (lock_fd_ >= 0) close(lock_fd_);
}

detail::InstanceClaim SingleInstance::claim(const std::string& identifier, const std::string& outside_address) {
  if (outside_address.size() > outside_address_limit) {
    log_line("not handing over an address longer than " + std::to_string(outside_address_limit) + " bytes");
    // The running program is still asked to activate, only without the address; the empty string
    // passes the length check, so this recurses once.
    return claim(identifier, std::string{});
  }
  // The identifier becomes a single folder name below the runtime directory, so a slash, "." and
  // ".." must not get through.
  if (identifier.empty() || identifier.front() == '.' || identifier.find('/') != std::string::npos) {
    log_line("not guarding against a second start: the identifier is no folder name");
    return detail::InstanceClaim::unguarded;
  }
  const std::string base = g_get_user_runtime_dir();
  g_mkdir_with_parents(base.c_str(), 0700);
  const std::string folder = base + "/" + identifier;
  auto opened = open_private_folder(folder);
  if (!opened) {
    log_line("not guarding against a second start: " + opened.error().message);
    return detail::InstanceClaim::unguarded;
  }
  // The descriptor stays open in the member because the lock lasts only as long as it does;
  // closing the folder does not affect it.
  lock_fd_ = openat(*opened, "instance.lock", O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  close(*opened);
  if (lock_fd_ < 0) {
    log_line("not guarding against a second start: cannot open its lock in " + folder + ": " + system_text());
    return detail::InstanceClaim::unguarded;
  }
  socket_path_ = folder + "/instance.sock";
  const auto deadline = std::chrono::steady_clock::now() + reach_limit;
  while (true) {
    // Trying the lock anew each round lets this start become the first if the former one ends
    // meanwhile.
    if (flock(lock_fd_, LOCK_EX | LOCK_NB) == 0) break;
    if (errno != EWOULDBLOCK && errno != EINTR) {
      log_line("not guarding against a second start: cannot take its lock in " + folder + ": " + system_text());
      return detail::InstanceClaim::unguarded;
    }
    if (ask_first_start(socket_path_, request_for(outside_address))) return detail::InstanceClaim::raised_running;
    // Checked only after an attempt, so there is at least one, and the last may run past the
    // limit: begun at 4.9 s, it can still wait 2 s for its answer.
    if (std::chrono::steady_clock::now() >= deadline) {
      log_line("the program is running already but did not answer; this start ends");
      return detail::InstanceClaim::running_silent;
    }
    std::this_thread::sleep_for(retry_interval);
  }

  // The lock is ours, so a socket left in the folder is a former start's.
  unlink(socket_path_.c_str());
  sockaddr_un address{};
  const bool fits = fill_address(address, socket_path_);
  // Non-blocking, so that the accept loop in accept_requests() ends when no connection is left.
  listen_fd_ = fits ? socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0) : -1;
  if (listen_fd_ < 0 || bind(listen_fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(listen_fd_, static_cast<int>(most_connections)) != 0) {
    // The error text is read before close(), which could change errno. Without a socket this start
    // still holds the lock and counts as the first; listen() then does nothing.
    log_line("later starts cannot reach this one: " + (fits ? system_text() : socket_path_ + " is too long"));
    if (listen_fd_ >= 0) close(listen_fd_);
    listen_fd_ = -1;
  }
  return detail::InstanceClaim::first;
}

// Call after claim(). Starts that connected in between wait in the socket's backlog and are served
// once the loop runs.
void SingleInstance::listen(std::function<void()> on_activate, std::function<void(std::string)> on_address) {
  if (listen_fd_ < 0) return;
  on_activate_ = std::move(on_activate);
  on_address_ = std::move(on_address);
  listen_source_ = g_unix_fd_add(listen_fd_, G_IO_IN, &SingleInstance::on_listener_ready, this);
}

void SingleInstance::stop_listening() {
  while (!connections_.empty()) drop(connections_.begin()->first);
  if (listen_source_) g_source_remove(listen_source_);
  listen_source_ = 0;
  // A start that never bound the socket stops here: socket_path_ may then name the running
  // program's socket, which must not be unlinked.
  if (listen_fd_ < 0) return;
  close(listen_fd_);
  listen_fd_ = -1;
  unlink(socket_path_.c_str());
}

void SingleInstance::accept_requests() {
  while (true) {
    const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    // A refused start sees its connection close without an answer and retries until its own
    // deadline.
    if (connections_.size() >= most_connections || !same_user(fd)) {
      close(fd);
      continue;
    }
    // The GLib sources keep a plain pointer to the connection, so it lives on the heap at a fixed
    // address until drop() has removed them.
    auto connection = std::make_unique<Connection>();
    connection->owner = this;
    connection->fd = fd;
    connection->read_source = g_unix_fd_add(fd, G_IO_IN, &SingleInstance::on_request_readable, connection.get());
    // Counted from acceptance and not renewed by arriving bytes, so a slow sender cannot hold one
    // of the few places for long.
    connection->limit_source =
        g_timeout_add(exchange_limit_ms, &SingleInstance::on_request_too_slow, connection.get());
    connections_.emplace(fd, std::move(connection));
  }
}

// Both sources go before the descriptor is closed and the connection freed, since they refer to
// them.
void SingleInstance::drop(int fd) {
  const auto found = connections_.find(fd);
  if (found == connections_.end()) return;
  Connection& connection = *found->second;
  if (connection.read_source) g_source_remove(connection.read_source);
  if (connection.limit_source) g_source_remove(connection.limit_source);
  close(fd);
  connections_.erase(found);
}

// Reads what has come; anything but one whole request ends the connection without a word.
bool SingleInstance::answer(Connection& connection) {
  char buffer[512];
  const ssize_t size = read(connection.fd, buffer, sizeof(buffer));
  if (size < 0 && (errno == EAGAIN || errno == EINTR)) return true;
  if (size <= 0) return false;
  // A request may arrive in pieces; true asks to be called again for the rest, false ends the
  // connection.
  connection.received.append(buffer, static_cast<std::size_t>(size));
  const std::string_view received = connection.received;
  const auto end = received.find('\n');
  if (end == std::string_view::npos) {
    // Without a newline yet, "act" and "op" may still grow into a request, and so may "open x"
    // below the length limit; "xyz" cannot.
    const bool may_be_request = activate_request.starts_with(received) || open_request.starts_with(received) ||
                                (received.starts_with(open_request) && received.size() < longest_request);
    return may_be_request;
  }
  // One request per connection, and nothing after it.
  if (end + 1 != received.size()) return false;
  // The reply goes out before the callback runs, so the later start does not wait for whatever the
  // callback does.
  if (received == activate_request) {
    (void)send(connection.fd, reply.data(), reply.size(), MSG_NOSIGNAL);
    if (on_activate_) on_activate_();
  } else if (received.starts_with(open_request)) {
    (void)send(connection.fd, reply.data(), reply.size(), MSG_NOSIGNAL);
    // For "open a:b\n" the newline is at 8, so 3 characters from position 5 are passed on: "a:b".
    if (on_address_) on_address_(std::string(received.substr(open_request.size(), end - open_request.size())));
  }
  return false;
}

gboolean SingleInstance::on_listener_ready(gint, GIOCondition, gpointer self) noexcept {
  static_cast<SingleInstance*>(self)->accept_requests();
  return G_SOURCE_CONTINUE;
}

// The source that returns G_SOURCE_REMOVE is forgotten first, so that drop() leaves it to GLib.
gboolean SingleInstance::on_request_readable(gint, GIOCondition, gpointer data) noexcept {
  auto& connection = *static_cast<Connection*>(data);
  SingleInstance& owner = *connection.owner;
  bool keep = false;
  // An exception must not pass into GLib's C code; keep stays false then, and the connection is
  // dropped.
  try {
    keep = owner.answer(connection);
  } catch (const std::exception& error) {
    log_line(std::string("a request from a later start failed: ") + error.what());
  }
  if (keep) return G_SOURCE_CONTINUE;
  connection.read_source = 0;
  owner.drop(connection.fd);
  return G_SOURCE_REMOVE;
}

gboolean SingleInstance::on_request_too_slow(gpointer data) noexcept {
  auto& connection = *static_cast<Connection*>(data);
  connection.limit_source = 0;
  connection.owner->drop(connection.fd);
  return G_SOURCE_REMOVE;
}

}  // namespace shell::gtk
