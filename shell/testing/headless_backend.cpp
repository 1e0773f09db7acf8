/*
 * Stands in for a native windowing layer: run() executes queued tasks one by one on its calling
 * thread, and window requests change map records and add journal lines. Simulated events are
 * posted to that loop and reach the host there, while tests read windows and journal from their
 * own thread. One mutex guards queue, windows and journal, and it is released before the host is
 * called, since the host may call back in. The runner at the end builds the core around the
 * backend, starts the loop on a thread and waits for start-up.
 */
#include "testing/headless_backend.hpp"

#include <future>

#include "core/app/app_core.hpp"

namespace shell::testing {
namespace {

class RecordingReply final : public detail::ReplyChannel {
 public:
  explicit RecordingReply(std::function<void(std::string)> on_answer) : on_answer_(std::move(on_answer)) {}
  void send(std::string envelope) override { on_answer_(std::move(envelope)); }

 private:
  std::function<void(std::string)> on_answer_;
};

}  // namespace

void HeadlessBackend::run(detail::BackendHost& host, std::function<void()> on_ready) {
  {
    std::lock_guard lock(mutex_);
    host_ = &host;
    running_ = true;
    // on_ready is the loop's first task and the promise is set after it returns, so a waiter on
    // started() finds start-up finished. running_ is already true by then, so on_ready can post
    // more tasks.
    queue_.push_front([this, on_ready = std::move(on_ready)] {
      on_ready();
      start_.set_value();
    });
  }
  while (true) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return quit_ || !queue_.empty(); });
      // Quit is checked before the queue, so tasks still queued when quit_ is set are not run.
      if (quit_) break;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    // Runs without the lock: the task may post, change windows or quit, and each of those takes
    // mutex_, which is not recursive.
    task();
  }
  // From here post() answers false. Clearing the queue also destroys what the unrun tasks
  // captured, which is what ends a wait in drain().
  std::lock_guard lock(mutex_);
  running_ = false;
  queue_.clear();
}

// False means the task was dropped. An accepted task can still be dropped if quit() comes before
// its turn.
bool HeadlessBackend::post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  if (!running_ || quit_) return false;
  queue_.push_back(std::move(task));
  wake_.notify_one();
  return true;
}

Result<void> HeadlessBackend::create_window(WindowId id, const detail::WindowSetup& setup) {
  std::lock_guard lock(mutex_);
  // A planned failure is used up by one call and leaves neither a record nor a journal line.
  if (next_failure_) {
    auto error = std::move(*next_failure_);
    next_failure_.reset();
    return fail(error);
  }
  windows_[id] = WindowState{setup.config->label, setup.start_url, setup.start_url, setup.config->visible,
                             true, false, setup.accelerated_drawing};
  journal_.push_back("create " + setup.config->label + (setup.config->visible ? " visible" : " hidden"));
  return {};
}

Result<void> HeadlessBackend::close_window(WindowId id) {
  {
    std::lock_guard lock(mutex_);
    auto found = windows_.find(id);
    if (found == windows_.end() || !found->second.open) return fail("no such window");
    // The record stays, marked closed, so tests can still look the window up; a second close fails
    // on `open`.
    found->second.open = false;
    found->second.visible = false;
    journal_.push_back("close " + found->second.label);
  }
  // Called after the lock is released, because a host that calls the backend from here would
  // otherwise lock mutex_ twice on one thread.
  host_->on_window_destroyed(id);
  return {};
}

Result<void> HeadlessBackend::show_window(WindowId id) {
  std::lock_guard lock(mutex_);
  auto found = windows_.find(id);
  if (found == windows_.end() || !found->second.open) return fail("no such window");
  found->second.visible = true;
  journal_.push_back("show " + found->second.label);
  return {};
}

void HeadlessBackend::page_painted(WindowId id) {
  std::lock_guard lock(mutex_);
  if (auto found = windows_.find(id); found != windows_.end()) journal_.push_back("painted " + found->second.label);
}

Result<void> HeadlessBackend::load_url(WindowId id, const std::string& url) {
  std::lock_guard lock(mutex_);
  auto found = windows_.find(id);
  if (found == windows_.end() || !found->second.open) return fail("no such window");
  found->second.current_url = url;
  journal_.push_back("load " + found->second.label + " " + url);
  return {};
}

std::string HeadlessBackend::current_url(WindowId id) const {
  std::lock_guard lock(mutex_);
  const auto found = windows_.find(id);
  return found == windows_.end() ? std::string{} : found->second.current_url;
}

