#include "core/app/app_core.hpp"

#include <algorithm>
#include <exception>
#include <iostream>

#include "core/app/pending_reply.hpp"
#include "core/bridge/page_scripts.hpp"
#include "core/bridge/protocol.hpp"
#include "core/plugins/plugins.hpp"
#include "core/policy/admission.hpp"

namespace shell::detail {
namespace {

std::size_t worker_count() {
  return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 4);
}

#ifdef NDEBUG
constexpr bool debug_build = false;
#else
constexpr bool debug_build = true;
#endif

}  // namespace

AppCore::AppCore(Context context, std::unordered_map<std::type_index, std::shared_ptr<void>> state,
                 CommandHandler handler, StartupHook startup, std::unique_ptr<Backend> backend)
    : context_(std::move(context)),
      state_(std::move(state)),
      handler_(std::move(handler)),
      startup_(std::move(startup)),
      backend_(std::move(backend)),
      runtime_(worker_count()),
      bridge_key_(make_bridge_key()) {
  if (context_.config.global_object) page_scripts_ = make_page_scripts(bridge_key_, backend_->platform(), context_);
}

AppCore::~AppCore() { runtime_.shutdown(); }

std::shared_ptr<AppCore> AppCore::create(Builder&& builder, Context context, std::unique_ptr<Backend> backend) {
  return std::make_shared<AppCore>(std::move(context), std::move(builder.state_), std::move(builder.handler_),
                                   std::move(builder.startup_), std::move(backend));
}

int AppCore::run_loop() {
  ui_thread_ = std::this_thread::get_id();
  loop_running_ = true;
  backend_->run(*this, [this] { start(); });
  loop_running_ = false;
  // Tasks still waiting (a start-up timer, a report) are abandoned with the loop.
  runtime_.shutdown();
  return exit_status_;
}

void AppCore::start() {
  if (auto created = create_windows(); !created) return fail_startup(created.error());
  if (startup_) {
    Result<void> started = fail("the startup hook threw");
    try {
      started = startup_(AppHandle(shared_from_this()));
    } catch (const std::exception& error) {
      started = fail(error.what());
    }
    if (!started) return fail_startup(started.error());
  }
}

void AppCore::fail_startup(const Error& error) {
  std::cerr << "Failed to setup app: " << error.message << std::endl;
  exit_status_ = 101;
  backend_->quit();
}

WindowSetup AppCore::setup_for(const WindowConfig& window) const {
  WindowSetup setup;
  setup.config = &window;
  setup.start_url = window.url.kind == WindowUrl::Kind::external
                        ? window.url.value
                        : local_page_url(backend_->platform(), window.use_https_scheme, window.url.value);
  if (window.data_directory) {
    setup.data_directory = *window.data_directory;
  } else if (const auto root = backend_->user_data_root(); !root.empty()) {
    const char separator = backend_->platform() == Platform::windows ? '\\' : '/';
    setup.data_directory = root + separator + context_.config.identity.identifier;
  }
  setup.icon_rgba = context_.default_window_icon;
  setup.devtools = window.devtools.value_or(debug_build);
  return setup;
}

Result<void> AppCore::create_windows() {
  WindowId next = 1;
  for (const auto& window : context_.config.windows) {
    if (!window.create) continue;
    const WindowId id = next++;
    {
      std::lock_guard lock(windows_mutex_);
      windows_[id] = WindowRecord{window.label, window.visible, false, window.use_https_scheme};
    }
    if (auto created = backend_->create_window(id, setup_for(window)); !created) {
      std::lock_guard lock(windows_mutex_);
      windows_.erase(id);
      return created;
    }
  }
  return {};
}

std::optional<WindowId> AppCore::find_window(std::string_view label) const {
  std::lock_guard lock(windows_mutex_);
  for (const auto& [id, record] : windows_) {
    if (record.label == label) return id;
  }
  return std::nullopt;
}

bool AppCore::post(std::function<void()> task) { return loop_running_ && backend_->post(std::move(task)); }

Result<void> AppCore::request_close(WindowId id, const std::string& label) {
  if (!find_window(label)) return fail("window " + label + " is already closed");
  auto self = shared_from_this();
  const bool queued = post([self, id, label] {
    if (auto closed = self->backend_->close_window(id); !closed) {
      std::cerr << "closing window " << label << " failed: " << closed.error().message << '\n';
    }
  });
  if (!queued) return fail("the event loop is not running");
  return {};
}

