#pragma once

#include <chrono>
#include <functional>

#include <asio/awaitable.hpp>

namespace shell {

// A unit of asynchronous work on the shell's worker pool.
using Task = asio::awaitable<void>;

// Suspends the calling task for `duration` of monotonic time.
Task sleep_for(std::chrono::steady_clock::duration duration);

}  // namespace shell