bool HeadlessBackend::page_loading(WindowId id) const {
  std::lock_guard lock(mutex_);
  const auto found = windows_.find(id);
  return found != windows_.end() && found->second.loading;
}

void HeadlessBackend::set_loading(const std::string& label, bool loading) {
  std::lock_guard lock(mutex_);
  for (auto& [_, window] : windows_) {
    if (window.label == label) window.loading = loading;
  }
}

void HeadlessBackend::page_moves_to(const std::string& label, const std::string& url) {
  std::lock_guard lock(mutex_);
  for (auto& [_, window] : windows_) {
    if (window.label == label) window.current_url = url;
  }
}

void HeadlessBackend::raise_window(WindowId id) {
  std::lock_guard lock(mutex_);
  if (auto found = windows_.find(id); found != windows_.end()) journal_.push_back("raise " + found->second.label);
}

Result<void> HeadlessBackend::open_with_system(const std::string& url) {
  std::lock_guard lock(mutex_);
  journal_.push_back("system " + url);
  return {};
}

// The lambda captures by reference, which holds because this call blocks until the task has set
// the promise. On the loop's own thread it would wait for a task that cannot start.
void HeadlessBackend::on_ui_thread(std::function<void(detail::BackendHost&)> task) {
  std::promise<void> done;
  auto finished = done.get_future();
  post([&] {
    task(*host_);
    done.set_value();
  });
  finished.wait();
}

detail::NewWindowAnswer HeadlessBackend::page_opens_window(WindowId opener, std::string from_document_url,
                                                           std::string target_url, bool user_initiated, bool link) {
  detail::NewWindowAnswer answer;
  on_ui_thread([&](detail::BackendHost& host) {
    // The host decides before mutex_ is taken, so it is free to call the backend. A pop-up allowed
    // with id 7 gets a record labelled "popup 7", with target_url as both start and current
    // address.
    answer = host.on_new_window(opener, from_document_url, NewWindowAsk{target_url, user_initiated, link});
    if (answer.reach != Reach::popup) return;
    std::lock_guard lock(mutex_);
    const std::string label = "popup " + std::to_string(answer.popup);
    windows_[answer.popup] = WindowState{label, target_url, target_url, true, true, false, true};
    journal_.push_back(label);
  });
  return answer;
}

void HeadlessBackend::quit() {
  std::lock_guard lock(mutex_);
  quit_ = true;
  journal_.push_back("quit");
  wake_.notify_all();
}

std::vector<std::string> HeadlessBackend::journal() const {
  std::lock_guard lock(mutex_);
  return journal_;
}

// Returns a copy, which later changes do not touch. Where labels repeat, the first in id order
// wins, even if closed.
std::optional<HeadlessBackend::WindowState> HeadlessBackend::window(const std::string& label) const {
  std::lock_guard lock(mutex_);
  for (const auto& [_, state] : windows_) {
    if (state.label == label) return state;
  }
  return std::nullopt;
}

std::optional<WindowId> HeadlessBackend::window_id(const std::string& label) const {
  std::lock_guard lock(mutex_);
  for (const auto& [id, state] : windows_) {
    if (state.label == label) return id;
  }
  return std::nullopt;
}

void HeadlessBackend::fail_next_window(std::string error) {
  std::lock_guard lock(mutex_);
  next_failure_ = std::move(error);
}

void HeadlessBackend::deliver_message(WindowId window, std::string document_url, std::string message_json,
                                      std::function<void(std::string)> on_answer) {
  // The reply is made inside the task because std::function needs a copyable callable, which a
  // captured unique_ptr would prevent; `mutable` lets on_answer be moved into it.
  post([this, window, document_url = std::move(document_url), message_json = std::move(message_json),
        on_answer = std::move(on_answer)]() mutable {
    host_->on_page_message(window, document_url, message_json, std::make_unique<RecordingReply>(std::move(on_answer)));
  });
}

void HeadlessBackend::person_closes(WindowId window) {
  post([this, window] {
    if (host_->on_close_requested(window)) (void)close_window(window);
  });
}

void HeadlessBackend::web_process_ends(WindowId window, detail::WebProcessEnd why) {
  post([this, window, why] { host_->on_web_process_ended(window, why); });
}

void HeadlessBackend::page_responsive(WindowId window, bool responsive) {
  post([this, window, responsive] { host_->on_page_responsive(window, responsive); });
}

