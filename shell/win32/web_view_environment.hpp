#pragma once

// The one browser environment that every web view of the program shares, and so one browser process and
// one data folder. It is created on the first request, with that window's data folder and browser
// arguments; requests made while it is being created wait for it and are answered in their order.

#include <expected>
#include <functional>
#include <string>
#include <vector>

#include "shell/error.hpp"
#include "win32/webview2/com_ptr.hpp"
#include "win32/webview2/environment.hpp"

namespace shell::win32 {

struct EnvironmentSettings {
  std::string data_directory;  // empty: the runtime's own default
  std::string browser_arguments;
};

// Why the environment cannot be had. A missing runtime is the one failure the person can mend, so it is
// told apart from the rest.
struct EnvironmentFailure {
  bool runtime_missing = false;
  std::string message;
};

using EnvironmentDelivery =
    std::function<void(std::expected<webview2::ComPtr<webview2::ICoreWebView2Environment>, Error>)>;

class WebViewEnvironment {
 public:
  // Fails at once when the runtime cannot be found or loaded, or refuses to start; `deliver` is then never
  // called. Otherwise `deliver` runs once on this (the UI) thread, possibly before request() returns if
  // the environment already exists.
  std::expected<void, EnvironmentFailure> request(const EnvironmentSettings& settings, EnvironmentDelivery deliver);

  // The browser process has exited: the environment is made again, with the first request's settings, and
  // delivered as request() does. Requests made meanwhile wait for the new one.
  std::expected<void, EnvironmentFailure> renew(EnvironmentDelivery deliver);

  // How a retry is run after the failed creation's handler has returned (the UI thread's task queue).
  // Without it a failed creation is not tried again.
  void retry_through(std::function<bool(std::function<void()>)> post) { post_ = std::move(post); }

 private:
  std::expected<void, EnvironmentFailure> start(const EnvironmentSettings& settings);
  void finish(HRESULT result, webview2::ICoreWebView2Environment* environment);
  void retry();
  void deliver_to_waiting();

  enum class State { idle, starting, ready, failed };
  State state_ = State::idle;
  EnvironmentSettings settings_;
  webview2::ComPtr<webview2::ICoreWebView2Environment> environment_;
  Error failure_;
  std::vector<EnvironmentDelivery> waiting_;
  std::function<bool(std::function<void()>)> post_;
  unsigned retries_ = 0;  // of the present creation
};

}  // namespace shell::win32
