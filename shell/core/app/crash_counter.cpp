/*
 * Keeps recent crash times per window, oldest first, dropping those a full span old before
 * counting.
 */
#include "core/app/crash_counter.hpp"

namespace shell::detail {

bool CrashCounter::crashed_too_often(WindowId id) {
  const auto now = now_();
  auto& times = crashes_[id];
  while (!times.empty() && now - times.front() >= span) times.pop_front();
  times.push_back(now);
  return times.size() >= static_cast<std::size_t>(limit);
}

}  // namespace shell::detail
