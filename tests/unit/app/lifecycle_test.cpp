#include <gtest/gtest.h>

#include "headless_app.hpp"
#include "startup.hpp"

namespace lumetra::test {
namespace {

using Journal = std::vector<std::string>;

void report_both(HeadlessApp& app) {
  ASSERT_TRUE(set_complete(app.handle(), app.state(), "frontend"));
  ASSERT_TRUE(set_complete(app.handle(), app.state(), "backend"));
  app.run().drain();
}

// In the middle of the hand-over (main shown beneath, the loading window's close waiting for main's paint)
// nothing is waited for: every window closes and the program ends with status 0.
TEST(Lifecycle, ARequestToEndClosesEveryWindowAtOnceAndEndsWithStatus0) {
  HeadlessApp app;
  report_both(app);
  app.backend().system_asks_to_quit();
  EXPECT_EQ(app.run().wait_for_exit(), 0);
  const Journal journal = app.backend().journal();
  const Journal ending(journal.end() - 3, journal.end());
  EXPECT_EQ(ending, (Journal{"close main", "close splashscreen", "quit"}));
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "quit"), 1);
}

// The window that stays on screen comes to the front: the loading window before the hand-over, main from
// the moment the hand-over has shown it, never the loading window it is replacing.
TEST(Lifecycle, AnActivationRaisesTheWindowThatStaysOnScreen) {
  HeadlessApp app;
  app.backend().later_start_asks_to_activate();
  app.run().drain();
  report_both(app);
  app.backend().later_start_asks_to_activate();
  app.run().drain();
  app.paint("main");
  app.backend().later_start_asks_to_activate();
  app.run().drain();
  Journal raised;
  for (const auto& entry : app.backend().journal()) {
    if (entry.starts_with("raise ")) raised.push_back(entry);
  }
  EXPECT_EQ(raised, (Journal{"raise splashscreen", "raise main", "raise main"}));
}

}  // namespace
}  // namespace lumetra::test
