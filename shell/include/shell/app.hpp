#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "shell/app_config.hpp"
#include "shell/error.hpp"
#include "shell/json.hpp"
#include "shell/runtime.hpp"

namespace shell {

namespace detail {
class AppCore;
class PendingReply;
}  // namespace detail

using WindowId = std::uint32_t;

// A window looked up by label. Cheap to copy and safe to use from any thread: requests are posted to
// the UI thread, which owns the native window.
class Window {
 public:
  Window(std::shared_ptr<detail::AppCore> core, WindowId id, std::string label);

  const std::string& label() const { return label_; }

  // Asks the UI thread to close the window. Success means the request was accepted (the window
  // existed and the event loop was running); a failure while carrying it out is logged in one line.
  Result<void> close() const;
  // Asks the UI thread to show the window without giving it the keyboard focus. Same contract as close().
  Result<void> show() const;

 private:
  std::shared_ptr<detail::AppCore> core_;
  WindowId id_;
  std::string label_;
};

// The application as seen from commands and tasks. Cheap to copy; every member is thread-safe.
class AppHandle {
 public:
  explicit AppHandle(std::shared_ptr<detail::AppCore> core);

  // The window with this label, or nothing once it is closed or if there never was one.
  std::optional<Window> get_window(std::string_view label) const;

  // The shared value of type T put in with Builder::manage, or null.
  template <class T>
  std::shared_ptr<T> state() const {
    return std::static_pointer_cast<T>(find_state(std::type_index(typeid(T))));
  }

  // Starts a task on the worker pool without waiting for it. A task that throws ends alone; its
  // message goes to stderr in one line.
  void spawn(Task task, std::string name) const;

  const Context& context() const;

 private:
  std::shared_ptr<void> find_state(std::type_index type) const;
  std::shared_ptr<detail::AppCore> core_;
};

using Bytes = std::vector<std::uint8_t>;
// A command's arguments: a JSON object, or raw bytes.
using Payload = std::variant<Json, Bytes>;

// Answers one page call. Thread-safe; the first answer wins and later ones are ignored.
class Resolver {
 public:
  explicit Resolver(std::shared_ptr<detail::PendingReply> pending);
  void resolve(Json value) const;
  void reject(std::string message) const;

 private:
  std::shared_ptr<detail::PendingReply> pending_;
};

// One call from a page to a command of the application.
struct Invoke {
  std::string command;
  Payload payload;
  std::string window_label;
  AppHandle app;
  Resolver resolver;
};

// Takes the string under `key` from the call's JSON object. The error is the text the page sees:
// "invalid args `key` for command `cmd`: " followed by the reason.
Result<std::string> string_argument(const Invoke& call, std::string_view key);

// Returns true when it takes the call (the answer then follows through the resolver), false when the
// name is none of the application's commands.
using CommandHandler = std::function<bool(Invoke&)>;
using StartupHook = std::function<Result<void>(AppHandle)>;

class App;

class Builder {
 public:
  // Puts one shared value of type T, constructed from args, into the application state. A second
  // value of the same type is refused.
  template <class T, class... Args>
  Result<void> manage(Args&&... args) {
    return put_state(std::type_index(typeid(T)), std::make_shared<T>(std::forward<Args>(args)...));
  }

  Builder& on_command(CommandHandler handler);
  Builder& on_startup(StartupHook hook);

  // Builds the application on this platform's backend.
  Result<App> build(Context context) &&;

 private:
  friend class detail::AppCore;
  Result<void> put_state(std::type_index type, std::shared_ptr<void> value);

  std::unordered_map<std::type_index, std::shared_ptr<void>> state_;
  CommandHandler handler_;
  StartupHook startup_;
};

class App {
 public:
  explicit App(std::shared_ptr<detail::AppCore> core);

  AppHandle handle() const;

  // Runs the event loop on the calling thread, which becomes the UI thread, and ends the process when
  // the loop ends: the loop ends when the person closes a window while no other window is on screen,
  // or when the last window is gone.
  [[noreturn]] void run();

 private:
  std::shared_ptr<detail::AppCore> core_;
};

}  // namespace shell
