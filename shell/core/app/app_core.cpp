#include "core/app/app_core.hpp"

#include <algorithm>
#include <exception>
#include <utility>

#include "core/app/handover_mode.hpp"
#include "core/app/pending_reply.hpp"
#include "core/bridge/page_scripts.hpp"
#include "core/bridge/protocol.hpp"
#include "core/plugins/plugins.hpp"
#include "core/policy/admission.hpp"
#include "shell/log.hpp"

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
  if (int status = 0; !claim_instance(status)) {
    runtime_.shutdown();
    return status;
  }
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
  log_line("Failed to setup app: " + error.message);
  exit_status_ = 101;
  backend_->quit();
}

WindowSetup AppCore::setup_for(const WindowConfig& window) const {
  WindowSetup setup;
  setup.config = &window;
  setup.start_url = window.url.kind == WindowUrl::Kind::external
                        ? window.url.value
                        : local_page_url(backend_->platform(), window.use_https_scheme, window.url.value);
  setup.accelerated_drawing = window.url.kind == WindowUrl::Kind::external;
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
  const auto& windows = context_.config.windows;
  // The first frame on screen comes first: while a window is on screen, hidden ones load after it has painted.
  const bool one_on_screen = wait_for_paint && std::any_of(windows.begin(), windows.end(), [](const auto& window) {
    return window.create && window.visible;
  });
  // Ids follow the configuration's order. A window that goes on screen at once is made first, so that its
  // page starts loading before the hidden ones' views are built (the first view of all costs the same
  // whichever window it is).
  std::vector<std::pair<WindowId, const WindowConfig*>> order;
  WindowId next = 1;
  for (const auto& window : windows) {
    if (window.create) order.emplace_back(next++, &window);
  }
  std::stable_partition(order.begin(), order.end(), [](const auto& entry) { return entry.second->visible; });
  const auto app_origins = remote_origins();
  for (const auto& [id, config] : order) {
    const WindowConfig& window = *config;
    WindowSetup setup = setup_for(window);
    setup.hold_first_load = one_on_screen && !window.visible;
    WindowRecord record{window.label, window.visible, false, window.use_https_scheme, setup.start_url, {}, {}, {}};
    // The window that frames the study app opens the page a lumetra: address asked for; it stays the window
    // of its start address in every other way.
    if (!outside_page_.empty() && !app_origins.empty() && window.url.kind == WindowUrl::Kind::external &&
        window.url.value == app_origins.front()) {
      record.first_load = std::exchange(outside_page_, {});
      if (!setup.hold_first_load) setup.start_url = record.first_load;
    }
    {
      std::lock_guard lock(windows_mutex_);
      windows_[id] = std::move(record);
    }
    if (auto created = backend_->create_window(id, setup); !created) {
      std::lock_guard lock(windows_mutex_);
      windows_.erase(id);
      return created;
    }
    paint_watch_.track(id, setup.start_url);
    // A backend may hold a visible window back until its page has painted; it is on screen from here on.
    if (window.visible) watch_paint(id, paint_waits_.after_creation);
    if (setup.hold_first_load) held_loads_.push_back(id);
  }
  // A first paint that never comes holds nothing for long.
  if (!held_loads_.empty()) wake_at(std::chrono::steady_clock::now() + paint_waits_.held_load, [this] { release_held_loads(); });
  return {};
}

void AppCore::release_held_loads() {
  for (const WindowId id : std::exchange(held_loads_, {})) {
    std::string label;
    std::string page;
    {
      std::lock_guard lock(windows_mutex_);
      const auto record = windows_.find(id);
      if (record == windows_.end()) continue;
      label = record->second.label;
      page = record->second.first_load.empty() ? record->second.start_url : record->second.first_load;
    }
    if (auto loaded = load_page(id, page); !loaded) log_line("loading window " + label + " failed: " + loaded.error().message);
  }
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
  WaitingClose close{id, label, std::chrono::steady_clock::now()};
  if (!post([self, close = std::move(close)] { self->close_once_painted(close); })) {
    return fail("the event loop is not running");
  }
  return {};
}

Result<void> AppCore::request_show(WindowId id, const std::string& label) {
  if (!find_window(label)) return fail("window " + label + " is already closed");
  auto self = shared_from_this();
  const bool queued = post([self, id, label] {
    // A show that was on its way when the program began to end would find its window gone.
    if (self->quitting_) return;
    // A window goes on screen with its page on its way.
    self->release_held_loads();
    if (auto shown = self->backend_->show_window(id); !shown) {
      log_line("showing window " + label + " failed: " + shown.error().message);
      return;
    }
    {
      std::lock_guard lock(self->windows_mutex_);
      if (auto record = self->windows_.find(id); record != self->windows_.end()) record->second.visible = true;
    }
    self->watch_paint(id, self->paint_waits_.after_show);
    // A close that waited for this show now waits for this window's paint instead.
    self->recheck_closes();
  });
  if (!queued) return fail("the event loop is not running");
  return {};
}

