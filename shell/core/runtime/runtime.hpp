#pragma once

#include <memory>
#include <string>

#include <asio/thread_pool.hpp>

#include "shell/runtime.hpp"

namespace shell::detail {

// The worker pool on which command tasks and start-up tasks run. Tasks are C++20 coroutines; one that
// throws ends alone and leaves one line on stderr.
class Runtime {
 public:
  explicit Runtime(std::size_t threads);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  void spawn(Task task, std::string name);

  // Stops the pool, abandoning tasks that are still waiting, and joins its threads.
  void shutdown();

 private:
  asio::thread_pool pool_;
};

}  // namespace shell::detail