void HeadlessBackend::person_answers(WindowId window, bool reload) {
  post([this, window, reload] { host_->on_wait_or_reload_answer(window, reload); });
}

void HeadlessBackend::ask_wait_or_reload(WindowId id) {
  std::lock_guard lock(mutex_);
  if (auto found = windows_.find(id); found != windows_.end()) journal_.push_back("ask " + found->second.label);
}

void HeadlessBackend::withdraw_wait_or_reload(WindowId id) {
  std::lock_guard lock(mutex_);
  if (auto found = windows_.find(id); found != windows_.end()) journal_.push_back("withdraw " + found->second.label);
}

void HeadlessBackend::restart_page(WindowId id) {
  {
    std::lock_guard lock(mutex_);
    if (auto found = windows_.find(id); found != windows_.end()) journal_.push_back("restart " + found->second.label);
  }
  // Posted, not reported at once, so a host that calls this on the loop's thread gets control back
  // before it hears that the page ended.
  post([this, id] { host_->on_web_process_ended(id, detail::WebProcessEnd::unresponsive); });
}

void HeadlessBackend::load_fails(WindowId window, std::string url, detail::LoadFailure why) {
  post([this, window, url = std::move(url), why] { host_->on_load_failed(window, url, why); });
}

void HeadlessBackend::shows_with_page(WindowId window) {
  post([this, window] { host_->on_shown_with_page(window); });
}

void HeadlessBackend::system_asks_to_quit() {
  post([this] { host_->on_quit_requested(); });
}

void HeadlessBackend::later_start_asks_to_activate() {
  post([this] { host_->on_activation_requested(); });
}

void HeadlessBackend::later_start_hands_address(std::string address) {
  post([this, address = std::move(address)] { host_->on_outside_address(address); });
}

// Completing started() here uses the promise up: run() after such a claim would set it again,
// which throws std::future_error.
detail::InstanceClaim HeadlessBackend::claim_instance(const std::string&, const std::string& address) {
  if (!address.empty()) {
    std::lock_guard lock(mutex_);
    journal_.push_back("claim " + address);
  }
  // A start that hands over to another never runs its loop: nothing more to wait for.
  if (claim_ != detail::InstanceClaim::first && claim_ != detail::InstanceClaim::unguarded) start_.set_value();
  return claim_;
}

HeadlessRun::HeadlessRun(Builder&& builder, Context context, std::function<void(HeadlessBackend&)> prepare,
                         detail::PaintWaits paint_waits) {
  auto backend = std::make_unique<HeadlessBackend>();
  // The raw pointer has to be taken before the unique_ptr is moved away. `prepare` and the paint
  // waits come before the thread starts, so the loop has them from its first task.
  backend_ = backend.get();
  if (prepare) prepare(*backend);
  core_ = detail::AppCore::create(std::move(builder), std::move(context), std::move(backend));
  core_->set_paint_waits(paint_waits);
  loop_ = std::thread([this] { status_ = core_->run_loop(); });
  backend_->started().wait();
}

void HeadlessRun::set_unresponsive_patience(std::chrono::steady_clock::duration patience) {
  backend_->post([core = core_, patience] { core->set_unresponsive_patience(patience); });
  drain();
}

HeadlessRun::~HeadlessRun() {
  // Without the quit, the join could wait forever on an idle loop.
  backend_->quit();
  if (loop_.joinable()) loop_.join();
}

AppHandle HeadlessRun::handle() const { return AppHandle(core_); }

const std::string& HeadlessRun::bridge_key() const { return core_->bridge_key(); }

void HeadlessRun::drain() {
  // If the loop ends first, the queued task is dropped with its promise and the wait ends as well.
  auto done = std::make_shared<std::promise<void>>();
  auto finished = done->get_future();
  // The promise is moved so that the task is its only owner: dropping the task then breaks the
  // promise and wakes the wait, where a copy kept here would block forever. Tasks run in posted
  // order, so this one follows all earlier ones. Calling it on the loop's thread would wait for
  // itself.
  if (backend_->post([done = std::move(done)] { done->set_value(); })) finished.wait();
}

int HeadlessRun::wait_for_exit() {
  // The join also makes status_ safe to read, as the loop's thread writes it. A second call skips
  // the join and returns the same status.
  if (loop_.joinable()) loop_.join();
  return status_;
}

}  // namespace shell::testing
