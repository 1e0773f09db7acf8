/*
 * Checks the hand-over from the loading window to main by comparing the headless backend's whole
 * journal with expected lists, so that an extra, missing or misplaced window action fails a test.
 * The Coordination tests report tasks through set_complete, drain so that the UI thread carries
 * out the requests, then paint main, which lets the close go ahead. An app serves for one
 * hand-over at most. The Startup tests cover a failing start and the rule of one shared value per
 * type.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "headless_app.hpp"
#include "startup.hpp"

namespace lumetra::test {
namespace {

using Journal = std::vector<std::string>;

// The splashscreen entry comes first although two_window_context lists main first: the journal
// follows the actions, not the configuration.
const Journal created{"create splashscreen visible", "create main hidden"};
// The state after both reports and before a paint. HeadlessApp's paint waits last an hour, so it
// holds until the test sends the signal.
const Journal shown{"create splashscreen visible", "create main hidden", "load main https://study.example/", "show main"};
// The close is asked for first, but carried out once main, shown meanwhile, has painted.
const Journal handed_over{"create splashscreen visible", "create main hidden", "load main https://study.example/", "show main", "painted main",
                          "close splashscreen"};

// Calls set_complete on the caller's own thread, past the bridge and its key. Drain before reading
// the journal, as the window actions are carried out on the UI thread.
shell::Result<void> report(HeadlessApp& app, std::string_view task) {
  return set_complete(app.handle(), app.state(), task);
}

TEST(Coordination, PageFirstThenNative) {
  HeadlessApp app;
  ASSERT_TRUE(report(app, "frontend"));
  app.run().drain();
  EXPECT_EQ(app.backend().journal(), created);
  ASSERT_TRUE(report(app, "backend"));
  app.run().drain();
  EXPECT_EQ(app.backend().journal(), shown);
  EXPECT_TRUE(app.backend().window("splashscreen")->open);
  app.paint("main");
  EXPECT_EQ(app.backend().journal(), handed_over);
  EXPECT_TRUE(app.backend().window("main")->visible);
  EXPECT_FALSE(app.backend().window("splashscreen")->open);
}

TEST(Coordination, NativeFirstThenThePageWhoseAnswerComesAfterTheRequests) {
  HeadlessApp app;
  ASSERT_TRUE(report(app, "backend"));
  Journal at_answer;
  auto answered = std::make_shared<std::promise<std::string>>();
  const shell::Json message{{"key", app.run().bridge_key()}, {"cmd", "set_complete"}, {"payload", {{"task", "frontend"}}}};
  app.backend().deliver_message(*app.backend().window_id("splashscreen"), "lumetra://localhost/index.html",
                                message.dump(), [&, answered](std::string envelope) {
                                  // Taken before set_value, so that get() below orders this write
                                  // before the test reads at_answer. Being equal to shown, it
                                  // proves that main was shown before the page had its answer.
                                  at_answer = app.backend().journal();
                                  answered->set_value(std::move(envelope));
                                });
  EXPECT_EQ(answered->get_future().get(), ok(nullptr));
  EXPECT_EQ(at_answer, shown);
  app.paint("main");
  EXPECT_EQ(app.backend().journal(), handed_over);
}

TEST(Coordination, RepeatedReportsHandOverOnce) {
  HeadlessApp app;
  ASSERT_TRUE(report(app, "frontend"));
  ASSERT_TRUE(report(app, "frontend"));
  ASSERT_TRUE(report(app, "backend"));
  // Late reports after the hand-over change nothing and are not refused.
  ASSERT_TRUE(report(app, "frontend"));
  ASSERT_TRUE(report(app, "backend"));
  app.run().drain();
  app.paint("main");
  EXPECT_EQ(app.backend().journal(), handed_over);
}

TEST(Coordination, RefusedNamesChangeNothingAndLaterReportsStillWork) {
  HeadlessApp app;
  // Near misses of the two names: other case, a trailing space or newline, a prefix, empty text.
  // Names are matched exactly, without trimming or case folding.
  for (const char* task : {"Frontend", "frontend ", "", "back", "backend\n", "FRONTEND"}) {
    const auto refused = report(app, task);
    ASSERT_FALSE(refused) << task;
    EXPECT_EQ(refused.error().message, "invalid task completed!");
  }
  {
    std::lock_guard guard(app.state().lock);
    EXPECT_FALSE(app.state().state.frontend_done);
    EXPECT_FALSE(app.state().state.backend_done);
  }
  ASSERT_TRUE(report(app, "frontend"));
  ASSERT_TRUE(report(app, "backend"));
  app.run().drain();
  app.paint("main");
  EXPECT_EQ(app.backend().journal(), handed_over);
}

TEST(Coordination, NativeReportAloneShowsNothing) {
  HeadlessApp app;
  ASSERT_TRUE(report(app, "backend"));
  app.run().drain();
  EXPECT_EQ(app.backend().journal(), created);
  EXPECT_FALSE(app.backend().window("main")->visible);
}

TEST(Coordination, ConcurrentReportsFromManyThreadsHandOverExactlyOnce) {
  for (int round = 0; round < 20; ++round) {
    HeadlessApp app;
    std::vector<std::thread> reporters;
    for (int i = 0; i < 8; ++i) {
      reporters.emplace_back([&app, i] {
        // The parity of i + n mixes the order: thread 0 starts with frontend, thread 1 with
        // backend. Of a round's 200 reports, 100 name each task.
        for (int n = 0; n < 25; ++n) (void)report(app, (i + n) % 2 == 0 ? "frontend" : "backend");
      });
    }
    for (auto& reporter : reporters) reporter.join();
    app.run().drain();
    app.paint("main");
    EXPECT_EQ(app.backend().journal(), handed_over);
  }
}

TEST(Coordination, WithoutALoadingWindowMainIsStillShown) {
  HeadlessApp app;
  app.backend().person_closes(*app.backend().window_id("splashscreen"));
  app.run().drain();
  // Closing the only window on screen ends the program: a hidden main must not linger.
  EXPECT_EQ(app.run().wait_for_exit(), 0);
  // No task was reported, and the journal has neither a load nor a show of main before the quit.
  EXPECT_EQ(app.backend().journal(), (Journal{"create splashscreen visible", "create main hidden",
                                              "close splashscreen", "quit"}));
}

TEST(Coordination, WithoutAMainWindowTheLoadingWindowStays) {
  auto context = two_window_context();
  // Drops main, which two_window_context puts first; with another order there, this would drop the
  // loading window instead.
  context.config.windows.erase(context.config.windows.begin());
  HeadlessApp app(std::move(context));
  ASSERT_TRUE(report(app, "frontend"));
  ASSERT_TRUE(report(app, "backend"));
  app.run().drain();
  EXPECT_EQ(app.backend().journal(), (Journal{"create splashscreen visible"}));
  EXPECT_TRUE(app.backend().window("splashscreen")->open);
}

TEST(Coordination, ClosingMainAfterTheHandOverEndsTheProgram) {
  HeadlessApp app;
  ASSERT_TRUE(report(app, "frontend"));
  ASSERT_TRUE(report(app, "backend"));
  app.run().drain();
  app.paint("main");
  app.backend().person_closes(*app.backend().window_id("main"));
  EXPECT_EQ(app.run().wait_for_exit(), 0);
  EXPECT_EQ(app.backend().journal().back(), "quit");
}

TEST(Startup, FailuresWhileStartingEndTheProgramWith101) {
  struct Case {
    const char* name;
    std::function<void(shell::testing::HeadlessBackend&)> prepare;
    shell::StartupHook hook;
    const char* message;
  };
  // Each row fails one step of the start: the creation of a window, or the startup hook. A null
  // prepare or hook leaves the other step alone.
  const Case cases[] = {
      {"window", [](auto& backend) { backend.fail_next_window("no web engine"); }, nullptr,
       "Failed to setup app: no web engine\n"},
      {"hook", nullptr, [](shell::AppHandle) -> shell::Result<void> { return shell::fail("hook refused"); },
       "Failed to setup app: hook refused\n"},
  };
  for (const auto& c : cases) {
    shell::Builder builder;
    if (c.hook) builder.on_startup(c.hook);
    // Capturing starts before the run is built, because the start itself can write the message,
    // and ends after wait_for_exit.
    testing::internal::CaptureStderr();
    shell::testing::HeadlessRun run(std::move(builder), two_window_context(), c.prepare);
    EXPECT_EQ(run.wait_for_exit(), 101) << c.name;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.name;
  }
}

TEST(Startup, SharedStateHoldsOneValuePerType) {
  shell::Builder builder;
  EXPECT_TRUE(builder.manage<SharedSetupState>());
  const auto second = builder.manage<SharedSetupState>();
  ASSERT_FALSE(second);
}

}  // namespace
}  // namespace lumetra::test
