/*
 * Checks the origin under which the stored pages are reached on each platform, and the page
 * addresses built from it.
 */
#include <gtest/gtest.h>

#include "shell/assets.hpp"

namespace {

using shell::Platform;

// The flag chooses between http and https on Windows and changes nothing on Linux.
TEST(LocalOrigin, DependsOnPlatformAndScheme) {
  EXPECT_EQ(shell::local_origin(Platform::linux_gtk, false), "lumetra://localhost");
  EXPECT_EQ(shell::local_origin(Platform::linux_gtk, true), "lumetra://localhost");
  EXPECT_EQ(shell::local_origin(Platform::windows, false), "http://lumetra.localhost");
  EXPECT_EQ(shell::local_origin(Platform::windows, true), "https://lumetra.localhost");
}

// Exactly one slash joins origin and path, however many the path starts with: "index.html" gains
// one, "/docs/a.html" keeps its own, and an empty path leaves just the slash.
TEST(LocalOrigin, PageUrlIsOriginSlashPath) {
  EXPECT_EQ(shell::local_page_url(Platform::linux_gtk, false, "index.html"), "lumetra://localhost/index.html");
  EXPECT_EQ(shell::local_page_url(Platform::windows, true, "index.html"), "https://lumetra.localhost/index.html");
  EXPECT_EQ(shell::local_page_url(Platform::windows, false, "/docs/a.html"), "http://lumetra.localhost/docs/a.html");
  EXPECT_EQ(shell::local_page_url(Platform::linux_gtk, false, ""), "lumetra://localhost/");
  // Leading slashes cannot turn the path into another host.
  EXPECT_EQ(shell::local_page_url(Platform::linux_gtk, false, "//evil.example/x"), "lumetra://localhost/evil.example/x");
}

}  // namespace
