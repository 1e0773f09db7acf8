#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <thread>
#include <vector>

#include "headless_app.hpp"
#include "startup.hpp"

namespace lumetra::test {
namespace {

// 64 threads at once: native reports straight through the handle and from tasks on the worker pool, the
// page's report and greet calls through the bridge from both windows, and window look-ups. ThreadSanitizer
// watches the runtime, the handle and the hand-over; the journal shows the hand-over happened once.
TEST(Concurrency, SixtyFourThreadsReportAndCallAtOnceAndHandOverExactlyOnce) {
  constexpr int threads = 64;
  constexpr int rounds = 8;
  HeadlessApp app;
  const shell::AppHandle handle = app.handle();
  const auto main = *app.backend().window_id("main");
  const auto loading = *app.backend().window_id("splashscreen");
  const std::string key = app.run().bridge_key();
  const std::string report_call = shell::Json{{"key", key}, {"cmd", "set_complete"}, {"payload", {{"task", "frontend"}}}}.dump();
  const std::string greet_call = shell::Json{{"key", key}, {"cmd", "greet"}, {"payload", {{"name", "x"}}}}.dump();

  std::atomic<int> sent{0};
  std::atomic<int> answered{0};
  std::atomic<int> wrong_answers{0};
  std::atomic<int> tasks_done{0};
  int tasks = 0;
  std::latch start(threads);
  std::vector<std::thread> workers;
  for (int i = 0; i < threads; ++i) {
    if (i % 4 == 3) tasks += rounds;
    workers.emplace_back([&, i] {
      start.arrive_and_wait();
      for (int n = 0; n < rounds; ++n) {
        switch (i % 4) {
          case 0:
            (void)set_complete(handle, *handle.state<SharedSetupState>(), n % 2 == 0 ? "backend" : "frontend");
            break;
          case 1:
            ++sent;
            app.backend().deliver_message(loading, "lumetra://localhost/index.html", report_call,
                                          [&](std::string answer) {
                                            if (answer != ok(nullptr)) ++wrong_answers;
                                            ++answered;
                                          });
            break;
          case 2:
            ++sent;
            app.backend().deliver_message(main, "https://study.example/", greet_call, [&](std::string answer) {
              if (answer != ok("Hello x from C++!")) ++wrong_answers;
              ++answered;
            });
            (void)handle.get_window(n % 2 == 0 ? "main" : "splashscreen");
            break;
          default:
            handle.spawn(
                [](shell::AppHandle owner, std::atomic<int>& done) -> shell::Task {
                  (void)set_complete(owner, *owner.state<SharedSetupState>(), "backend");
                  ++done;
                  co_return;
                }(handle, tasks_done),
                "report");
            break;
        }
      }
    });
  }
  for (auto& worker : workers) worker.join();
  // Every call and task finishes before main paints, so the loading window is still there for all of them.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while ((answered < sent || tasks_done < tasks) && std::chrono::steady_clock::now() < deadline) {
    app.run().drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(answered, sent);
  EXPECT_EQ(tasks_done, tasks);
  EXPECT_EQ(wrong_answers, 0);
  app.run().drain();
  app.paint("main");
  const std::vector<std::string> handed_over{"create splashscreen visible", "create main hidden", "load main https://study.example/", "show main",
                                             "painted main", "close splashscreen"};
  EXPECT_EQ(app.backend().journal(), handed_over);
}

}  // namespace
}  // namespace lumetra::test
