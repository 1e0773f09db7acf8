// The "painted" signal and the close that waits for it, on the headless backend.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "headless_app.hpp"
#include "startup.hpp"

namespace lumetra::test {
namespace {

using Journal = std::vector<std::string>;

const std::string main_page = "https://study.example/";
// Where the loading window's configured "index.html" is served from, and so the document its own
// signals come from.
const std::string loading_page = "lumetra://localhost/index.html";

// Stops short of main's paint: main is shown and the loading window's close is left pending, so
// that each test decides what releases it. The drain makes sure the show has been carried out
// before the test goes on.
void hand_over(HeadlessApp& app) {
  ASSERT_TRUE(set_complete(app.handle(), app.state(), "frontend"));
  ASSERT_TRUE(set_complete(app.handle(), app.state(), "backend"));
  app.run().drain();
}

// Matches a whole entry, so "close splashscreen" is not found by a mere prefix.
bool contains(const Journal& journal, const std::string& entry) {
  return std::find(journal.begin(), journal.end(), entry) != journal.end();
}

// Each case runs in an app of its own, because a signal that counts changes the journal and may
// close the loading window. Two things are checked for each: whether the backend heard of the
// paint, and whether the loading window closed as a result.
TEST(Coordination, OnlyASignalWithThisLaunchsKeyFromTheWindowsOwnPageAfterItWentOnScreenCounts) {
  struct Case {
    const char* name;
    std::string window;
    // The message; "KEY" stands for this launch's bridge key.
    shell::Json message;
    std::string document_url;
    // Whether the signal goes out before main is shown. The loading window is on screen from its
    // creation, so its early signal counts; main is still hidden then, so the same signal from
    // main does not.
    bool before_hand_over;
    bool counts;
  };
  const shell::Json painted{{"key", "KEY"}, {"signal", "painted"}};
  const Case cases[] = {
      {"main after its show", "main", painted, main_page, false, true},
      {"main, another page of its site", "main", painted, "https://study.example/app/deck?id=3#top", false, true},
      {"loading window, held back since its creation", "splashscreen", painted, loading_page, true, true},
      {"main before its show", "main", painted, main_page, true, false},
      {"wrong key", "main", {{"key", std::string(32, '0')}, {"signal", "painted"}}, main_page, false, false},
      {"no key", "main", {{"signal", "painted"}}, main_page, false, false},
      {"another site", "main", painted, "https://elsewhere.example/", false, false},
      {"same host, other scheme", "main", painted, "http://study.example/", false, false},
      {"same host, other port", "main", painted, "https://study.example:8443/", false, false},
      {"a document without a host", "main", painted, "about:blank", false, false},
      {"no document", "main", painted, "", false, false},
      {"the loading page's address in main", "main", painted, loading_page, false, false},
      {"a signal that is also a call", "main", {{"key", "KEY"}, {"signal", "painted"}, {"cmd", "greet"}}, main_page,
       false, false},
      {"an unknown signal", "main", {{"key", "KEY"}, {"signal", "Painted"}}, main_page, false, false},
  };
  for (const auto& c : cases) {
    HeadlessApp app;
    shell::Json message = c.message;
    // The key differs from launch to launch and is known only once the app exists, so the table
    // holds a placeholder. `value` yields an empty string when the key is absent, which leaves the
    // "no key" case without one.
    if (message.value("key", "") == "KEY") message["key"] = app.run().bridge_key();
    if (!c.before_hand_over) hand_over(app);
    // `deliver` returns true if the message was answered. A signal gets no answer whether it
    // counts or not, and that includes the one that also carries a command.
    EXPECT_FALSE(app.deliver(c.window, message.dump(), c.document_url)) << c.name << ": a signal got an answer";
    if (c.before_hand_over) hand_over(app);
    const Journal journal = app.backend().journal();
    EXPECT_EQ(contains(journal, "painted " + c.window), c.counts) << c.name;
    // Only main's signal lets the loading window close.
    EXPECT_EQ(contains(journal, "close splashscreen"), c.counts && c.window == "main") << c.name;
  }
}

TEST(Coordination, LaterSignalsOfAWindowOnScreenReachTheBackendEachTime) {
  HeadlessApp app;
  hand_over(app);
  // `paint` drains before it returns, so both signals are in the journal when it is read. The
  // first releases the waiting close; the second is still passed on to the backend but must not
  // close the loading window again.
  app.paint("main");
  app.paint("main");
  const Journal journal = app.backend().journal();
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "painted main"), 2);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "close splashscreen"), 1);
}

