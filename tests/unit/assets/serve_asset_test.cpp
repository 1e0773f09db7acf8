/*
 * Calls shell::serve_asset with request strings in many forms and compares status, content type,
 * body and headers with fixed answers. Most cases run in tables of request and answer through one
 * helper, once against the shared fixture site and once against an empty table, so that both the
 * fallback page and the not-found text are covered. The last test builds small tables around
 * damaged streams taken from the fixture and checks that lookup and serving agree on them.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "asset_fixture_site.hpp"
#include "shell/assets.hpp"

namespace {

using namespace std::string_view_literals;
using lumetra::fixtures::site_table;

constexpr std::string_view origin = "lumetra://localhost";
// The two pages differ in the case of their doctype as well as in their title, so a body that was
// normalised, or taken from the wrong page, fails the comparison.
constexpr std::string_view home = "<!DOCTYPE html>\n<title>fixture home</title>\n";
constexpr std::string_view docs = "<!doctype html>\n<title>fixture docs</title>\n";

std::string body_of(const shell::AssetResponse& response) { return {response.body.begin(), response.body.end()}; }

// What one request must give back. The views are built from literals, and a plain literal ends at
// its first zero byte, so an expected body that contains one needs the sv suffix.
struct Answer {
  std::string_view request;
  int status;
  std::string_view content_type;
  std::string_view body;
};

// Serves each request with the same origin and compares the whole answer. The checks don't stop at
// a mismatch, and the trace names the request, so one run reports all failing rows.
void expect_answers(const shell::AssetTable& table, std::span<const Answer> answers) {
  for (const Answer& expected : answers) {
    SCOPED_TRACE(std::string{expected.request});
    const shell::AssetResponse response = shell::serve_asset(table, expected.request, origin);
    EXPECT_EQ(response.status, expected.status);
    EXPECT_EQ(response.content_type, expected.content_type);
    EXPECT_EQ(body_of(response), expected.body);
  }
}

TEST(ServeAsset, AnswersFromTheTable) {
  // Query and fragment are cut and escapes decoded before the lookup: "/a%2Fb%2Fc.css?v=2" becomes
  // a/b/c.css and finds the stylesheet. "/docs" has no entry of its own and ends at
  // "/docs/index.html". "/a-b.txt" is a stored empty file, so it answers 200 with an empty body
  // and does not fall back to the home page.
  const auto answers = std::to_array<Answer>({
      {"/", 200, "text/html", home},
      {"lumetra://localhost", 200, "text/html", home},
      {"lumetra://localhost/", 200, "text/html", home},
      {"/index", 200, "text/html", home},
      {"lumetra://localhost/index.html?x#y", 200, "text/html", home},
      {"http://lumetra.localhost/index.html#frag?not-a-query", 200, "text/html", home},
      // Not stored: the last step answers with the page, typed from its own bytes.
      {"/favicon.ico", 200, "text/html", home},
      {"/INDEX.HTML", 200, "text/html", home},
      {"https://lumetra.localhost/docs/", 200, "text/html", docs},
      {"/docs", 200, "text/html", docs},
      {"/docs/index", 200, "text/html", docs},
      // "/about.html" carries no signature, so the type comes from the key that was found.
      {"/about", 200, "text/html", "<p>about, a fragment without an opening</p>\n"},
      {"/%61.txt", 200, "text/plain", "plain a\n"},
      {"/a%2Fb%2Fc.css?v=2", 200, "text/css", "body { margin: 0; }\n"},
      {"/a//b/c.css", 200, "text/css", "body { margin: 0; }\n"},
      {"/Z.json", 200, "application/json", "{\"z\": true}\n"},
      {"/a-b.txt", 200, "text/plain", ""},
      {"/%ff%fe", 200, "text/html", home},
      // Nothing is read from disk, whatever the path says.
      {"/../../../../etc/passwd", 200, "text/html", home},
      {"/%2e%2e/%2E%2E/etc/passwd", 200, "text/html", home},
      {"file:///etc/passwd", 200, "text/html", home},
      {"/C:/Windows/win.ini", 200, "text/html", home},
      {"/index.html%00.png", 200, "text/html", home},
  });
  expect_answers(site_table, answers);
}

// With no page stored, the body shows the decoded path the request asked for.
TEST(ServeAsset, AnswersNotFoundWithTheDecodedPath) {
  // Slashes are trimmed before escapes are decoded: "//" leaves an empty path, while "/%2F" still
  // shows one slash. An incomplete escape stays as written, so "/%41%4" gives "A%4".
  const auto answers = std::to_array<Answer>({
      {"/", 500, "text/plain", "asset not found: index.html"},
      {"lumetra://localhost", 500, "text/plain", "asset not found: index.html"},
      {"http://lumetra.localhost/missing/?q=1#f", 500, "text/plain", "asset not found: missing"},
      {"/a%20b/c", 500, "text/plain", "asset not found: a b/c"},
      {"/caf%C3%A9", 500, "text/plain", "asset not found: caf\u00e9"},
      {"/%41%4", 500, "text/plain", "asset not found: A%4"},
      {"/x%00y", 500, "text/plain", "asset not found: x\0y"sv},
      {"//", 500, "text/plain", "asset not found: "},
      {"/%2F", 500, "text/plain", "asset not found: /"},
      // Ill-formed UTF-8: each maximal bad subsequence becomes one U+FFFD.
      {"/%ff", 500, "text/plain", "asset not found: \uFFFD"},
      {"/%e2%82", 500, "text/plain", "asset not found: \uFFFD"},
      {"/%c0%af", 500, "text/plain", "asset not found: \uFFFD\uFFFD"},
      {"/%ed%a0%80x", 500, "text/plain", "asset not found: \uFFFD\uFFFD\uFFFDx"},
  });
  expect_answers(shell::AssetTable{}, answers);
}

// Vectors of pairs compare in order and in length, so these checks also fail on an additional
// header or a changed order. The origin passed in must come back as given, for a found page and
// for a missing one.
TEST(ServeAsset, NamesTheLocalOriginAndAddsNoPolicy) {
  using Headers = std::vector<std::pair<std::string, std::string>>;
  const auto found = shell::serve_asset(site_table, "/", "https://lumetra.localhost");
  EXPECT_EQ(found.headers,
            (Headers{{"Access-Control-Allow-Origin", "https://lumetra.localhost"}, {"Content-Type", "text/html"}}));
  const auto missing = shell::serve_asset(shell::AssetTable{}, "/", "http://lumetra.localhost");
  EXPECT_EQ(missing.headers,
            (Headers{{"Access-Control-Allow-Origin", "http://lumetra.localhost"}, {"Content-Type", "text/plain"}}));
}

// Gives the compressed bytes stored under a key, without decoding them. An unknown key gives an
// empty span, which the caller has to rule out before it uses the bytes.
std::span<const std::uint8_t> stored_stream(std::string_view key) {
  for (const shell::AssetEntry& entry : site_table.entries) {
    if (entry.key == key) {
      return entry.brotli;
    }
  }
  return {};
}

// A stored value that does not decompress is a missing one, and the next candidate is tried.
TEST(ServeAsset, TreatsACorruptValueAsMissing) {
  const auto page = stored_stream("/index.html");
  // Without this stop, an empty page would make the shortened copy empty too, and the cases below
  // would no longer test different damage.
  ASSERT_FALSE(page.empty());
  // Four kinds of damage: bytes that are no stream, a stream cut at half its length, a complete
  // stream with one byte after it, and no bytes at all.
  const std::vector<std::uint8_t> garbage = {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00};
  const std::vector<std::uint8_t> cut_short(page.begin(), page.begin() + static_cast<std::ptrdiff_t>(page.size() / 2));
  const std::vector<std::uint8_t> trailing = [&] {
    std::vector<std::uint8_t> bytes(page.begin(), page.end());
    bytes.push_back(0x00);
    return bytes;
  }();
  const std::vector<std::uint8_t> empty;

  for (const auto* corrupt : {&garbage, &cut_short, &trailing, &empty}) {
    SCOPED_TRACE(corrupt->size());
    const std::array<shell::AssetEntry, 1> only_page = {{{"/index.html", *corrupt}}};
    const shell::AssetTable table{only_page, {}, {}};
    EXPECT_FALSE(shell::find_asset(table, "/index.html").has_value());
    const auto response = shell::serve_asset(table, "/", origin);
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(body_of(response), "asset not found: index.html");

    // "/page" is the first candidate and is damaged; "/page.html" holds the intact docs page.
    // Status 200 with the docs body shows that the search went on past the damaged entry.
    const std::array<shell::AssetEntry, 2> page_and_html = {
        {{"/page", *corrupt}, {"/page.html", stored_stream("/docs/index.html")}}};
    const auto next = shell::serve_asset(shell::AssetTable{page_and_html, {}, {}}, "/page", origin);
    EXPECT_EQ(next.status, 200);
    EXPECT_EQ(body_of(next), docs);
  }
}

}  // namespace
