/*
 * Parses JSON text and checks the result or the exact error message. The first test reads the
 * configuration compiled into the program and pins its identity, packaging values and two windows;
 * the others feed short hand-written documents to the same parser and to the strict JSON reader
 * beneath it. A change to the shipped configuration therefore has to be matched in the first test.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "generated.hpp"
#include "shell/config_parser.hpp"

namespace {

// The configuration that ships, as the program reads it at start.
TEST(CompiledConfiguration, IdentityAndWindowsAreAsDefined) {
  const auto config = shell::parse_app_config(lumetra::generated::app_config_json);
  // The test must stop here on failure, since the lines below read the parsed value. The streamed
  // message is evaluated only when the assertion fails, which is when an error exists to be read.
  ASSERT_TRUE(config) << config.error().message;
  EXPECT_EQ(config->identity.product_name, "Lumetra");
  EXPECT_EQ(config->identity.version, "1.0.0");
  const std::string& identifier = config->identity.identifier;
  // The identifier is checked by shape only: 18 characters in three parts separated by two dots.
  EXPECT_EQ(identifier.size(), 18u);
  EXPECT_EQ(std::count(identifier.begin(), identifier.end(), '.'), 2);
  EXPECT_EQ(config->package.name, "Lumetra");
  EXPECT_EQ(config->package.version, (shell::SemanticVersion{1, 0, 0, "", ""}));
  EXPECT_EQ(config->package.authors, "you");
  EXPECT_EQ(config->package.description, "Lumetra");
  EXPECT_EQ(config->package.package_name, "Lumetra");
  EXPECT_TRUE(config->global_object);
  EXPECT_EQ(config->page_directory, "../dist");
  EXPECT_EQ(config->packaging_icons,
            (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                      "icons/icon.icns", "icons/icon.ico"}));

  // Stops the test before the fixed indexes below could run past the end of a shorter list. The
  // order of the windows matters, because they are looked up by position.
  ASSERT_EQ(config->windows.size(), 2u);
  const auto& main = config->windows[0];
  EXPECT_EQ(main.label, "main");
  EXPECT_EQ(main.url.kind, shell::WindowUrl::Kind::external);
  EXPECT_TRUE(main.url.value.ends_with("/"));
  EXPECT_EQ(main.title, "Lumetrium");
  EXPECT_EQ(main.width, 1280);
  EXPECT_EQ(main.height, 800);
  EXPECT_EQ(main.min_width, 800);
  EXPECT_EQ(main.min_height, 600);
  EXPECT_FALSE(main.max_width.has_value());
  EXPECT_TRUE(main.center);
  // The main window starts hidden while the loading window further down starts visible.
  EXPECT_FALSE(main.visible);
  EXPECT_TRUE(main.resizable);

  const auto& loading = config->windows[1];
  EXPECT_EQ(loading.label, "splashscreen");
  EXPECT_EQ(loading.url, (shell::WindowUrl{shell::WindowUrl::Kind::app_page, "index.html"}));
  EXPECT_EQ(loading.title, "Lumetrium - Loading...");
  EXPECT_EQ(loading.width, 1280);
  EXPECT_EQ(loading.height, 800);
  EXPECT_FALSE(loading.min_width.has_value());
  EXPECT_TRUE(loading.center);
  EXPECT_FALSE(loading.resizable);
  EXPECT_TRUE(loading.visible);
  EXPECT_TRUE(loading.maximizable && loading.minimizable && loading.closable);
}

TEST(AppConfig, RejectsRepeatedKeysAndBadIdentity) {
  // Each document breaks one rule and the whole message is compared. A window without a label is
  // named by its position counted from 1, as there is no label to name it by.
  const struct {
    const char* json;
    const char* error;
  } cases[] = {
      {R"({"productName":"A","productName":"B","version":"1.0.0","identifier":"a.b.c"})",
       "duplicate field `productName`"},
      {R"({"productName":"A","version":"1.0","identifier":"a.b.c"})", "invalid semantic version \"1.0\""},
      {R"({"productName":"A","version":"1.0.0","identifier":"A.B"})", "invalid identifier \"A.B\""},
      {R"({"productName":"A","version":"1.0.0"})", "missing field `identifier`"},
      {R"({"productName":"A","version":"1.0.0","identifier":"a.b","windows":[{"label":"x"},{"label":"x"}]})",
       "two windows are labelled \"x\""},
      {R"({"productName":"A","version":"1.0.0","identifier":"a.b","windows":[{"width":1}]})",
       "window definition 1: missing field `label`"},
  };
  for (const auto& c : cases) {
    const auto parsed = shell::parse_app_config(c.json);
    ASSERT_FALSE(parsed) << c.json;
    EXPECT_EQ(parsed.error().message, c.error) << c.json;
  }
}

// The strict reader refuses nesting the JSON library could only copy or write out by deep recursion; only
// brackets outside strings count.
TEST(StrictJson, NestingIsBoundedOutsideStrings) {
  // Gives balanced arrays: nested(2) is "[[]]", which has two levels.
  const auto nested = [](std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); };
  const std::string too_deep = "JSON nested deeper than 128 levels";
  // An absent error means that the text must be accepted. Objects count as levels too, so an
  // object around 127 arrays reaches 128 and passes, while one around 128 arrays is refused. In
  // the last two rows an escaped quote keeps the string open and hides its brackets, whereas an
  // escaped backslash lets the next quote close it, leaving 1 + 128 levels to be counted.
  const struct {
    std::string json;
    std::optional<std::string> error;
  } cases[] = {
      {nested(128), std::nullopt},
      {nested(129), too_deep},
      {nested(100'000), too_deep},
      {std::string(100'000, '{'), too_deep},
      {"{\"a\":" + nested(127) + "}", std::nullopt},
      {"{\"a\":" + nested(128) + "}", too_deep},
      {"[\"" + std::string(1000, '[') + "\"]", std::nullopt},
      {R"(["\"[[[[",)" + nested(127) + "]", std::nullopt},
      {R"(["\\",)" + nested(128) + "]", too_deep},
  };
  for (const auto& c : cases) {
    const auto parsed = shell::parse_json_strict(c.json);
    if (c.error) {
      // Some inputs are 200,000 characters long, so messages show just the first 40.
      ASSERT_FALSE(parsed) << c.json.substr(0, 40);
      EXPECT_EQ(parsed.error().message, *c.error) << c.json.substr(0, 40);
    } else {
      EXPECT_TRUE(parsed) << c.json.substr(0, 40) << ": " << parsed.error().message;
    }
  }
  // The outer object and 200 arrays make 201 levels. The application parser must pass on the
  // strict reader's error unchanged.
  const auto config = shell::parse_app_config(R"({"productName":"A","version":"1.0.0","identifier":"a.b","x":)" +
                                              nested(200) + "}");
  ASSERT_FALSE(config);
  EXPECT_EQ(config.error().message, too_deep);
}

}  // namespace
