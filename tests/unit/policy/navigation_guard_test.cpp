/*
 * Checks which page may navigate where, which documents the bridge reaches, and how an origin is
 * cut out of a URL. The navigation tables give the current document, the target and the start
 * address, because the same target can be allowed from one page and refused from another. The
 * settings come from origin_settings for each platform, so the cases also depend on what that
 * function treats as local.
 */
#include "core/policy/navigation_guard.hpp"

#include <gtest/gtest.h>

namespace {

// An empty `from` means that no document has been loaded yet; the start address then decides in
// its place.
struct NavigationCase {
  std::string_view from;
  std::string_view target;
  std::string_view start;
  bool allowed;
};

// The message prints the whole triple, since the target alone does not identify a case.
void expect_navigations(const shell::OriginSettings& settings, std::initializer_list<NavigationCase> cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(shell::navigation_allowed(c.from, c.target, c.start, settings), c.allowed)
        << c.from << " -> " << c.target << " (start " << c.start << ")";
  }
}

constexpr std::string_view remote = "https://study.example/app";
constexpr std::string_view linux_local = "lumetra://localhost/index.html";

TEST(NavigationGuard, LinuxLocalPagesStayLocal) {
  // The direction matters. Local pages may leave for remote ones and remote pages may move among
  // themselves, but the local pages can be entered just from a local page or by a first load whose
  // start address is local. Documents without an origin, such as about:blank, count as outside.
  expect_navigations(shell::origin_settings(shell::Platform::linux_gtk, false),
                     {
                         // The shell's own first load, before any document, counts as from the start address.
                         {"", linux_local, linux_local, true},
                         {"", remote, remote, true},
                         // A redirect of a remote start address to the local pages.
                         {"", linux_local, remote, false},
                         {linux_local, "lumetra://localhost/about.html", linux_local, true},
                         {linux_local, remote, linux_local, true},
                         {remote, "https://elsewhere.example/", remote, true},
                         {remote, linux_local, remote, false},
                         {remote, "LUMETRA://LOCALHOST/", remote, false},
                         // The scheme's handler serves every host.
                         {remote, "lumetra://evil.example/index.html", remote, false},
                         {remote, "lumetra:index.html", remote, false},
                         {"about:blank", linux_local, remote, false},
                         {"data:text/html,x", linux_local, remote, false},
                         // A look-alike is not local, in either role.
                         {"lumetra://localhost.evil.example/", linux_local, remote, false},
                         {remote, "lumetra-x://localhost/", remote, true},
                         {remote, "http://localhost/index.html", remote, true},
                     });
}

TEST(NavigationGuard, WindowsHostInEitherForm) {
  // The answers must not depend on which form the windows use, so one table runs under both.
  // Capitals and an explicit port do not get a remote page in either. The last row is allowed
  // because a host that merely begins with the local name is an ordinary remote site.
  for (const bool use_https : {false, true}) {
    const auto settings = shell::origin_settings(shell::Platform::windows, use_https);
    expect_navigations(settings,
                       {
                           {"", "http://lumetra.localhost/index.html", "http://lumetra.localhost/index.html", true},
                           {remote, "http://lumetra.localhost/index.html", remote, false},
                           {remote, "https://lumetra.localhost/index.html", remote, false},
                           {remote, "HTTPS://Lumetra.Localhost:443/x", remote, false},
                           {"about:blank", "http://lumetra.localhost/", remote, false},
                           {"http://lumetra.localhost/index.html", remote, remote, true},
                           {remote, "https://lumetra.localhost.evil.example/", remote, true},
                       });
  }
}

TEST(NavigationGuard, TheBridgeReachesLocalPagesAndTheStartOriginOnly) {
  const auto settings = shell::origin_settings(shell::Platform::linux_gtk, false);
  const struct {
    std::string_view document;
    bool reached;
  } cases[] = {
      {"https://study.example/other/page?x#y", true},
      {"HTTPS://STUDY.EXAMPLE/", true},
      {linux_local, true},
      {"https://study.example:8443/", false},
      {"http://study.example/", false},
      {"https://evil.example/", false},
      {"https://study.example.evil.example/", false},
      {"https://study.example@evil.example/", false},
      {"about:blank", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(shell::bridge_reaches(c.document, remote, settings), c.reached) << c.document;
}

TEST(NavigationGuard, OriginOfAUrl) {
  // The result is lower-cased and keeps an explicit port, but drops user information, path, query
  // and fragment. URLs without a // authority give an empty string, which callers must not take
  // for an origin that can match.
  EXPECT_EQ(shell::origin_of("HTTP://Host.Example:8080/a?b#c"), "http://host.example:8080");
  EXPECT_EQ(shell::origin_of("lumetra://localhost/index.html"), "lumetra://localhost");
  EXPECT_EQ(shell::origin_of("https://user@host.example/"), "https://host.example");
  EXPECT_EQ(shell::origin_of("about:blank"), "");
  EXPECT_EQ(shell::origin_of("data:text/html,x"), "");
}

}  // namespace
