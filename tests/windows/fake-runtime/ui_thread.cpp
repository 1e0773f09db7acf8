/*
 * Runs tasks on the message loop of one thread by way of Win32 thread timers: `start` files each
 * task under its timer's id, and `on_timer` finds it there when the timer fires. The map has no
 * lock, so tasks have to be queued from that same thread.
 */
#include "ui_thread.hpp"

#include <windows.h>

#include <map>
#include <utility>

#include "event_log.hpp"

namespace fake {
namespace {

DWORD ui_thread_id = 0;

struct Timer {
  std::function<void()> task;
  bool repeats;
};
std::map<UINT_PTR, Timer> timers;

void CALLBACK on_timer(HWND, UINT, UINT_PTR id, DWORD) {
  const auto found = timers.find(id);
  if (found == timers.end()) return;
  if (found->second.repeats) {
    found->second.task();
    return;
  }
  // Stopped and taken out of the map before it runs, so the task may itself queue work, even under
  // the same timer id.
  KillTimer(nullptr, id);
  auto task = std::move(found->second.task);
  timers.erase(found);
  task();
}

void start(unsigned ms, std::function<void()> task, bool repeats) {
  const UINT_PTR id = SetTimer(nullptr, 0, ms, on_timer);
  if (id == 0) {
    log_event("timer_failed", {{"error", GetLastError()}});
    return;
  }
  timers[id] = Timer{std::move(task), repeats};
}

}  // namespace

void adopt_ui_thread() { ui_thread_id = GetCurrentThreadId(); }

// Until a thread has been adopted the id is 0, and any thread passes.
bool on_ui_thread() { return ui_thread_id == 0 || GetCurrentThreadId() == ui_thread_id; }

void later(unsigned ms, std::function<void()> task) { start(ms, std::move(task), false); }

void every(unsigned ms, std::function<void()> tick) { start(ms, std::move(tick), true); }

}  // namespace fake
