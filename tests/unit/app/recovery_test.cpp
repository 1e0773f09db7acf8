// What a window shows after its web process ended or its top-level load failed, decided in the core.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "core/app/crash_counter.hpp"
#include "core/app/recovery_page.hpp"
#include "headless_app.hpp"
#include "startup.hpp"

namespace lumetra::test {
namespace {

using namespace std::chrono_literals;
using shell::detail::CrashCounter;
using shell::detail::LoadFailure;
using shell::detail::WebProcessEnd;
using Journal = std::vector<std::string>;

const std::string main_page = "https://study.example/";
const std::string offline_page = "lumetra://localhost/offline.html";

std::vector<std::string> loads(const Journal& journal) {
  std::vector<std::string> found;
  for (const auto& entry : journal) {
    if (entry.starts_with("load ")) found.push_back(entry.substr(5));
  }
  return found;
}

TEST(CrashCounter, TheThirdCrashWithinAMinuteIsTooMany) {
  struct Case {
    const char* name;
    // Offsets are from the first crash, not from the one before: 0, 30 and 59 seconds put three
    // crashes within one minute.
    std::vector<std::chrono::seconds> crashes;  // since the first
    std::vector<bool> too_many;                 // after each
  };
  // A crash exactly 60 s old no longer counts: with 0, 30 and 60 the third sees only two. In the
  // last case the crash at 0 has dropped out by 100, so 100, 101 and 102 make three and only the
  // last is too many.
  const Case cases[] = {
      {"one", {0s}, {false}},
      {"three quickly", {0s, 1s, 2s}, {false, false, true}},
      {"three in just under a minute", {0s, 30s, 59s}, {false, false, true}},
      {"the first is a minute old by the third", {0s, 30s, 60s}, {false, false, false}},
      {"slow and steady", {0s, 40s, 80s, 120s, 160s}, {false, false, false, false, false}},
      {"a fourth right after", {0s, 1s, 2s, 3s}, {false, false, true, true}},
      {"a burst after a quiet time", {0s, 100s, 101s, 102s}, {false, false, false, true}},
  };
  for (const auto& c : cases) {
    CrashCounter::Clock::time_point now{};
    // The counter reads the time through this function, so the test moves `now` by hand and needs
    // no sleeping. `now` is captured by reference and has to outlive the counter.
    CrashCounter counter([&now] { return now; });
    for (std::size_t i = 0; i < c.crashes.size(); ++i) {
      now = CrashCounter::Clock::time_point{} + c.crashes[i];
      // The call records a crash as well as giving the answer, so it must be made exactly once per
      // crash.
      EXPECT_EQ(counter.crashed_too_often(1), c.too_many[i]) << c.name << ", crash " << i + 1;
    }
  }
}

TEST(CrashCounter, CountsEachWindowOnItsOwn) {
  // Uses the default clock; the calls follow each other well within a minute. Window 2's crash
  // does not add to window 1's two, and `forget` starts window 1 again from nothing.
  CrashCounter counter;
  EXPECT_FALSE(counter.crashed_too_often(1));
  EXPECT_FALSE(counter.crashed_too_often(1));
  EXPECT_FALSE(counter.crashed_too_often(2));
  EXPECT_TRUE(counter.crashed_too_often(1));
  counter.forget(1);
  EXPECT_FALSE(counter.crashed_too_often(1));
}

TEST(RecoveryPage, IsServedOnlyWithAReturnAddressOfTheStudyAppOrOfTheStoredPages) {
  const std::vector<std::string> remote{"https://study.example/"};
  struct Case {
    const char* request;
    bool allowed;
  };
  // A request without `to` is allowed. Otherwise every `to` must name the study origin or a stored
  // page, with scheme, host and port all matching, so a good first value does not excuse a bad
  // second one. Names are decoded before they are compared: %74 is "t", so "%74o" is "to" as well.
  // Browsers read a backslash in an https address as a slash, which would make elsewhere.example
  // the host in the %5C case. An @ is refused before the host but allowed in a path or query.
  const Case cases[] = {
      {"lumetra://localhost/offline.html", true},
      {"lumetra://localhost/offline.html?reason=refused", true},
      {"lumetra://localhost/offline.html?reason=refused&to=https%3A%2F%2Fstudy.example%2F", true},
      {"lumetra://localhost/offline.html?to=https%3A%2F%2Fstudy.example%2Fdeck%3Fid%3D3", true},
      {"lumetra://localhost/offline.html?to=https://study.example/deck#top", true},
      {"lumetra://localhost/offline.html?to=lumetra%3A%2F%2Flocalhost%2Findex.html", true},
      {"lumetra://localhost/offline.html?to=https%3A%2F%2Felsewhere.example%2F", false},
      {"lumetra://localhost/offline.html?to=http%3A%2F%2Fstudy.example%2F", false},
      {"lumetra://localhost/offline.html?to=https%3A%2F%2Fstudy.example%3A8443%2F", false},
      {"lumetra://localhost/offline.html?to=javascript%3Aalert(1)", false},
      {"lumetra://localhost/offline.html?to=data%3Atext%2Fhtml%2Cx", false},
      {"lumetra://localhost/offline.html?to=%2F%2Felsewhere.example%2F", false},
      {"lumetra://localhost/offline.html?to=https%3A%2F%2Felsewhere.example%5C%40study.example%2F", false},
      {"lumetra://localhost/offline.html?to=https%3A%2F%2Fuser%40study.example%2F", false},
      {"lumetra://localhost/offline.html?to=https%3A%2F%2Fstudy.example%2F%40me%3Fa%3Db%40c", true},
      {"lumetra://localhost/offline.html?to=https%3A%2F%2Fstudy.example%2Fa%20b", false},
      {"lumetra://localhost/offline.html?to=", false},
      {"lumetra://localhost/offline.html?to=https%3A%2F%2Fstudy.example%2F&to=https%3A%2F%2Felsewhere.example%2F", false},
      {"lumetra://localhost/offline.html?%74o=https%3A%2F%2Felsewhere.example%2F", false},
      // Any stored page: "offline" and unknown paths are served from the same file.
      {"lumetra://localhost/offline?to=https%3A%2F%2Felsewhere.example%2F", false},
      {"lumetra://localhost/index.html?to=https%3A%2F%2Felsewhere.example%2F", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shell::detail::return_address_allowed(c.request, "lumetra://localhost", remote), c.allowed) << c.request;
  }
}

TEST(Recovery, ACrashedPageIsReloadedTwiceAndThenReplacedByTheErrorPage) {
  // Nothing is painted or shown, so main's first load is still held, and the three loads in the
  // journal are the answers to the three crashes.
  HeadlessApp app;
  const auto main = *app.backend().window_id("main");
  // The crashes come within moments of each other, so the third reaches the limit of three in a
  // minute. The first two reload main's own address; the third loads the offline page, with that
  // address as the one to return to.
  for (int crash = 0; crash < 3; ++crash) app.backend().web_process_ends(main, WebProcessEnd::crashed);
  app.run().drain();
  EXPECT_EQ(loads(app.backend().journal()),
            (std::vector<std::string>{"main " + main_page, "main " + main_page,
                                      "main " + offline_page + "?reason=crashed&to=https%3A%2F%2Fstudy.example%2F"}));
  // Place and visibility are the backend's; the core asked for nothing else.
  EXPECT_FALSE(app.backend().window("main")->visible);
  EXPECT_TRUE(app.backend().window("main")->open);
}

TEST(Recovery, ACrashReloadsTheAddressTheWindowIsAt) {
  HeadlessApp app;
  const auto loading = *app.backend().window_id("splashscreen");
  // A process ended for its memory use is handled like a crash. The window's first page leaves no
  // load entry of its own, so the single entry is the reload, at the full address and not the
  // configured "index.html".
  app.backend().web_process_ends(loading, WebProcessEnd::memory_limit);
  app.run().drain();
  EXPECT_EQ(loads(app.backend().journal()), std::vector<std::string>{"splashscreen lumetra://localhost/index.html"});
}

// The rule for every kind of report both engines map theirs to: only a failure to reach the server shows the
// offline page; everything else leaves the page where it is.
TEST(Recovery, OnlyAFailureToReachTheStudyAppShowsTheOfflinePage) {
  struct Case {
    const char* window;
    std::string url;
    LoadFailure why;
    std::optional<std::string> shown;  // what the window loads, if anything
  };
  // The study app's root, percent-encoded as the return address. It is used when main's own page
  // failed and also when the failure was on another site.
  const std::string back = "&to=https%3A%2F%2Fstudy.example%2F";
  // Several failures share a reason: host_not_found and network_gone both read "offline",
  // connection_failed and connection_reset both "unreachable". The loading window gets no offline
  // page, even for a refused connection to the study app.
  const Case cases[] = {
      {"main", main_page, LoadFailure::host_not_found, offline_page + "?reason=offline" + back},
      {"main", main_page, LoadFailure::network_gone, offline_page + "?reason=offline" + back},
      {"main", main_page, LoadFailure::connection_refused, offline_page + "?reason=refused" + back},
      {"main", main_page, LoadFailure::connection_failed, offline_page + "?reason=unreachable" + back},
      {"main", main_page, LoadFailure::connection_reset, offline_page + "?reason=unreachable" + back},
      {"main", main_page, LoadFailure::certificate, offline_page + "?reason=certificate" + back},
      {"main", main_page, LoadFailure::timed_out, offline_page + "?reason=timed-out" + back},
      {"main", "https://study.example/deck?id=3", LoadFailure::connection_refused,
       offline_page + "?reason=refused&to=https%3A%2F%2Fstudy.example%2Fdeck%3Fid%3D3"},
      // Somewhere else (a sign-in service, say): back to the study app itself.
      {"main", "https://sign-in.example/", LoadFailure::host_not_found, offline_page + "?reason=offline" + back},
      // Stopped by the shell, the person, the page or the engine (window.stop(), a download, a link handed to
      // another program, a retry of its own): what was there stays.
      {"main", main_page, LoadFailure::cancelled, std::nullopt},
      {"main", main_page, LoadFailure::aborted, std::nullopt},
      // The server answered: its own page stays.
      {"main", main_page, LoadFailure::authentication_required, std::nullopt},
      {"main", main_page, LoadFailure::http_error, std::nullopt},
      // An engine that cannot say why has not shown the server to be out of reach.
      {"main", main_page, LoadFailure::unknown, std::nullopt},
      {"splashscreen", "lumetra://localhost/index.html", LoadFailure::unknown, std::nullopt},
      {"splashscreen", main_page, LoadFailure::connection_refused, std::nullopt},
  };
  for (const auto& c : cases) {
    // A new app for each case has no loads in its journal, because main's first one is held.
    // Whatever is found afterwards is the reaction to the failure, and an empty list means that
    // the page was left alone.
    HeadlessApp app;
    app.backend().load_fails(*app.backend().window_id(c.window), c.url, c.why);
    app.run().drain();
    const auto loaded = loads(app.backend().journal());
    EXPECT_EQ(loaded, c.shown ? std::vector<std::string>{std::string(c.window) + " " + *c.shown}
                              : std::vector<std::string>{})
        << c.window << " " << c.url << " " << shell::detail::describe(c.why);
    // Ties the two halves together: an address the core builds for the offline page must also pass
    // the check made on requests for that page, or the window would be refused its own error page.
    if (c.shown) {
      EXPECT_TRUE(shell::detail::return_address_allowed(*c.shown, "lumetra://localhost", {main_page}));
    }
  }
}

TEST(Recovery, TheHandOverGoesOnWithTheOfflinePageInMain) {
  HeadlessApp app;
  app.backend().load_fails(*app.backend().window_id("main"), main_page, LoadFailure::connection_refused);
  ASSERT_TRUE(set_complete(app.handle(), app.state(), "frontend"));
  ASSERT_TRUE(set_complete(app.handle(), app.state(), "backend"));
  // The show has to be carried out before the signal goes out. `deliver` is used instead of
  // `paint`, which would send from main's start address. The signal counts because the offline
  // page is what main now shows, although the address given here lacks the `to` part.
  app.run().drain();
  (void)app.deliver("main", shell::Json{{"key", app.run().bridge_key()}, {"signal", "painted"}}.dump(),
                    offline_page + "?reason=refused");
  const Journal journal = app.backend().journal();
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "show main"), 1);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "close splashscreen"), 1);
}

TEST(Recovery, ALoadingPageThatCrashedBeforeItReportedHandsOverOnce) {
  HeadlessApp app;
  app.backend().web_process_ends(*app.backend().window_id("splashscreen"), WebProcessEnd::crashed);
  // Lets the reload happen first, so the reports below arrive as they would from the reloaded
  // page.
  app.run().drain();
  // The reloaded page reports as the first one did; one of them may have reported before the crash.
  ASSERT_TRUE(set_complete(app.handle(), app.state(), "frontend"));
  ASSERT_TRUE(set_complete(app.handle(), app.state(), "backend"));
  // A repeated report after both parts are complete still succeeds, but must not start a second
  // hand-over; the count of one "show main" checks that.
  ASSERT_TRUE(set_complete(app.handle(), app.state(), "frontend"));
  app.run().drain();
  const Journal journal = app.backend().journal();
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "show main"), 1);
}

}  // namespace
}  // namespace lumetra::test