Result<void> AppCore::request_show(WindowId id, const std::string& label) {
  if (!find_window(label)) return fail("window " + label + " is already closed");
  auto self = shared_from_this();
  const bool queued = post([self, id, label] {
    if (auto shown = self->backend_->show_window(id); !shown) {
      std::cerr << "showing window " << label << " failed: " << shown.error().message << '\n';
      return;
    }
    std::lock_guard lock(self->windows_mutex_);
    if (auto record = self->windows_.find(id); record != self->windows_.end()) record->second.visible = true;
  });
  if (!queued) return fail("the event loop is not running");
  return {};
}

std::shared_ptr<void> AppCore::find_state(std::type_index type) const {
  const auto found = state_.find(type);
  return found == state_.end() ? nullptr : found->second;
}

void AppCore::spawn(Task task, std::string name) { runtime_.spawn(std::move(task), std::move(name)); }

void AppCore::on_page_message(WindowId window, std::string_view document_url, std::string_view message_json,
                              std::unique_ptr<ReplyChannel> reply) {
  // Anything that is not a well-formed call carrying this launch's key is dropped without an answer.
  auto call = decode_page_call(message_json);
  if (!call || !same_key(bridge_key_, call->key)) return;

  std::string label;
  bool use_https = false;
  {
    std::lock_guard lock(windows_mutex_);
    const auto record = windows_.find(window);
    if (record == windows_.end()) return;
    label = record->second.label;
    use_https = record->second.use_https_scheme;
  }
  Resolver resolver(std::make_shared<PendingReply>(weak_from_this(), std::move(reply)));

  // A JSON reader keeps the last of two equal keys without a word; a call that repeats one is refused,
  // so that a window definition sent by a page is checked as the text it was.
  if (call->repeated_key) {
    resolver.reject("invalid args for command " + call->command + ": duplicate field `" + *call->repeated_key + "`");
    return;
  }

  // Every web view carries its window's label.
  const CallOrigin origin = classify_origin(document_url, origin_settings(backend_->platform(), use_https));
  static const PolicyTables no_policy{};
  const Admission admission = admit(context_.policy ? *context_.policy : no_policy, call->command, label, label, origin);
  if (admission.kind == Admission::Kind::refused) {
    resolver.reject(admission.refusal);
    return;
  }
  if (admission.kind == Admission::Kind::plugin_command) {
    if (!has_plugin(admission.plugin)) {
      resolver.reject("plugin " + std::string(admission.plugin) + " not found");
      return;
    }
    auto answer = call_plugin(context_, admission.plugin, admission.command, call->payload);
    if (answer) {
      resolver.resolve(std::move(*answer));
    } else {
      resolver.reject(answer.error().message);
    }
    return;
  }

  const std::string command = call->command;
  Invoke invoke{std::move(call->command), std::move(call->payload), std::move(label), AppHandle(shared_from_this()),
                resolver};
  bool taken = false;
  try {
    taken = handler_ && handler_(invoke);
  } catch (const std::exception& error) {
    std::cerr << "command " << command << " threw: " << error.what() << '\n';
    resolver.reject("Command " + command + " failed");
    return;
  }
  if (!taken) resolver.reject("Command " + command + " not found");
}

bool AppCore::on_close_requested(WindowId window) {
  std::lock_guard lock(windows_mutex_);
  if (auto record = windows_.find(window); record != windows_.end()) record->second.closed_by_person = true;
  return true;
}

void AppCore::on_window_destroyed(WindowId window) {
  bool quit = false;
  {
    std::lock_guard lock(windows_mutex_);
    const auto record = windows_.find(window);
    if (record == windows_.end()) return;
    const bool closed_by_person = record->second.closed_by_person;
    windows_.erase(record);
    // The program ends when nothing is left, or when the person closes a window and nothing else of the
    // program is on screen: a hidden window alone must never keep an invisible process alive.
    const bool any_visible =
        std::any_of(windows_.begin(), windows_.end(), [](const auto& entry) { return entry.second.visible; });
    quit = windows_.empty() || (closed_by_person && !any_visible);
  }
  if (quit) backend_->quit();
}

// Every window is made at start-up, so a web view that cannot be completed is a start-up failure.
void AppCore::on_web_view_failed(WindowId, const Error& error) { fail_startup(error); }

AssetResponse AppCore::serve_asset(std::string_view request_url, bool use_https) {
  const auto origin = local_origin(backend_->platform(), use_https);
  static const AssetTable no_assets{};
  AssetResponse answer = shell::serve_asset(context_.assets ? *context_.assets : no_assets, request_url, origin);
  const SecurityConfig& security = context_.config.security;
  if (security.content_security_policy) answer.headers.emplace_back("Content-Security-Policy", *security.content_security_policy);
  for (const auto& [name, value] : security.extra_headers) answer.headers.emplace_back(name, value);
  return answer;
}

}  // namespace shell::detail
