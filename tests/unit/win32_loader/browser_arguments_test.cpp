/*
 * Runs browser_arguments over a table of WindowConfig settings and compares the whole command-line
 * string, so order and spacing count too.
 */
#include <gtest/gtest.h>

#include "win32/browser_arguments.hpp"

namespace {

using shell::WindowConfig;
using shell::win32::browser_arguments;

TEST(BrowserArguments, FollowTheDefinition) {
  struct Case {
    const char* name;
    // No value keeps the defaults; an empty string counts as given and replaces them with nothing.
    std::optional<std::string> additional;
    // Added last, after a space only when something stands before it.
    std::optional<std::string> proxy;
    std::string expected;
  };
  const Case cases[] = {
      {"defaults", std::nullopt, std::nullopt,
       "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection --autoplay-policy=no-user-gesture-required"},
      {"own arguments replace the defaults", "--lang=de", std::nullopt, "--lang=de"},
      {"empty own arguments", "", std::nullopt, ""},
      {"proxy after the defaults", std::nullopt, "http://127.0.0.1:3128",
       "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection --autoplay-policy=no-user-gesture-required "
       "--proxy-server=http://127.0.0.1:3128"},
      {"proxy alone", "", "socks5://proxy:1080", "--proxy-server=socks5://proxy:1080"},
  };
  for (const auto& c : cases) {
    WindowConfig window;
    window.additional_browser_args = c.additional;
    window.proxy_url = c.proxy;
    EXPECT_EQ(browser_arguments(window), c.expected) << c.name;
  }
}

}  // namespace
