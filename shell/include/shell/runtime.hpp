#pragma once

#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <string>
#include <utility>

namespace shell {

namespace detail {
class Runtime;
}

// A unit of asynchronous work on the shell's worker pool: a coroutine that returns nothing. It starts when
// it is spawned (AppHandle::spawn) or awaited by another task, and awaiting it resumes the awaiting task
// once it has finished, with its exception, if it threw, rethrown there.
class [[nodiscard]] Task {
 public:
  struct promise_type {
    std::coroutine_handle<> continuation;
    std::exception_ptr failure;
    // A spawned task (one that nothing awaits): the pool that runs it, which frees it when it ends.
    detail::Runtime* owner = nullptr;
    std::string name;

    Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct Finish {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> self) noexcept;
      void await_resume() noexcept {}
    };
    Finish final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { failure = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() {
    if (handle_) handle_.destroy();
  }

  bool await_ready() const noexcept { return false; }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept {
    handle_.promise().continuation = awaiting;
    return handle_;
  }
  void await_resume() const {
    if (handle_.promise().failure) std::rethrow_exception(handle_.promise().failure);
  }

  // The coroutine, handed over to whoever runs it from now on.
  Handle release() noexcept { return std::exchange(handle_, {}); }

 private:
  explicit Task(Handle handle) : handle_(handle) {}
  Handle handle_;
};

// Suspends the calling task for `duration` of monotonic time. Only tasks on the worker pool may await it.
Task sleep_for(std::chrono::steady_clock::duration duration);

}  // namespace shell