TEST(Coordination, AWindowShownWithWhatItsPageDrewWhileHiddenNeedsNoSignal) {
  struct Case {
    const char* name;
    bool reported_before_show;
    bool loading_window_closes;
  };
  const Case cases[] = {
      {"reported once main is on screen", false, true},
      // Hidden, main may hold anything: only its page's signal or a report after the show counts.
      {"reported while main was still hidden", true, false},
  };
  for (const auto& c : cases) {
    HeadlessApp app;
    const auto main = *app.backend().window_id("main");
    // The same report is sent on one side of the show or the other. Sent before, it says nothing
    // about what is on screen later, and with waits of an hour the close stays pending to the end
    // of the test.
    if (c.reported_before_show) app.backend().shows_with_page(main);
    hand_over(app);
    if (!c.reported_before_show) app.backend().shows_with_page(main);
    app.run().drain();
    const Journal journal = app.backend().journal();
    EXPECT_EQ(contains(journal, "close splashscreen"), c.loading_window_closes) << c.name;
    // The close may be released by the backend's report, but no page has signalled, so no paint
    // may be recorded.
    EXPECT_FALSE(contains(journal, "painted main")) << c.name;
  }
}

// Short waits for signals that never come, looked at again every 10 ms.
shell::detail::PaintWaits waits_while_loading(std::chrono::steady_clock::duration while_loading,
                                              std::chrono::steady_clock::duration after_load) {
  using namespace std::chrono_literals;
  // `held_load` keeps its default here, so a test that uses these waits gets main's page loaded
  // through the show rather than through a shortened wait.
  shell::detail::PaintWaits waits{50ms, 50ms};
  waits.loading_check = 10ms;
  waits.while_loading = while_loading;
  waits.after_load = after_load;
  return waits;
}

TEST(Coordination, PagesThatNeverSignalHoldNothingForEver) {
  using namespace std::chrono_literals;
  // No window signals in this test, so only the waits can release the close: main's page is given
  // up on after 300 ms.
  HeadlessApp app(two_window_context(), waits_while_loading(300ms, 50ms));
  hand_over(app);
  // Looks every 10 ms, at most 1000 times, so a close that never comes fails the test after about
  // 10 s instead of hanging it.
  for (int i = 0; i < 1000 && !contains(app.backend().journal(), "close splashscreen"); ++i) {
    std::this_thread::sleep_for(10ms);
  }
  // The hand-over completes without main's signal, and the backend never hears of a paint that did not happen.
  EXPECT_EQ(app.backend().journal(),
            (Journal{"create splashscreen visible", "create main hidden", "load main https://study.example/", "show main", "close splashscreen"}));
}

TEST(Coordination, MainsPageLoadsOnceTheLoadingWindowHasPaintedOrAfterAWhile) {
  using namespace std::chrono_literals;
  const Journal created{"create splashscreen visible", "create main hidden"};
  const std::string loads_main = "load main " + main_page;
  {
    HeadlessApp app;
    app.run().drain();
    EXPECT_EQ(app.backend().journal(), created) << "main's page loaded before the loading window painted";
    // The first signal releases main's held load. The second must not load the page again, hence
    // the count of exactly one.
    app.paint("splashscreen");
    app.paint("splashscreen");
    const Journal journal = app.backend().journal();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), loads_main), 1);
  }
  {
    shell::detail::PaintWaits waits = waits_for_signals();
    // Only this wait is shortened. The others stay at an hour and nothing is shown or painted, so
    // a load seen here can come only from the held load running out.
    waits.held_load = 50ms;
    HeadlessApp app(two_window_context(), waits);
    for (int i = 0; i < 1000 && !contains(app.backend().journal(), loads_main); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(contains(app.backend().journal(), loads_main)) << "a loading window that never paints held main back";
  }
}

// The loading window shows a page stored with the program and main a remote one; the choice is
// already made when the windows are created, before any hand-over.
TEST(Coordination, OnlyTheProgramsOwnStoredPageIsDrawnWithoutTheGraphicsPipeline) {
  HeadlessApp app;
  app.run().drain();
  EXPECT_FALSE(app.backend().window("splashscreen")->accelerated_drawing);
  EXPECT_TRUE(app.backend().window("main")->accelerated_drawing) << "the remote application keeps the engine's choice";
}

// Polls for up to about 10 s and returns as soon as the close appears. The last look tells a close
// from a timeout, since the loop ends on either.
bool loading_window_closes_within_10s(HeadlessApp& app) {
  using namespace std::chrono_literals;
  for (int i = 0; i < 1000 && !contains(app.backend().journal(), "close splashscreen"); ++i) {
    std::this_thread::sleep_for(10ms);
  }
  return contains(app.backend().journal(), "close splashscreen");
}

TEST(Coordination, APageOfTheWindowsOwnOriginIsWaitedForPastTheLimitUntilItSignals) {
  using namespace std::chrono_literals;
  // The 50 ms waits run out long before the 500 ms sleep ends, while `while_loading` is an hour. A
  // close during the sleep would mean that the short limit was applied to a page that can still
  // signal.
  HeadlessApp app(two_window_context(), waits_while_loading(1h, 50ms));
  hand_over(app);
  std::this_thread::sleep_for(500ms);
  EXPECT_FALSE(contains(app.backend().journal(), "close splashscreen")) << "gave up on a page that will still signal";
  app.paint("main");
  EXPECT_TRUE(loading_window_closes_within_10s(app));
}

