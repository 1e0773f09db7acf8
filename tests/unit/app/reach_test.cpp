// Pop-ups, the system's handlers and permissions as the core carries them out with its windows.
#include <gtest/gtest.h>

#include <algorithm>

#include "headless_app.hpp"

namespace lumetra::test {
namespace {

using shell::PagePermission;
using shell::PermissionAnswer;
using shell::Reach;

// Passed as the address of the asking document. Main itself is at the root of the same site.
const std::string app_page = "https://study.example/course";

bool journalled(HeadlessApp& app, const std::string& entry) {
  const auto journal = app.backend().journal();
  return std::find(journal.begin(), journal.end(), entry) != journal.end();
}

// Looks the window up by name on each call, so it is meant for use while main is open.
shell::WindowId main_window(HeadlessApp& app) { return *app.backend().window_id("main"); }

// Four pop-ups can be open at a time: of five requests the first four are granted and the fifth is
// refused.
TEST(PageReach, PopUpsAreBoundedAndGoWithTheirOpener) {
  HeadlessApp app;
  app.backend().started().wait();
  auto& backend = app.backend();
  std::vector<shell::detail::NewWindowAnswer> answers;
  for (int i = 0; i < 5; ++i) answers.push_back(backend.page_opens_window(main_window(app), app_page, "https://id.example/", true, false));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(answers[static_cast<std::size_t>(i)].reach, Reach::popup) << i;
  EXPECT_EQ(answers[4].reach, Reach::refused);

  // One closed by the person makes room for another; a pop-up's own pop-up is owned by it.
  backend.person_closes(answers[0].popup);
  // Three of the four are left after the closing, so this one makes four again.
  const auto again = backend.page_opens_window(main_window(app), app_page, "https://id.example/", true, false);
  ASSERT_EQ(again.reach, Reach::popup);
  // Makes room once more: three remain, and the nested pop-up below is the fourth.
  backend.person_closes(answers[1].popup);
  const auto nested = backend.page_opens_window(again.popup, "https://id.example/", "https://id.example/2", true, false);
  ASSERT_EQ(nested.reach, Reach::popup);

  // The opener goes: its pop-ups with it, and theirs with them.
  backend.person_closes(main_window(app));
  app.run().drain();
  // The first two were closed by hand above, so these four are the ones still open. The nested one
  // belongs to another pop-up and not to main, so its entry proves that closing passes down more
  // than one level.
  for (const auto popup : {answers[2].popup, answers[3].popup, again.popup, nested.popup}) {
    EXPECT_TRUE(journalled(app, "close popup " + std::to_string(popup))) << popup;
  }
}

TEST(PageReach, APopUpNeverReachesTheLocalPages) {
  HeadlessApp app;
  app.backend().started().wait();
  auto& backend = app.backend();
  const auto popup = backend.page_opens_window(main_window(app), app_page, "about:blank", true, false).popup;
  // Id 0 means that no pop-up was made.
  ASSERT_NE(popup, 0u);
  struct Case {
    std::string from;
    std::string target;
    bool allowed;
  };
  const Case cases[] = {
      {"", "https://id.example/", true},
      {"", "lumetra://localhost/index.html", false},
      {"https://id.example/", "lumetra://localhost/offline.html", false},
  };
  for (const auto& c : cases) {
    // Starts as the opposite of what is expected, so the check fails if the call below never sets
    // it.
    bool allowed = !c.allowed;
    // The lambda writes to a local by reference and the result is read on the next line, so the
    // call has to be finished when it returns.
    backend.on_ui_thread([&](shell::detail::BackendHost& host) {
      allowed = host.allow_navigation(popup, {c.from, c.target, true});
    });
    EXPECT_EQ(allowed, c.allowed) << c.from << " -> " << c.target;
  }
  // Nor in a new window of its own.
  EXPECT_EQ(backend.page_opens_window(popup, "https://id.example/", "lumetra://localhost/index.html", true, false).reach,
            Reach::refused);
}

// None of the targets may be opened in the window. Mail and phone links are handed to the system,
// but only when the person started them; a file address is not handed on even then.
TEST(PageReach, MailLinksGoToTheSystemAndTheWindowStays) {
  HeadlessApp app;
  app.backend().started().wait();
  auto& backend = app.backend();
  struct Case {
    std::string target;
    bool user_initiated;
    bool handed;
  };
  const Case cases[] = {
      {"mailto:team@study.example", true, true},
      {"tel:+41000000000", true, true},
      {"mailto:again@study.example", false, false},
      {"file:///etc/passwd", true, false},
  };
  for (const auto& c : cases) {
    bool allowed = true;
    backend.on_ui_thread([&](shell::detail::BackendHost& host) {
      allowed = host.allow_navigation(main_window(app), {app_page, c.target, c.user_initiated});
    });
    EXPECT_FALSE(allowed) << c.target;
    EXPECT_EQ(journalled(app, "system " + c.target), c.handed) << c.target;
  }
  // A link out to another site goes to the system's browser; no window is made for it.
  EXPECT_EQ(backend.page_opens_window(main_window(app), app_page, "https://elsewhere.example/", true, true).reach,
            Reach::system);
  EXPECT_TRUE(journalled(app, "system https://elsewhere.example/"));
  // Still the address main was given at its start, so none of the requests above moved the window.
  EXPECT_EQ(backend.current_url(main_window(app)), "https://study.example/");
}

// An answer is kept for the study app's origin and the kind of permission. Other origins are
// denied without asking.
TEST(PageReach, ThePersonsAnswerHoldsForTheStudyAppOnly) {
  HeadlessApp app;
  app.backend().started().wait();
  auto ask = [&](const std::string& document, PagePermission what) {
    PermissionAnswer answer{};
    app.backend().on_ui_thread([&](shell::detail::BackendHost& host) {
      answer = host.on_permission_request(main_window(app), document, what);
    });
    return answer;
  };
  auto answer = [&](const std::string& document, PagePermission what, bool granted) {
    app.backend().on_ui_thread([&](shell::detail::BackendHost& host) { host.on_permission_answered(document, what, granted); });
  };
  // Granted before the person has answered anything, unlike the camera, which has to be asked for.
  EXPECT_EQ(ask(app_page, PagePermission::notifications), PermissionAnswer::granted);
  EXPECT_EQ(ask(app_page, PagePermission::camera), PermissionAnswer::ask);
  answer(app_page, PagePermission::camera, true);
  answer(app_page, PagePermission::location, false);
  // An answer given for another site must have no effect: the microphone is still to be asked for
  // in the study app, and stays denied for that site itself.
  answer("https://id.example/", PagePermission::microphone, true);
  // Another path of the same site, so the answer given on the course page holds here too.
  EXPECT_EQ(ask("https://study.example/other-page", PagePermission::camera), PermissionAnswer::granted);
  EXPECT_EQ(ask(app_page, PagePermission::location), PermissionAnswer::denied);
  EXPECT_EQ(ask(app_page, PagePermission::microphone), PermissionAnswer::ask);
  EXPECT_EQ(ask("https://id.example/", PagePermission::microphone), PermissionAnswer::denied);
}

}  // namespace
}  // namespace lumetra::test
