#include "core/policy/outside_address.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr std::string_view app = "https://study.example";

struct Case {
  std::string address;
  // The page it opens, or empty when it is refused.
  std::string opens;
  // The refusal's reason.
  std::string_view refused = {};
};

TEST(OutsideAddress, TheFormsAndTheRefusals) {
  const std::string long_path(4096 - std::string_view("lumetra://").size(), 'a');
  const Case cases[] = {
      // The three forms, the root, case of the scheme.
      {"lumetra://assignments/42", "https://study.example/assignments/42"},
      {"lumetra:assignments/42", "https://study.example/assignments/42"},
      {"lumetra:/assignments/42", "https://study.example/assignments/42"},
      {"LuMeTrA://assignments/42", "https://study.example/assignments/42"},
      {"lumetra://", "https://study.example/"},
      {"lumetra:", "https://study.example/"},
      {"lumetra:/", "https://study.example/"},
      // Query and fragment as written; the case of the rest and its percent-encoding kept.
      {"lumetra://signed-in?code=Ab%2Fc&state=x#top", "https://study.example/signed-in?code=Ab%2Fc&state=x#top"},
      {"lumetra://?x=1", "https://study.example/?x=1"},
      {"lumetra://#frag", "https://study.example/#frag"},
      {"lumetra://Assignments/%2e%2e/42", "https://study.example/Assignments/%2e%2e/42"},
      // Dot segments that leave a path with a first segment are kept as written; "..." is a name.
      {"lumetra://a/..", "https://study.example/a/.."},
      {"lumetra://./a//b", "https://study.example/./a//b"},
      {"lumetra://.../a", "https://study.example/.../a"},
      {"lumetra://x?next=..//evil.example", "https://study.example/x?next=..//evil.example"},
      // An "@" or ":" past the first segment belongs to the path or the query.
      {"lumetra://users/@me?at=a:b", "https://study.example/users/@me?at=a:b"},
      // Bytes past ASCII as UTF-8 percent-encoding, invalid UTF-8 included.
      {"lumetra://caf\xc3\xa9", "https://study.example/caf%C3%A9"},
      {"lumetra://x\xff", "https://study.example/x%FF"},
      {"lumetra://" + long_path, "https://study.example/" + long_path},

      {"lumetra://" + long_path + "a", "", "longer than 4 KiB"},
      {"https://study.example/assignments/42", "", "not a lumetra: address"},
      {"lumetrax://assignments", "", "not a lumetra: address"},
      {"lumetr://assignments", "", "not a lumetra: address"},
      {" lumetra://assignments", "", "not a lumetra: address"},
      {"", "", "not a lumetra: address"},
      {"lumetra://user@evil.example/", "", "user information"},
      {"lumetra://@evil.example", "", "user information"},
      {"lumetra://evil.example:443/", "", "a port"},
      {"lumetra://assignments:42", "", "a port"},
      {"lumetra:///evil.example/", "", "a path that begins with an empty segment"},
      {"lumetra:////evil.example", "", "a path that begins with an empty segment"},
      // ... also once the engine has resolved its dot segments, however they are written.
      {"lumetra:..//evil.example/x", "", "a path that begins with an empty segment"},
      {"lumetra:.//evil.example/x", "", "a path that begins with an empty segment"},
      {"lumetra://.//evil.example", "", "a path that begins with an empty segment"},
      {"lumetra:%2e//evil.example/x", "", "a path that begins with an empty segment"},
      {"lumetra:a/%2E%2e//evil.example?x=/", "", "a path that begins with an empty segment"},
      {"lumetra:a/b/../..//evil.example", "", "a path that begins with an empty segment"},
      {"lumetra:a/.%2e//evil.example#x", "", "a path that begins with an empty segment"},
      {"lumetra:a/..//.", "", "a path that begins with an empty segment"},
      {"lumetra://a\\b", "", "a backslash"},
      {"lumetra:\\\\evil.example", "", "a backslash"},
      {"lumetra://a b", "", "a space or control character"},
      {"lumetra://a\tb", "", "a space or control character"},
      {"lumetra://a\nb", "", "a space or control character"},
      {"lumetra://a\x7f", "", "a space or control character"},
      {std::string("lumetra://a\0b", 12), "", "a space or control character"},
      {"lumetra://a%00b", "", "an encoded NUL (%00)"},
      {"lumetra://a?x=%00", "", "an encoded NUL (%00)"},
  };
  for (const Case& c : cases) {
    const auto opened = shell::resolve_outside_address(c.address, app);
    if (c.opens.empty()) {
      ASSERT_FALSE(opened) << c.address << " opened " << *opened;
      EXPECT_EQ(opened.error().message, c.refused) << c.address;
    } else {
      ASSERT_TRUE(opened) << c.address << ": " << opened.error().message;
      EXPECT_EQ(*opened, c.opens);
    }
  }
}

TEST(OutsideAddress, OnTheOriginItWasBuiltWith) {
  EXPECT_EQ(shell::resolve_outside_address("lumetra://a/b", "http://127.0.0.1:47810").value(),
            "http://127.0.0.1:47810/a/b");
  // Without a study app, or with something that is no origin, nothing opens.
  for (const std::string_view origin : {"", "https://study.example/", "about:blank"}) {
    const auto opened = shell::resolve_outside_address("lumetra://a", origin);
    ASSERT_FALSE(opened) << origin;
    EXPECT_EQ(opened.error().message, "no study app to open it in");
  }
}

}  // namespace