// A page of another origin has no bridge and never signals: it is judged by its loading.
TEST(Coordination, APageStillLoadingHoldsTheCloseUntilItHasLoadedAndHadItsMomentToPaint) {
  using namespace std::chrono_literals;
  HeadlessApp app(two_window_context(), waits_while_loading(1h, 1s));
  // Set before the hand-over, so the wait for main's paint begins with a page that is still
  // loading.
  app.backend().set_loading("main", true);
  hand_over(app);
  app.backend().page_moves_to("main", "https://sign-in.example/");
  std::this_thread::sleep_for(500ms);
  EXPECT_FALSE(contains(app.backend().journal(), "close splashscreen")) << "closed over a page still loading";
  app.backend().set_loading("main", false);
  // 50 ms is well below the 1 s of `after_load`, so a close by now would have skipped the time a
  // loaded page gets to paint. After that second the close must follow, far sooner than the hour
  // of `while_loading`.
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(contains(app.backend().journal(), "close splashscreen")) << "no moment to paint once loaded";
  EXPECT_TRUE(loading_window_closes_within_10s(app));
}

// The error page a load ends in never signals; a page loaded after it is waited for again.
TEST(Coordination, ALoadThatEndsInAnErrorPageHoldsTheCloseOnlyUntilTheLimit) {
  using namespace std::chrono_literals;
  using shell::detail::LoadFailure;
  // With `while_loading` at an hour, a close within 10 s shows that the short limit applies once
  // main's load has ended in one of these failures.
  for (const LoadFailure why : {LoadFailure::authentication_required, LoadFailure::http_error, LoadFailure::unknown}) {
    HeadlessApp app(two_window_context(), waits_while_loading(1h, 50ms));
    app.backend().load_fails(*app.backend().window_id("main"), main_page, why);
    hand_over(app);
    EXPECT_TRUE(loading_window_closes_within_10s(app)) << static_cast<int>(why);
  }
  {
    HeadlessApp app(two_window_context(), waits_while_loading(1h, 50ms));
    const auto main = *app.backend().window_id("main");
    app.backend().load_fails(main, main_page, LoadFailure::unknown);
    // Allowing a new navigation in main is what turns the waiting back on. The loop above has the
    // close arrive by itself after the same `unknown` failure; here 500 ms pass without it, and
    // main's signal is needed again.
    app.backend().on_ui_thread([&](shell::detail::BackendHost& host) {
      EXPECT_TRUE(host.allow_navigation(main, {"about:blank", main_page + "again", false}));
    });
    hand_over(app);
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(contains(app.backend().journal(), "close splashscreen")) << "gave up on a page loaded anew";
    app.paint("main");
    EXPECT_TRUE(loading_window_closes_within_10s(app));
  }
  // A cancelled or aborted load (a link the shell refused, a download) leaves the page that was there, which
  // will still signal.
  for (const LoadFailure why : {LoadFailure::cancelled, LoadFailure::aborted}) {
    HeadlessApp app(two_window_context(), waits_while_loading(1h, 50ms));
    app.backend().load_fails(*app.backend().window_id("main"), main_page, why);
    hand_over(app);
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(contains(app.backend().journal(), "close splashscreen")) << static_cast<int>(why);
  }
}

TEST(Coordination, APageThatNeverFinishesLoadingHoldsTheCloseOnlyForALimitedTime) {
  using namespace std::chrono_literals;
  HeadlessApp app(two_window_context(), waits_while_loading(300ms, 1s));
  // Left on to the end of the test, so the page is never seen as loaded and the close has to come
  // from the 300 ms cap on loading.
  app.backend().set_loading("main", true);
  hand_over(app);
  EXPECT_TRUE(loading_window_closes_within_10s(app));
}

TEST(Coordination, ACloseCarriedOutBeforeTheShowWasAskedForStillWaitsForMainsPaint) {
  HeadlessApp app;
  // The UI thread reaches the close while the show has not been asked for yet.
  ASSERT_TRUE(app.handle().get_window("splashscreen")->close());
  // Draining between the two requests fixes the order: the close is handled while main is still
  // hidden. It must stay pending rather than be carried out, or no window would be on screen until
  // main is shown.
  app.run().drain();
  ASSERT_TRUE(app.handle().get_window("main")->show());
  app.run().drain();
  EXPECT_EQ(app.backend().journal(),
            (Journal{"create splashscreen visible", "create main hidden", "load main https://study.example/", "show main"}));
  app.paint("main");
  EXPECT_EQ(app.backend().journal().back(), "close splashscreen");
}

TEST(Coordination, AClosingMainWindowReleasesTheCloseThatWaitsForIt) {
  HeadlessApp app;
  hand_over(app);
  // Main closes while the loading window's close is waiting for its paint. That wait lasts an hour
  // here, so an exit within the test means that closing main released it.
  app.backend().person_closes(*app.backend().window_id("main"));
  // With main gone nothing waits any more: the loading window closes and, with no window left, the program ends.
  EXPECT_EQ(app.run().wait_for_exit(), 0);
  EXPECT_EQ(app.backend().journal(), (Journal{"create splashscreen visible", "create main hidden", "load main https://study.example/", "show main",
                                              "close main", "close splashscreen", "quit"}));
}

}  // namespace
}  // namespace lumetra::test
