// Addresses from outside (a lumetra: link the system starts the program with): on the first start's command
// line, and handed over by a later start while the program runs.
#include <gtest/gtest.h>

#include <algorithm>

#include "headless_app.hpp"
#include "startup.hpp"

namespace lumetra::test {
namespace {

using shell::detail::InstanceClaim;
using shell::detail::LoadFailure;
using Journal = std::vector<std::string>;

// Main's configured address, which a start without an accepted address loads.
const std::string root = "https://study.example/";
const std::string assignment = "https://study.example/assignments/42";

// Drains the UI thread first, so what a test has just asked for is in the journal before it is
// read. The trailing space in a kind such as "load " ends the match at a whole word; the entries
// come back complete, with window and address.
Journal entries(HeadlessApp& app, std::string_view kind) {
  app.run().drain();
  Journal found;
  for (const auto& entry : app.backend().journal()) {
    if (entry.starts_with(kind)) found.push_back(entry);
  }
  return found;
}

// The lambda moves out of `arguments` through a reference, so it has to run while this function is
// still constructing the app, and only once.
HeadlessApp started_with(std::vector<std::string> arguments, InstanceClaim claim = InstanceClaim::first) {
  return HeadlessApp(two_window_context(), waits_for_signals(), [&](shell::testing::HeadlessBackend& backend) {
    backend.set_command_line(std::move(arguments));
    backend.set_claim(claim);
  });
}

// The drain puts main on screen before the paint, since a signal sent before the show does not
// count. A failed ASSERT leaves only this helper; the calling test goes on.
void hand_over(HeadlessApp& app) {
  ASSERT_TRUE(set_complete(app.handle(), app.state(), "frontend"));
  ASSERT_TRUE(set_complete(app.handle(), app.state(), "backend"));
  app.run().drain();
  app.paint("main");
}

TEST(OutsideAddress, AFirstStartOpensItsAddressInMainAndHandsOverAsUsual) {
  struct Case {
    std::vector<std::string> arguments;
    std::string main_loads;
  };
  const Case cases[] = {
      {{"lumetra://assignments/42"}, assignment},
      {{"lumetra:assignments/42", "--another"}, assignment},
      // A refused address leaves the start as it would have been.
      {{"lumetra://evil.example:443/"}, root},
      {{"https://evil.example/"}, root},
      {{}, root},
  };
  for (const Case& c : cases) {
    HeadlessApp app = started_with(c.arguments);
    // Main's first load waits for the loading window's first paint.
    EXPECT_EQ(entries(app, "load "), Journal{});
    app.paint("splashscreen");
    EXPECT_EQ(entries(app, "load "), Journal{"load main " + c.main_loads}) << c.arguments.size();
    hand_over(app);
    EXPECT_EQ(app.backend().window("main")->visible, true);
    EXPECT_EQ(app.backend().window("splashscreen")->open, false);
  }
}

TEST(OutsideAddress, ALaterStartHandsItsAddressOverAndEndsWith0) {
  // The claim entry keeps the address as the command line gave it, still with its lumetra: scheme
  // and not yet turned into a study address.
  const std::pair<std::vector<std::string>, Journal> cases[] = {
      {{"lumetra://assignments/42"}, {"claim lumetra://assignments/42"}},
      // A refused address is not handed over: the start only brings the program to the front.
      {{"lumetra://a b"}, {}},
      {{}, {}},
  };
  for (const auto& [arguments, claims] : cases) {
    HeadlessApp app = started_with(arguments, InstanceClaim::raised_running);
    EXPECT_EQ(app.run().wait_for_exit(), 0);
    EXPECT_EQ(entries(app, "claim "), claims);
    EXPECT_EQ(entries(app, "create "), Journal{});
  }
}

TEST(OutsideAddress, BeforeMainHasLoadedTheLastAddressBecomesItsFirstPage) {
  HeadlessApp app;
  // Both arrive while main's first load is held, so neither loads at once. The later one replaces
  // the earlier, and the single load that the paint releases goes to 42, not to 41 or the
  // configured root.
  app.backend().later_start_hands_address("lumetra://assignments/41");
  app.backend().later_start_hands_address("lumetra://assignments/42");
  EXPECT_EQ(entries(app, "load "), Journal{});
  // The program on screen comes to the front: the loading window, until the hand-over.
  EXPECT_EQ(entries(app, "raise "), (Journal{"raise splashscreen", "raise splashscreen"}));
  app.paint("splashscreen");
  EXPECT_EQ(entries(app, "load "), Journal{"load main " + assignment});
}

TEST(OutsideAddress, OnceMainIsOnScreenItOpensThereAndMainComesToTheFront) {
  HeadlessApp app;
  app.paint("splashscreen");
  hand_over(app);
  const auto loads_before = entries(app, "load ").size();
  // The scheme matches in capitals too, and the query and fragment are carried over to the study
  // address.
  app.backend().later_start_hands_address("LUMETRA://assignments/42?x=1#y");
  const Journal loads = entries(app, "load ");
  ASSERT_EQ(loads.size(), loads_before + 1);
  EXPECT_EQ(loads.back(), "load main " + assignment + "?x=1#y");
  EXPECT_EQ(entries(app, "raise "), Journal{"raise main"});
}

TEST(OutsideAddress, ARefusedAddressChangesNothing) {
  HeadlessApp app;
  app.paint("splashscreen");
  hand_over(app);
  // The hand-over ended with a drained paint, so the journal is settled here. Comparing it whole
  // also rules out a raise, not just a load.
  const Journal before = app.backend().journal();
  for (const char* address : {"lumetra://user@evil.example/", "lumetra://a\\b", "lumetra://a%00", "mailto:x@y",
                              "lumetra:///evil.example", ""}) {
    app.backend().later_start_hands_address(address);
  }
  app.run().drain();
  EXPECT_EQ(app.backend().journal(), before);
}

TEST(OutsideAddress, WhileTheOfflinePageShowsItBecomesThePageToReturnTo) {
  HeadlessApp app;
  app.paint("splashscreen");
  hand_over(app);
  app.backend().load_fails(*app.backend().window_id("main"), root, LoadFailure::connection_refused);
  ASSERT_EQ(entries(app, "load ").back(),
            "load main lumetra://localhost/offline.html?reason=refused&to=https%3A%2F%2Fstudy.example%2F");
  // Main stays on the offline page: the reason is kept and only the `to` value changes,
  // percent-encoded so that it remains one parameter.
  app.backend().later_start_hands_address("lumetra://assignments/42");
  EXPECT_EQ(entries(app, "load ").back(),
            "load main lumetra://localhost/offline.html?reason=refused&to=https%3A%2F%2Fstudy.example%2Fassignments%2F42");
}

TEST(OutsideAddress, ABurstLeavesMainOnTheLastAddress) {
  HeadlessApp app;
  app.paint("splashscreen");
  hand_over(app);
  for (int i = 0; i < 100; ++i) app.backend().later_start_hands_address("lumetra://assignments/" + std::to_string(i));
  // Only the last load is checked, so the addresses from 0 to 98 may load or be skipped.
  EXPECT_EQ(entries(app, "load ").back(), "load main https://study.example/assignments/99");
  EXPECT_EQ(app.backend().window("main")->current_url, "https://study.example/assignments/99");
}

}  // namespace
}  // namespace lumetra::test
