/*
 * Parses single window definitions and checks the resulting WindowConfig or the exact error text.
 * Together the tests cover what a missing key means, which spellings of a key are accepted, how
 * values in several forms are converted, and how a rejected definition is reported. Definitions
 * are given as JSON text, so the reader's handling of repeated keys is tested along with the
 * conversion of fields.
 */
#include <gtest/gtest.h>

#include "shell/config_parser.hpp"

namespace {

using shell::WindowConfig;

TEST(WindowConfig, LabelAloneGetsEveryDefault) {
  const auto parsed = shell::parse_window_config(R"({"label": "extra"})");
  ASSERT_TRUE(parsed) << parsed.error().message;
  // Comparing with a default-constructed value covers all fields that take part in equality,
  // including those not listed below. The single checks that follow pin the defaults themselves,
  // because the comparison alone would still pass if a default changed in the struct.
  WindowConfig expected;
  expected.label = "extra";
  EXPECT_EQ(*parsed, expected);
  EXPECT_TRUE(parsed->create);
  EXPECT_TRUE(parsed->visible);
  EXPECT_TRUE(parsed->resizable);
  EXPECT_FALSE(parsed->center);
  EXPECT_EQ(parsed->width, 800);
  EXPECT_EQ(parsed->height, 600);
  EXPECT_EQ(parsed->title, shell::default_window_title);
  EXPECT_EQ(parsed->url.kind, shell::WindowUrl::Kind::app_page);
  EXPECT_EQ(parsed->url.value, "index.html");
  EXPECT_FALSE(parsed->min_width.has_value());
  EXPECT_FALSE(parsed->devtools.has_value());
  EXPECT_FALSE(parsed->zoom_hotkeys_enabled);
  EXPECT_TRUE(parsed->allow_link_preview);
}

// Optional fields keep "not given" apart from a given false or 0. Code that tests such a field for
// truth sees only whether it was given: devtools set to false still holds a value.
TEST(WindowConfig, AbsentIsNotFalseOrZero) {
  const auto absent = shell::parse_window_config(R"({"label": "a"})");
  const auto set = shell::parse_window_config(R"({"label": "a", "devtools": false, "minWidth": 0, "x": 0})");
  ASSERT_TRUE(absent && set);
  EXPECT_FALSE(absent->devtools.has_value());
  EXPECT_EQ(set->devtools, std::optional<bool>(false));
  EXPECT_FALSE(absent->min_width.has_value());
  EXPECT_EQ(set->min_width, std::optional<double>(0));
  EXPECT_EQ(set->x, std::optional<double>(0));
  // Equality has to see the difference as well, so an absent field and a zero one don't compare
  // equal.
  EXPECT_NE(*absent, *set);
}

TEST(WindowConfig, BothSpellingsOfAKeyMeanTheSame) {
  struct Case {
    const char* json;
    // A plain function pointer is enough, because the lambdas in the table capture nothing.
    bool (*check)(const WindowConfig&);
  };
  // Besides spellings, the rows cover values with more than one form. A colour may be a string,
  // where "#10203040" carries its own alpha of 0x40, or an array, where [1,2,3] gets alpha 255. A
  // url with a scheme becomes external, and a relative path becomes an application page.
  const Case cases[] = {
      {R"({"label":"a","minWidth":640})", [](const WindowConfig& w) { return w.min_width == 640; }},
      {R"({"label":"a","min-width":640})", [](const WindowConfig& w) { return w.min_width == 640; }},
      {R"({"label":"a","always-on-top":true})", [](const WindowConfig& w) { return w.always_on_top; }},
      {R"({"label":"a","disable_input_accessory_view":true})",
       [](const WindowConfig& w) { return w.disable_input_accessory_view; }},
      {R"({"label":"a","disable-input-accessory-view":true})",
       [](const WindowConfig& w) { return w.disable_input_accessory_view; }},
      {R"({"label":"a","prevent-overflow":{"width":10,"height":20}})",
       [](const WindowConfig& w) {
         // The key accepts either a boolean or an object with margins, and the two forms must stay
         // distinct in the parsed value.
         return w.prevent_overflow == shell::PreventOverflow{shell::OverflowMargin{10, 20}};
       }},
      {R"({"label":"a","preventOverflow":true})",
       [](const WindowConfig& w) { return w.prevent_overflow == shell::PreventOverflow{true}; }},
      {R"({"label":"a","background-color":"#10203040"})",
       [](const WindowConfig& w) { return w.background_color == shell::Color{0x10, 0x20, 0x30, 0x40}; }},
      {R"({"label":"a","backgroundColor":[1,2,3]})",
       [](const WindowConfig& w) { return w.background_color == shell::Color{1, 2, 3, 255}; }},
      {R"({"label":"a","url":"https://study.example/"})",
       [](const WindowConfig& w) { return w.url.kind == shell::WindowUrl::Kind::external; }},
      {R"({"label":"a","url":"pages/about.html"})",
       [](const WindowConfig& w) { return w.url.kind == shell::WindowUrl::Kind::app_page; }},
      {R"({"label":"a","scroll-bar-style":"fluentOverlay"})",
       [](const WindowConfig& w) { return w.scroll_bar_style == shell::ScrollBarStyle::fluent_overlay; }},
  };
  for (const auto& c : cases) {
    const auto parsed = shell::parse_window_config(c.json);
    // Stops at the first definition that fails to parse, since the check below dereferences the
    // result.
    ASSERT_TRUE(parsed) << c.json << ": " << parsed.error().message;
    EXPECT_TRUE(c.check(*parsed)) << c.json;
  }
}

TEST(WindowConfig, RejectionsNameTheKey) {
  struct Case {
    const char* json;
    const char* error;
  };
  // Key names are case-sensitive, so "Title" is unknown. The two spellings of one key count as the
  // same field: "minWidth" followed by "min-width" is a duplicate, reported under the camel-case
  // name. Values are not converted between types, so "800" is no number and 0 is no boolean.
  const Case cases[] = {
      {R"({"title": "no label"})", "missing field `label`"},
      {R"({"label": "a", "colour": "red"})", "unknown field `colour`"},
      {R"({"label": "a", "Title": "x"})", "unknown field `Title`"},
      {R"({"label": "a", "width": 1, "width": 2})", "duplicate field `width`"},
      {R"({"label": "a", "minWidth": 1, "min-width": 2})", "duplicate field `minWidth`"},
      {R"({"label": "a", "width": "800"})", "invalid type for field `width`: expected a number"},
      {R"({"label": "a", "visible": 0})", "invalid type for field `visible`: expected a boolean"},
      {R"({"label": 7})", "invalid type for field `label`: expected a string"},
      {R"({"label": "a", "theme": "blue"})", "invalid type for field `theme`: expected \"light\" or \"dark\""},
      {R"({"label": "a", "dataStoreIdentifier": [1, 2]})",
       "invalid type for field `dataStoreIdentifier`: expected 16 bytes (an array of 16 numbers from 0 to 255)"},
      {R"(["label", "a"])", "a window definition must be a JSON object"},
  };
  for (const auto& c : cases) {
    const auto parsed = shell::parse_window_config(c.json);
    ASSERT_FALSE(parsed) << c.json;
    EXPECT_EQ(parsed.error().message, c.error) << c.json;
  }
}

TEST(WindowConfig, RepeatedKeysAreCaughtInNestedObjectsToo) {
  // The inner object repeats "width". The message carries the bare key, without the name of the
  // object around it.
  const auto parsed = shell::parse_window_config(R"({"label":"a","preventOverflow":{"width":1,"width":2,"height":3}})");
  ASSERT_FALSE(parsed);
  EXPECT_EQ(parsed.error().message, "duplicate field `width`");
}

}  // namespace