// A visible window is closed only once no other window that the shell put on screen is still waiting for
// its page to paint: closing it earlier would uncover that window blank. The hand-over asks for the close
// before the show, from a worker, so the UI thread may reach the close before the show has even been asked
// for; yielding once to the tasks already queued would not be enough. A close that would leave nothing of
// the program on screen while a hidden window exists therefore first waits briefly for a show.
void AppCore::close_once_painted(WaitingClose close) {
  if (!wait_for_paint) return close_now(close.id, close.label);
  bool visible = false;
  {
    std::lock_guard lock(windows_mutex_);
    const auto record = windows_.find(close.id);
    visible = record != windows_.end() && record->second.visible;
  }
  if (!visible) return close_now(close.id, close.label);
  // Every wait for a paint ends in a signal or in giving up on it, and both look at the waiting closes again.
  if (paint_watch_.holds_close(close.id)) return waiting_closes_.push_back(std::move(close));
  const auto show_due = close.asked_at + paint_waits_.show_after_close;
  if (only_window_on_screen(close.id) && std::chrono::steady_clock::now() < show_due) {
    waiting_closes_.push_back(std::move(close));
    return wake_at(show_due, [this] { recheck_closes(); });
  }
  close_now(close.id, close.label);
}

// Whether `id` is the one window on screen while another window of the program is hidden.
bool AppCore::only_window_on_screen(WindowId id) const {
  std::lock_guard lock(windows_mutex_);
  bool hidden_other = false;
  for (const auto& [other, record] : windows_) {
    if (other == id) continue;
    if (record.visible) return false;
    hidden_other = true;
  }
  return hidden_other;
}

void AppCore::close_now(WindowId id, const std::string& label) {
  if (auto closed = backend_->close_window(id); !closed) {
    log_line("closing window " + label + " failed: " + closed.error().message);
  }
}

void AppCore::recheck_closes() {
  auto waiting = std::move(waiting_closes_);
  waiting_closes_.clear();
  for (auto& close : waiting) close_once_painted(std::move(close));
}

void AppCore::watch_paint(WindowId id, std::chrono::steady_clock::duration limit) {
  if (!wait_for_paint) return;
  const unsigned round = paint_watch_.on_screen(id);
  const auto started = std::chrono::steady_clock::now();
  const PaintWait wait{id, round, started, started + limit, started};
  wake_at(started + paint_waits_.loading_check, [this, wait] { give_up_unless_paint_coming(wait); });
}

// A page whose signal is still to come has not had its chance to paint: uncovering it would show it blank.
// Only a page that cannot signal (another origin's) and has loaded is given up on when the limit runs out.
// Both are looked at all through the wait: a page that finished loading just before the limit still needs
// a moment for its first frame.
void AppCore::give_up_unless_paint_coming(PaintWait wait) {
  if (!paint_watch_.waiting(wait.id, wait.round)) return;
  const auto now = std::chrono::steady_clock::now();
  if (backend_->page_loading(wait.id) || paint_watch_.signal_expected(wait.id, backend_->current_url(wait.id))) {
    wait.coming_until = now + paint_waits_.after_load;
  }
  const auto until = std::max(wait.limit_at, std::min(wait.coming_until, wait.started + paint_waits_.while_loading));
  if (now < until) {
    return wake_at(std::min(now + paint_waits_.loading_check, until), [this, wait] { give_up_unless_paint_coming(wait); });
  }
  if (!paint_watch_.give_up(wait.id, wait.round)) return;
  backend_->paint_given_up(wait.id);
  recheck_closes();
}

namespace {

Task sleep_then(std::chrono::steady_clock::time_point when, std::function<void()> then) {
  co_await sleep_for(std::max(when - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration::zero()));
  then();
}

}  // namespace

// `this` outlives the timer: run_loop() stops and joins the worker pool before it returns, and the core
// lives at least as long as its own run_loop() call.
void AppCore::wake_at(std::chrono::steady_clock::time_point when, std::function<void()> task) {
  runtime_.spawn(sleep_then(when, [this, task = std::move(task)] { post(task); }), "paint wait");
}

void AppCore::on_page_signal(WindowId window, std::string_view document_url) {
  if (!wait_for_paint || !paint_watch_.painted(window, document_url)) return;
  backend_->page_painted(window);
  release_held_loads();
  recheck_closes();
}

