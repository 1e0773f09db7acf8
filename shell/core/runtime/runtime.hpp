#pragma once

#include <chrono>
#include <condition_variable>
#include <coroutine>
#include <deque>
#include <mutex>
#include <queue>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "shell/runtime.hpp"

namespace shell::detail {

// The worker pool on which command tasks and start-up tasks run, with the timers they sleep on. Tasks are
// C++20 coroutines; one that throws ends alone and leaves one line on stderr. Our own rather than a
// networking library's: the shell needs threads and timers, never sockets.
class Runtime {
 public:
  explicit Runtime(std::size_t threads);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  void spawn(Task task, std::string name);

  // Stops the pool, abandoning tasks that are still waiting (their frames are freed), and joins its threads.
  void shutdown();

  // The pool whose worker runs the calling thread, or null off the pool.
  static Runtime* current();
  // Resumes `task` on a worker once `when` has come.
  void resume_at(std::chrono::steady_clock::time_point when, std::coroutine_handle<> task);
  // Called by a spawned task as it ends: frees its frame.
  void finished(Task::Handle task);

 private:
  struct Timer {
    std::chrono::steady_clock::time_point when;
    std::coroutine_handle<> task;
    bool operator>(const Timer& other) const { return when > other.when; }
  };
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::coroutine_handle<>> ready_;
  std::priority_queue<Timer, std::vector<Timer>, std::greater<>> timers_;
  // Spawned tasks that have not ended: what shutdown frees.
  std::unordered_set<void*> running_;
  bool stopped_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace shell::detail
