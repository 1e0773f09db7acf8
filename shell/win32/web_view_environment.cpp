/*
 * Creates one WebView2 environment and hands it to whoever asks, steered by a state that goes from
 * idle to starting and then to ready or failed. request() begins the creation through start() and
 * queues the delivery; the runtime later calls finish(), which keeps the environment, posts a
 * retry or records the failure. A retry runs start() again while the state stays starting, so the
 * queue survives it. Once the outcome is settled, deliver_to_waiting() empties the queue in order.
 */
#include "win32/web_view_environment.hpp"

#include "shell/log.hpp"
#include "win32/browser_options.hpp"
#include "win32/creation_failures.hpp"
#include "win32/runtime_loader.hpp"
#include "win32/system_error.hpp"
#include "win32/webview2/callback.hpp"
#include "win32/webview2/runtime_library.hpp"
#include "win32/wide_text.hpp"

namespace shell::win32 {

using namespace webview2;

std::expected<void, EnvironmentFailure> WebViewEnvironment::request(const EnvironmentSettings& settings,
                                                                    EnvironmentDelivery deliver) {
  switch (state_) {
    case State::idle:
      // The delivery is queued only after start() succeeds, so a caller that gets an error here is
      // not called back as well. When no runtime is found or loaded the state stays idle, and the
      // next request looks again.
      if (auto started = start(settings); !started) return started;
      waiting_.push_back(std::move(deliver));
      return {};
    case State::starting:
      waiting_.push_back(std::move(deliver));
      return {};
    case State::ready:
      deliver(environment_);
      return {};
    // A failed creation is remembered: later requests get the same message without a new try,
    // until renew() goes back to idle.
    case State::failed:
      break;
  }
  return std::unexpected(EnvironmentFailure{false, failure_.message});
}

std::expected<void, EnvironmentFailure> WebViewEnvironment::renew(EnvironmentDelivery deliver) {
  if (state_ == State::starting) {
    waiting_.push_back(std::move(deliver));
    return {};
  }
  // With the state idle and the count at zero, request() runs a full new creation with its own
  // allowance of retries.
  environment_.reset();
  state_ = State::idle;
  retries_ = 0;
  return request(settings_, std::move(deliver));
}

std::expected<void, EnvironmentFailure> WebViewEnvironment::start(const EnvironmentSettings& settings) {
  settings_ = settings;
  const auto candidates = read_runtime_candidates();
  const auto runtime = select_runtime(candidates, runtime_overrides(), file_exists);
  if (!runtime) {
    return std::unexpected(EnvironmentFailure{runtime.error() == LoaderError::runtime_not_found,
                                              std::string(describe(runtime.error()))});
  }
  const auto entry = load_runtime_entry(runtime->library_path);
  if (!entry) return std::unexpected(EnvironmentFailure{false, std::string(describe(entry.error()))});

  const auto options = make_browser_options(to_wide(settings.browser_arguments));
  const std::wstring folder = to_wide(settings.data_directory);
  auto completed = make_callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
      [this](HRESULT result, ICoreWebView2Environment* environment) {
        finish(result, environment);
        return S_OK;
      });
  // Set before the call because finish() ignores a completion in any other state.
  state_ = State::starting;
  const HRESULT started = entry->create_environment(true, runtime->fixed_version ? embedded_runtime : installed_runtime, folder.empty() ? nullptr : folder.c_str(),
                                                    options.get(), completed.get());
  if (FAILED(started)) {
    state_ = State::failed;
    failure_ = Error{creation_failure_text(
        "could not start the WebView2 Runtime " + to_utf8(format_runtime_version(runtime->version)), started)};
    return std::unexpected(EnvironmentFailure{false, failure_.message});
  }
  return {};
}

void WebViewEnvironment::finish(HRESULT result, ICoreWebView2Environment* environment) {
  if (state_ != State::starting) return;
  // Asked for by its id rather than trusted to be the interface the handler's declaration names.
  ComPtr<ICoreWebView2Environment> delivered;
  if (environment) environment->QueryInterface(ICoreWebView2Environment::iid, reinterpret_cast<void**>(delivered.put()));
  if (SUCCEEDED(result) && delivered) {
    state_ = State::ready;
    environment_ = delivered;
    retries_ = 0;
  } else if (FAILED(result) && worth_retrying(result) && retries_ < creation_retries && post_) {
    // Still starting: requests meanwhile wait for the new try, which runs once this handler has returned.
    ++retries_;
    log_line("creating the web view environment failed (" + hresult_text(result) + "); trying again from a new one");
    // If the task cannot be posted, nothing later would settle this creation, so it fails now and
    // the queue is answered below.
    if (post_([this] { retry(); })) return;
    state_ = State::failed;
    failure_ = Error{creation_failure_text("could not create the web view environment", result)};
  } else {
    state_ = State::failed;
    // A success code without a usable environment would read as no error: S_OK with a null pointer
    // is reported as E_NOINTERFACE.
    failure_ = Error{creation_failure_text("could not create the web view environment", FAILED(result) ? result : E_NOINTERFACE)};
  }
  deliver_to_waiting();
}

// The runtime is looked for again too: an update may have removed the version the last try used.
void WebViewEnvironment::retry() {
  if (state_ != State::starting) return;
  if (auto started = start(settings_); !started) {
    // start() can fail with the state still starting, as when no runtime is found; left so, later
    // requests would queue with nothing to answer them.
    state_ = State::failed;
    failure_ = Error{started.error().message};
    deliver_to_waiting();
  }
}

void WebViewEnvironment::deliver_to_waiting() {
  // Taken out first, so a delivery that makes a new request adds to the member and not to the list
  // being walked.
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (auto& deliver : waiting) {
    if (state_ == State::ready) {
      deliver(environment_);
    } else {
      deliver(std::unexpected(failure_));
    }
  }
}

}  // namespace shell::win32
