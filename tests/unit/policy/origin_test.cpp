/*
 * Checks how classify_origin splits URLs into local and remote under different settings. Most rows
 * are look-alikes that hold the local host's name somewhere other than in the host position, which
 * a plain text search would accept. The first two tests take their settings from origin_settings;
 * the later ones fill the structure by hand to set a base URL with a port and a registered scheme.
 */
#include "core/policy/origin.hpp"

#include <gtest/gtest.h>

namespace {

struct OriginCase {
  std::string_view url;
  bool local;
};

void expect_origins(const shell::OriginSettings& settings, std::initializer_list<OriginCase> cases) {
  for (const auto& c : cases) {
    const auto origin = shell::classify_origin(c.url, settings);
    EXPECT_EQ(origin.local, c.local) << c.url;
    EXPECT_EQ(origin.url, c.url);
  }
}

TEST(Origin, LinuxCustomScheme) {
  expect_origins(shell::origin_settings(shell::Platform::linux_gtk, false),
                 {
                     {"lumetra://localhost/index.html", true},
                     {"lumetra://localhost", true},
                     {"LUMETRA://LocalHost/index.html", true},
                     {"https://study.lumetra.app/", false},
                     {"lumetra://localhost.evil.com/index.html", false},
                     {"lumetra://evil.com/localhost", false},
                     {"lumetra://localhost@evil.com/", false},
                     {"http://localhost/index.html", false},
                     {"http://lumetra.localhost/index.html", false},
                     {"about:blank", false},
                     {"data:text/html,lumetra://localhost", false},
                     {"", false},
                 });
}

TEST(Origin, WindowsHostTakesTheFormOfThePageScheme) {
  // Whichever form the windows' pages use, both the http and the https form count as local.
  for (const bool use_https : {false, true}) {
    // The same URLs run twice, so the trace is what tells the two rounds apart in a failure.
    SCOPED_TRACE(use_https ? "https pages" : "http pages");
    expect_origins(shell::origin_settings(shell::Platform::windows, use_https),
                   {
                       {"http://lumetra.localhost/index.html", true},
                       {"https://lumetra.localhost/index.html", true},
                       {"http://lumetra.localhost", true},
                       {"http://lumetra.localhost:8080/", true},
                       {"http://lumetra.localhost.evil.com/", false},
                       {"https://evil.com/lumetra.localhost", false},
                       {"http://lumetra.localhost@evil.com/", false},
                       {"http://evil.com/?lumetra.localhost", false},
                       {"ftp://lumetra.localhost/", false},
                       {"lumetra://localhost/index.html", false},
                       {"https://study.lumetra.app/", false},
                   });
  }
}

TEST(Origin, BaseUrlMatchesWithItsPort) {
  // The fields are filled by position, and the third is the base URL. Here the port is part of the
  // match: 5173 is local, while 5174 and an address without a port are not.
  const shell::OriginSettings settings{
      "http://lumetra.localhost", "https://lumetra.localhost", "http://127.0.0.1:5173", {}};
  expect_origins(settings, {
                               {"http://127.0.0.1:5173/index.html", true},
                               {"http://127.0.0.1:5174/index.html", false},
                               {"http://127.0.0.1/index.html", false},
                           });
}

TEST(Origin, RegisteredCustomSchemesServedUnderTheLocalScheme) {
  // The last field lists the registered schemes; media is served as the host media.localhost, over
  // http or https. The name must match in full, so mediax.localhost stays remote.
  const shell::OriginSettings settings{
      "http://lumetra.localhost", "https://lumetra.localhost", "http://lumetra.localhost", {"media"}};
  expect_origins(settings, {
                               {"http://media.localhost/clip.mp4", true},
                               {"https://media.localhost/clip.mp4", true},
                               {"http://mediax.localhost/clip.mp4", false},
                               {"ftp://media.localhost/clip.mp4", false},
                           });
  // None registered: the same page is remote.
  const auto none = shell::origin_settings(shell::Platform::windows, false);
  EXPECT_FALSE(shell::classify_origin("http://media.localhost/clip.mp4", none).local);
}

}  // namespace
