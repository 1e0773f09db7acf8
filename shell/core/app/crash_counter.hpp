#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <map>

#include "core/backend.hpp"

namespace shell::detail {

// How often each window's web process ended lately, so that a page that keeps crashing is not reloaded
// for ever. The clock is injectable for tests. UI thread only.
class CrashCounter {
 public:
  using Clock = std::chrono::steady_clock;
  // The crash that reaches `limit` within `span` gets the error page instead of one more reload.
  static constexpr int limit = 3;
  static constexpr Clock::duration span = std::chrono::minutes(1);

  explicit CrashCounter(std::function<Clock::time_point()> now = Clock::now) : now_(std::move(now)) {}

  // Counts one crash of `id` now. True when it is the `limit`-th within the last `span`.
  bool crashed_too_often(WindowId id);
  void forget(WindowId id) { crashes_.erase(id); }

 private:
  std::function<Clock::time_point()> now_;
  std::map<WindowId, std::deque<Clock::time_point>> crashes_;
};

}  // namespace shell::detail
