#pragma once

// The application assembled as run_application does, on the headless backend, with helpers that play a
// page calling through the bridge.

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "commands.hpp"
#include "setup_state.hpp"
#include "shell/config_parser.hpp"
#include "testing/headless_backend.hpp"

namespace lumetra::test {

inline shell::Context two_window_context() {
  shell::Context context;
  auto main = shell::parse_window_config(R"({"label":"main","url":"https://study.example/","visible":false})");
  auto loading = shell::parse_window_config(R"({"label":"splashscreen","url":"index.html"})");
  context.config.identity = {"Lumetra", "1.0.0", "com.lumetra.client"};
  context.config.windows = std::vector<shell::WindowConfig>{*main, *loading};
  return context;
}

// Waits for "painted" signals that no test outlasts, so that a close waits for a signal the test sends, and
// main's page loads only when a signal or a show lets it.
inline shell::detail::PaintWaits waits_for_signals() {
  shell::detail::PaintWaits waits{std::chrono::hours(1), std::chrono::hours(1)};
  waits.held_load = std::chrono::hours(1);
  return waits;
}

class HeadlessApp {
 public:
  // `prepare` sees the backend before the loop starts (a command line, another start that runs).
  explicit HeadlessApp(shell::Context context = two_window_context(),
                       shell::detail::PaintWaits paint_waits = waits_for_signals(),
                       std::function<void(shell::testing::HeadlessBackend&)> prepare = {}) {
    shell::Builder builder;
    (void)builder.manage<SharedSetupState>();
    builder.on_command(dispatch_command);
    run_ = std::make_unique<shell::testing::HeadlessRun>(std::move(builder), std::move(context), std::move(prepare),
                                                         paint_waits);
  }

  shell::AppHandle handle() const { return run_->handle(); }
  shell::testing::HeadlessBackend& backend() { return run_->backend(); }
  shell::testing::HeadlessRun& run() { return *run_; }
  SharedSetupState& state() { return *handle().state<SharedSetupState>(); }

  // Sends a raw bridge message from `window`; the answer's envelope, or nothing within a generous wait.
  std::optional<std::string> send(const std::string& window, const std::string& message_json,
                                  const std::string& document_url = "lumetra://localhost/index.html") {
    auto answer = std::make_shared<std::promise<std::string>>();
    auto answered = answer->get_future();
    backend().deliver_message(*backend().window_id(window), document_url, message_json,
                              [answer](std::string envelope) { answer->set_value(std::move(envelope)); });
    if (answered.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return std::nullopt;
    return answered.get();
  }

  // Delivers a bridge message that expects no answer and waits until the UI thread has handled it;
  // true if it was answered all the same.
  bool deliver(const std::string& window, const std::string& message_json, const std::string& document_url) {
    auto answered = std::make_shared<std::atomic<bool>>(false);
    backend().deliver_message(*backend().window_id(window), document_url, message_json,
                              [answered](std::string) { *answered = true; });
    run_->drain();
    return *answered;
  }

  // The "painted" signal as the bridge script sends it from the window's own page.
  void paint(const std::string& window) {
    const auto url = backend().window(window)->start_url;
    (void)deliver(window, shell::Json{{"key", run_->bridge_key()}, {"signal", "painted"}}.dump(), url);
  }

  // A call as the bridge script makes it, with this launch's key.
  std::optional<std::string> call(const std::string& window, const std::string& command, const shell::Json& payload) {
    shell::Json message{{"key", run_->bridge_key()}, {"cmd", command}, {"payload", payload}};
    return send(window, message.dump());
  }

 private:
  std::unique_ptr<shell::testing::HeadlessRun> run_;
};

inline std::string ok(const shell::Json& value) { return shell::Json{{"ok", value}}.dump(); }
inline std::string err(const std::string& text) { return shell::Json{{"err", text}}.dump(); }

}  // namespace lumetra::test
