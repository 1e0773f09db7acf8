// A page that ignores input: never ended for it; the person is asked once it lasts, and only "reload"
// reloads. Decided in the core for every platform.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "headless_app.hpp"

namespace lumetra::test {
namespace {

using namespace std::chrono_literals;

// What the core asked the backend for about pages and questions, in order.
std::vector<std::string> asked_for(const std::vector<std::string>& journal) {
  std::vector<std::string> found;
  for (const auto& entry : journal) {
    if (entry.starts_with("ask ") || entry.starts_with("withdraw ") || entry.starts_with("restart ") ||
        entry.starts_with("load ")) {
      found.push_back(entry);
    }
  }
  return found;
}

// Waits, for as long as a slow machine may need, until the journal holds `count` entries `entry`.
bool until_journal_has(HeadlessApp& app, const std::string& entry, std::size_t count = 1) {
  for (int tries = 0; tries < 1000; ++tries) {
    app.run().drain();
    const auto journal = app.backend().journal();
    if (static_cast<std::size_t>(std::count(journal.begin(), journal.end(), entry)) >= count) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// A page that ignores input until the person is asked about it, with a patience no test waits for.
bool asked_about(HeadlessApp& app, shell::WindowId window) {
  app.run().set_unresponsive_patience(1ms);
  app.backend().page_responsive(window, false);
  return until_journal_has(app, "ask main");
}

TEST(UnresponsivePage, APageThatAnswersAgainBeforeThePatienceEndsIsLeftAlone) {
  HeadlessApp app;
  app.run().set_unresponsive_patience(1h);
  const auto main = *app.backend().window_id("main");
  app.backend().page_responsive(main, false);
  app.backend().page_responsive(main, false);  // the engine repeats it while it lasts
  app.backend().page_responsive(main, true);
  app.run().drain();
  EXPECT_EQ(asked_for(app.backend().journal()), std::vector<std::string>{});
}

TEST(UnresponsivePage, ThePersonIsAskedOnceAndTheQuestionGoesWhenThePageAnswers) {
  HeadlessApp app;
  const auto main = *app.backend().window_id("main");
  ASSERT_TRUE(asked_about(app, main));
  app.backend().page_responsive(main, false);
  app.backend().page_responsive(main, true);
  // An answer that comes after the page answered again changes nothing.
  app.backend().person_answers(main, true);
  app.run().drain();
  EXPECT_EQ(asked_for(app.backend().journal()), (std::vector<std::string>{"ask main", "withdraw main"}));
}

TEST(UnresponsivePage, WaitAsksAgainLaterAndOnlyReloadReloads) {
  HeadlessApp app;
  const auto main = *app.backend().window_id("main");
  ASSERT_TRUE(asked_about(app, main));
  app.backend().person_answers(main, false);
  ASSERT_TRUE(until_journal_has(app, "ask main", 2));
  app.backend().person_answers(main, true);
  ASSERT_TRUE(until_journal_has(app, "load main https://study.example/"));
  EXPECT_EQ(asked_for(app.backend().journal()),
            (std::vector<std::string>{"ask main", "ask main", "restart main", "load main https://study.example/"}));
}

TEST(UnresponsivePage, AnEndedProcessTakesItsQuestionWithIt) {
  HeadlessApp app;
  const auto main = *app.backend().window_id("main");
  ASSERT_TRUE(asked_about(app, main));
  app.backend().web_process_ends(main, shell::detail::WebProcessEnd::crashed);
  app.backend().person_answers(main, true);
  app.run().drain();
  EXPECT_EQ(asked_for(app.backend().journal()),
            (std::vector<std::string>{"ask main", "withdraw main", "load main https://study.example/"}));
}

}  // namespace
}  // namespace lumetra::test