void AppCore::on_shown_with_page(WindowId window) {
  if (!wait_for_paint || !paint_watch_.shown_with_page(window)) return;
  recheck_closes();
}

std::shared_ptr<void> AppCore::find_state(std::type_index type) const {
  const auto found = state_.find(type);
  return found == state_.end() ? nullptr : found->second;
}

void AppCore::spawn(Task task, std::string name) { runtime_.spawn(std::move(task), std::move(name)); }

void AppCore::on_page_message(WindowId window, std::string_view document_url, std::string_view message_json,
                              std::unique_ptr<ReplyChannel> reply) {
  // Anything that is not a well-formed call or signal carrying this launch's key is dropped without an answer.
  auto message = decode_page_message(message_json);
  if (!message) return;
  if (const auto* signal = std::get_if<PageSignal>(&*message)) {
    if (same_key(bridge_key_, signal->key)) on_page_signal(window, document_url);
    return;
  }
  auto call = std::get_if<PageCall>(&*message);
  if (!same_key(bridge_key_, call->key)) return;

  std::string label;
  CallOrigin origin;
  {
    std::lock_guard lock(windows_mutex_);
    const auto record = windows_.find(window);
    if (record == windows_.end()) return;
    WindowRecord& entry = record->second;
    if (!entry.last_caller || entry.last_caller->document_url != document_url) {
      const auto settings = origin_settings(backend_->platform(), entry.use_https_scheme);
      entry.last_caller = WindowRecord::Caller{std::string(document_url),
                                               bridge_reaches(document_url, entry.start_url, settings),
                                               classify_origin(document_url, settings)};
    }
    // The bridge belongs to the local pages and to the origin the window was opened at; a document of any
    // other origin never has it, and its calls go unanswered.
    if (!entry.last_caller->bridge_reaches) return;
    label = entry.label;
    origin = entry.last_caller->origin;
  }
  Resolver resolver(std::make_shared<PendingReply>(weak_from_this(), std::move(reply), call->id));

  // A JSON reader keeps the last of two equal keys without a word; a call that repeats one is refused,
  // so that a window definition sent by a page is checked as the text it was.
  if (call->repeated_key) {
    resolver.reject("invalid args for command " + call->command + ": duplicate field `" + *call->repeated_key + "`");
    return;
  }
  if (call->refusal) {
    resolver.reject("invalid args for command " + call->command + ": " + *call->refusal);
    return;
  }

  // Every web view carries its window's label.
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
    log_line("command " + command + " threw: " + error.what());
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
  unresponsive_.erase(window);
  if (forget_popup(window)) return;
  bool quit = false;
  {
    std::lock_guard lock(windows_mutex_);
    const auto record = windows_.find(window);
    if (record == windows_.end()) return;
    paint_watch_.forget(window);
    crashes_.forget(window);
    const bool closed_by_person = record->second.closed_by_person;
    windows_.erase(record);
    // The program ends when nothing is left, or when the person closes a window and nothing else of the
    // program is on screen: a hidden window alone must never keep an invisible process alive.
    const bool any_visible =
        std::any_of(windows_.begin(), windows_.end(), [](const auto& entry) { return entry.second.visible; });
    quit = windows_.empty() || (closed_by_person && !any_visible);
  }
  if (quit) return backend_->quit();
  close_popups_of(window);
  // A close that waited for this window's paint has nothing left to wait for.
  if (!waiting_closes_.empty()) recheck_closes();
}

// Every window is made at start-up, so a web view that cannot be completed is a start-up failure.
void AppCore::on_web_view_failed(WindowId, const Error& error) { fail_startup(error); }

AssetResponse AppCore::serve_asset(std::string_view request_url, bool use_https) {
  const auto origin = local_origin(backend_->platform(), use_https);
  // A stored page that carries a return address navigates to it: only the study app's or our own.
  if (!return_address_allowed(request_url, origin, remote_origins())) {
    const std::string_view text = "this return address is not allowed";
    return AssetResponse{403, "text/plain", {{"Content-Type", "text/plain"}}, {text.begin(), text.end()}};
  }
  static const AssetTable no_assets{};
  AssetResponse answer = shell::serve_asset(context_.assets ? *context_.assets : no_assets, request_url, origin);
  const SecurityConfig& security = context_.config.security;
  if (security.content_security_policy) answer.headers.emplace_back("Content-Security-Policy", *security.content_security_policy);
  for (const auto& [name, value] : security.extra_headers) answer.headers.emplace_back(name, value);
  return answer;
}

}  // namespace shell::detail
