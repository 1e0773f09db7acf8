#include "core/runtime/runtime.hpp"

#include <exception>

#include <asio/co_spawn.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include "shell/log.hpp"

namespace shell {

Task sleep_for(std::chrono::steady_clock::duration duration) {
  asio::steady_timer timer(co_await asio::this_coro::executor, duration);
  co_await timer.async_wait(asio::use_awaitable);
}

namespace detail {

Runtime::Runtime(std::size_t threads) : pool_(threads) {}

Runtime::~Runtime() { shutdown(); }

void Runtime::spawn(Task task, std::string name) {
  asio::co_spawn(pool_, std::move(task), [name = std::move(name)](std::exception_ptr failure) {
    if (!failure) return;
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& error) {
      log_line("task " + name + " failed: " + error.what());
    } catch (...) {
      log_line("task " + name + " failed with an unknown exception");
    }
  });
}

void Runtime::shutdown() {
  pool_.stop();
  pool_.join();
}

}  // namespace detail
}  // namespace shell
