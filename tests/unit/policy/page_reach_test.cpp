/*
 * Checks what a page may bring about outside its own document: opening windows, handing addresses
 * to the system, using permissions and choosing pop-up sizes. Each decision is a plain function of
 * its arguments, the number of open pop-ups included, so the tests need no window or engine. The
 * app's origin is passed in as well, and the answers for links and permissions turn on comparing
 * it with the target or the document.
 */
#include "core/policy/page_reach.hpp"

#include <gtest/gtest.h>

namespace {

using shell::PagePermission;
using shell::PermissionAnswer;
using shell::Reach;

// A bare origin without a trailing slash, the form that document and target origins are compared
// with.
constexpr std::string_view app = "https://study.example";

TEST(PageReach, NewWindows) {
  // `link` separates a link opened in a new window from a window asked for by a script;
  // `popups_open` is the number already open before this request.
  struct Case {
    std::string_view target;
    bool user_initiated;
    bool link;
    std::size_t popups_open;
    Reach reach;
  };
  // Three open pop-ups still leave room for one more, four do not, so four is the limit. It
  // applies to pop-ups alone: the link to elsewhere.example goes to the system even with four
  // open. No row gets anything without a click, and the app's own origin includes its port, so
  // :8443 counts as elsewhere.
  const Case cases[] = {
      // A script's pop-up, of any origin, answering a click: sign-in pop-ups.
      {"https://study.example/signin", true, false, 0, Reach::popup},
      {"https://id.example/authorize?client=study", true, false, 0, Reach::popup},
      {"", true, false, 0, Reach::popup},
      {"about:blank", true, false, 3, Reach::popup},
      // Without a click, nothing; nor past the bound.
      {"https://study.example/signin", false, false, 0, Reach::refused},
      {"https://id.example/", true, false, 4, Reach::refused},
      // A link the person opens in a new window: the app's own is a pop-up, anything else the system's.
      {"https://study.example/help", true, true, 0, Reach::popup},
      {"https://study.example:8443/help", true, true, 0, Reach::system},
      {"http://study.example/help", true, true, 0, Reach::system},
      {"https://elsewhere.example/", true, true, 4, Reach::system},
      {"https://elsewhere.example/", false, true, 0, Reach::refused},
      // Addresses the engine does not show, whether a link or a script asked.
      {"mailto:team@study.example", true, true, 0, Reach::system},
      {"tel:+41000000000", true, false, 0, Reach::system},
      {"MAILTO:team@study.example", true, true, 0, Reach::system},
      {"file:///etc/passwd", true, true, 0, Reach::refused},
      {"ms-settings:privacy", true, false, 0, Reach::refused},
      {"ftp://files.example/", true, true, 0, Reach::refused},
  };
  for (const auto& c : cases) {
    const auto decision = shell::decide_new_window({c.target, c.user_initiated, c.link}, app, c.popups_open);
    EXPECT_EQ(decision.reach, c.reach) << c.target << " click " << c.user_initiated << " link " << c.link;
    // Holds in both directions: a refusal must give a reason, and any other decision must leave it
    // empty.
    EXPECT_EQ(decision.reach == Reach::refused, !decision.reason.empty()) << c.target;
  }
}

TEST(PageReach, AddressesInTheWindow) {
  struct Case {
    std::string_view target;
    bool user_initiated;
    Reach reach;
  };
  // Addresses the engine handles itself pass without a click. Mail and telephone addresses need
  // one, because they start another program. Anything else is refused even after a click,
  // including text with no scheme or with nothing before the colon.
  const Case cases[] = {
      {"https://study.example/next", false, Reach::engine},
      {"lumetra://localhost/index.html", false, Reach::engine},
      {"about:blank", false, Reach::engine},
      {"javascript:void(0)", false, Reach::engine},
      {"mailto:team@study.example", true, Reach::system},
      {"tel:+41000000000", true, Reach::system},
      {"mailto:team@study.example", false, Reach::refused},
      {"file:///home/", true, Reach::refused},
      {"steam://run/1", true, Reach::refused},
      {"no scheme at all", true, Reach::refused},
      {":empty-scheme", true, Reach::refused},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shell::decide_in_window(c.target, c.user_initiated).reach, c.reach) << c.target;
  }
}

TEST(PageReach, PermissionsAreTheStudyAppsAlone) {
  struct Case {
    std::string_view document;
    // Varies by row so that the last one can pass an empty origin: an empty document and an empty
    // app origin are equal as text, yet must not be granted anything.
    std::string_view app_origin;
    PagePermission what;
    PermissionAnswer answer;
  };
  // For the app's own origin, notifications are granted outright and the other kinds tried here
  // are put to the person. Another host, another port and even the local pages are denied without
  // asking.
  const Case cases[] = {
      {"https://study.example/course/1", app, PagePermission::notifications, PermissionAnswer::granted},
      {"https://study.example/", app, PagePermission::camera, PermissionAnswer::ask},
      {"https://STUDY.example/", app, PagePermission::location, PermissionAnswer::ask},
      {"https://study.example/", app, PagePermission::other, PermissionAnswer::ask},
      {"https://id.example/", app, PagePermission::notifications, PermissionAnswer::denied},
      {"https://study.example:8443/", app, PagePermission::camera, PermissionAnswer::denied},
      {"lumetra://localhost/index.html", app, PagePermission::notifications, PermissionAnswer::denied},
      {"about:blank", app, PagePermission::microphone, PermissionAnswer::denied},
      {"", "", PagePermission::notifications, PermissionAnswer::denied},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shell::decide_permission(c.document, c.app_origin, c.what), c.answer) << c.document;
  }
  // The question shows the host alone; scheme, path and query are left out, so the session value
  // does not appear in it.
  EXPECT_EQ(shell::permission_question("https://study.example/x?session=1", PagePermission::camera_and_microphone),
            "study.example wants to use your camera and microphone.");
}

TEST(PageReach, PopUpSizes) {
  struct Case {
    int asked_width, asked_height, width, height;
  };
  // Each side is settled separately. Zero or less takes the default, 800 wide or 600 high; other
  // values are kept between 100 and 8192, so a height of 20 becomes 100 and a width of 100000
  // becomes 8192.
  const Case cases[] = {
      {0, 0, 800, 600}, {480, 560, 480, 560}, {480, 0, 480, 600}, {-5, 20, 800, 100}, {100000, 300, 8192, 300},
  };
  for (const auto& c : cases) {
    const auto size = shell::popup_size(c.asked_width, c.asked_height);
    // Comparing pairs reports both sides in one failure.
    EXPECT_EQ(std::pair(size.width, size.height), std::pair(c.width, c.height)) << c.asked_width << "x" << c.asked_height;
  }
}

}  // namespace
