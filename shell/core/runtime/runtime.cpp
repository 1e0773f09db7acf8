#include "core/runtime/runtime.hpp"

#include <exception>
#include <stdexcept>

#include "shell/log.hpp"

namespace shell {
namespace {

thread_local detail::Runtime* current_runtime = nullptr;

// Hands the sleeping task to its pool's timers.
struct Sleep {
  std::chrono::steady_clock::time_point when;
  bool await_ready() const noexcept { return when <= std::chrono::steady_clock::now(); }
  void await_suspend(std::coroutine_handle<> task) const { detail::Runtime::current()->resume_at(when, task); }
  void await_resume() const noexcept {}
};

void log_failure(const std::string& name, const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    log_line("task " + name + " failed: " + error.what());
  } catch (...) {
    log_line("task " + name + " failed with an unknown exception");
  }
}

}  // namespace

std::coroutine_handle<> Task::promise_type::Finish::await_suspend(std::coroutine_handle<promise_type> self) noexcept {
  promise_type& promise = self.promise();
  if (promise.continuation) return promise.continuation;
  if (promise.failure) log_failure(promise.name, promise.failure);
  if (promise.owner) promise.owner->finished(self);
  return std::noop_coroutine();
}

Task sleep_for(std::chrono::steady_clock::duration duration) {
  if (!detail::Runtime::current()) throw std::logic_error("sleep_for outside the worker pool");
  co_await Sleep{std::chrono::steady_clock::now() + duration};
}

namespace detail {

Runtime::Runtime(std::size_t threads) {
  threads_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

Runtime::~Runtime() { shutdown(); }

Runtime* Runtime::current() { return current_runtime; }

void Runtime::spawn(Task task, std::string name) {
  Task::Handle handle = task.release();
  handle.promise().owner = this;
  handle.promise().name = std::move(name);
  {
    std::lock_guard lock(mutex_);
    if (stopped_) {
      handle.destroy();
      return;
    }
    running_.insert(handle.address());
    ready_.push_back(handle);
  }
  wake_.notify_one();
}

void Runtime::resume_at(std::chrono::steady_clock::time_point when, std::coroutine_handle<> task) {
  {
    std::lock_guard lock(mutex_);
    timers_.push(Timer{when, task});
  }
  // Every worker may be asleep until a later timer.
  wake_.notify_all();
}

void Runtime::finished(Task::Handle task) {
  {
    std::lock_guard lock(mutex_);
    running_.erase(task.address());
  }
  task.destroy();
}

void Runtime::work() {
  current_runtime = this;
  std::unique_lock lock(mutex_);
  while (!stopped_) {
    const auto now = std::chrono::steady_clock::now();
    while (!timers_.empty() && timers_.top().when <= now) {
      ready_.push_back(timers_.top().task);
      timers_.pop();
    }
    if (!ready_.empty()) {
      const std::coroutine_handle<> task = ready_.front();
      ready_.pop_front();
      lock.unlock();
      task.resume();
      lock.lock();
      continue;
    }
    if (timers_.empty()) {
      wake_.wait(lock);
    } else {
      // A copy: the queue may grow, and move its timers, while this thread waits.
      const auto next = timers_.top().when;
      wake_.wait_until(lock, next);
    }
  }
}

void Runtime::shutdown() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  wake_.notify_all();
  // A task that drops the last hold on the application ends the pool from one of its own threads: that
  // thread finishes its task and leaves, and the frames stay, since one of them is still running.
  bool on_own_thread = false;
  for (auto& thread : threads_) {
    if (!thread.joinable()) continue;
    if (thread.get_id() == std::this_thread::get_id()) {
      thread.detach();
      on_own_thread = true;
    } else {
      thread.join();
    }
  }
  if (on_own_thread) return;
  // Every thread has stopped: the tasks left are suspended, and freeing the spawned frame frees the frames
  // it awaits with it.
  std::unordered_set<void*> abandoned;
  {
    std::lock_guard lock(mutex_);
    abandoned.swap(running_);
    ready_.clear();
    timers_ = {};
  }
  for (void* frame : abandoned) Task::Handle::from_address(frame).destroy();
}

}  // namespace detail
}  // namespace shell
