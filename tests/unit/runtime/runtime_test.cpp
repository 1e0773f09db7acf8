// The worker pool: tasks, timers, failures that end one task alone, and tasks abandoned at shutdown.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/runtime/runtime.hpp"

namespace {

using namespace std::chrono_literals;
using shell::Task;
using shell::detail::Runtime;

// The frame keeps a reference to `done`, so the promise must outlive the task's use of it. The
// time is taken after the wake-up, not at the spawn.
Task sleep_then_set(std::chrono::milliseconds delay, std::promise<std::chrono::steady_clock::time_point>& done) {
  co_await shell::sleep_for(delay);
  done.set_value(std::chrono::steady_clock::now());
}

Task fail_after(std::chrono::milliseconds delay) {
  co_await shell::sleep_for(delay);
  throw std::runtime_error("broken");
}

// Sets the promise on both paths, so a lost exception shows as "nothing" instead of leaving the
// test waiting.
Task catch_inner(std::promise<std::string>& caught) {
  try {
    co_await fail_after(1ms);
    caught.set_value("nothing");
  } catch (const std::exception& error) {
    caught.set_value(error.what());
  }
}

TEST(Runtime, TimersWakeTasksInTheirOwnOrder) {
  Runtime runtime(2);
  std::promise<std::chrono::steady_clock::time_point> late, early;
  const auto start = std::chrono::steady_clock::now();
  // The later timer is spawned first, so finishing in spawn order would fail the last check.
  runtime.spawn(sleep_then_set(120ms, late), "late");
  runtime.spawn(sleep_then_set(20ms, early), "early");
  const auto early_at = early.get_future().get();
  const auto late_at = late.get_future().get();
  EXPECT_GE(early_at - start, 20ms);
  EXPECT_GE(late_at - start, 120ms);
  EXPECT_LT(early_at, late_at);
}

TEST(Runtime, AnAwaitedTaskHandsItsExceptionToTheAwaitingOne) {
  Runtime runtime(2);
  std::promise<std::string> caught;
  runtime.spawn(catch_inner(caught), "catcher");
  EXPECT_EQ(caught.get_future().get(), "broken");
}

TEST(Runtime, ATaskThatThrowsEndsAloneAndThePoolGoesOn) {
  // With a single worker, a throw that ended its thread would leave nobody to run the second task.
  Runtime runtime(1);
  runtime.spawn(fail_after(0ms), "failing");
  std::promise<std::chrono::steady_clock::time_point> after;
  runtime.spawn(sleep_then_set(5ms, after), "after");
  // The limit turns a dead pool into a failure instead of a hang.
  EXPECT_EQ(after.get_future().wait_for(10s), std::future_status::ready);
}

// Holds a count of live frames: a frame that shutdown abandons must still be freed.
struct Alive {
  explicit Alive(std::shared_ptr<std::atomic<int>> count) : count_(std::move(count)) { ++*count_; }
  ~Alive() { --*count_; }
  std::shared_ptr<std::atomic<int>> count_;
};

// `alive` lives in the coroutine frame, so destroying the suspended frame lowers the count. It is
// made before `asleep` is set, so a test that waited on `asleep` sees 1.
Task sleep_long(std::shared_ptr<std::atomic<int>> count, std::promise<void>& asleep) {
  Alive alive(std::move(count));
  asleep.set_value();
  co_await shell::sleep_for(1h);
}

TEST(Runtime, ShutdownFreesTheTasksStillWaiting) {
  auto count = std::make_shared<std::atomic<int>>(0);
  std::promise<void> asleep;
  {
    Runtime runtime(2);
    runtime.spawn(sleep_long(count, asleep), "sleeper");
    asleep.get_future().wait();
    EXPECT_EQ(*count, 1);
    const auto before = std::chrono::steady_clock::now();
    runtime.shutdown();
    // Far below the hour's sleep, so shutdown cannot have waited for the timer.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
    EXPECT_EQ(*count, 0);
    // A task spawned after the end is dropped, not run.
    runtime.spawn(sleep_long(count, asleep), "late");
    EXPECT_EQ(*count, 0);
  }
  // The destructor has now run after an explicit shutdown; a frame freed twice would have pushed
  // the count below 0.
  EXPECT_EQ(*count, 0);
}

}  // namespace
