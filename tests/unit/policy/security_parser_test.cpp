/*
 * Feeds JSON text through shell::Json::parse into shell::parse_security_config and checks the
 * result, which holds either a filled SecurityConfig or an error with a message. The tests go from
 * the written-out application block and its match with the defaults, through values that differ
 * from them, to a table of refused inputs with their exact messages. Duplicate keys are checked
 * against parse_json_strict instead, because that refusal belongs to the reading step before this
 * parser. The tests share only the constant application_block, so they can run in any order.
 */
#include "core/config/security_parser.hpp"

#include <gtest/gtest.h>

#include "shell/config_parser.hpp"

namespace {

// The block that config/app.json carries.
constexpr std::string_view application_block = R"({
  "contentSecurityPolicy": null,
  "devContentSecurityPolicy": null,
  "freezePrototype": false,
  "disableCspRewriting": false,
  "fileScheme": { "enabled": false, "allow": [], "deny": [] },
  "pattern": "direct",
  "grants": [],
  "headers": {}
})";

TEST(SecurityParser, ApplicationBlockGivesTheApplicationSettings) {
  const auto parsed = shell::parse_security_config(shell::Json::parse(application_block));
  // ASSERT returns from the test on failure, so `*parsed` below is read only when there is a
  // config.
  ASSERT_TRUE(parsed.has_value()) << parsed.error().message;
  const shell::SecurityConfig& config = *parsed;
  EXPECT_FALSE(config.content_security_policy.has_value());
  EXPECT_FALSE(config.dev_content_security_policy.has_value());
  EXPECT_FALSE(config.freeze_prototype);
  // The extra parentheses keep the comma in the template arguments from splitting the macro's
  // arguments. Comparing variants checks the alternative too: an empty list would not equal
  // `false`.
  EXPECT_EQ(config.disable_csp_rewriting, (std::variant<bool, std::vector<std::string>>{false}));
  EXPECT_FALSE(config.file_scheme.enabled);
  EXPECT_TRUE(config.file_scheme.allow.empty());
  EXPECT_EQ(config.pattern, shell::CallPattern::direct);
  EXPECT_TRUE(config.grants.empty());
  EXPECT_TRUE(config.extra_headers.empty());
  // Leaving every key out means the same.
  const auto defaults = shell::parse_security_config(shell::Json::object());
  ASSERT_TRUE(defaults.has_value());
  // Compares the configs as a whole, so a default that drifts away from the written block fails
  // here.
  EXPECT_EQ(*defaults, config);
}

TEST(SecurityParser, EverySettingCanBeGiven) {
  // `pattern` is left out because "direct" is its only accepted value, as the refusal table below
  // shows.
  const auto parsed = shell::parse_security_config(shell::Json::parse(R"({
    "contentSecurityPolicy": "default-src 'self'",
    "devContentSecurityPolicy": "default-src *",
    "freezePrototype": true,
    "disableCspRewriting": ["script-src"],
    "fileScheme": { "enabled": true, "allow": ["$APPDATA/**"], "deny": ["$APPDATA/secret"] },
    "grants": ["extra"],
    "headers": { "Cross-Origin-Opener-Policy": "same-origin" }
  })"));
  ASSERT_TRUE(parsed.has_value()) << parsed.error().message;
  // An optional compared with a plain string must hold a value and match it, so an unset policy
  // fails too.
  EXPECT_EQ(parsed->content_security_policy, "default-src 'self'");
  EXPECT_EQ(parsed->dev_content_security_policy, "default-src *");
  EXPECT_TRUE(parsed->freeze_prototype);
  EXPECT_EQ(parsed->disable_csp_rewriting,
            (std::variant<bool, std::vector<std::string>>{std::vector<std::string>{"script-src"}}));
  EXPECT_EQ(parsed->file_scheme, (shell::FileSchemeSettings{true, {"$APPDATA/**"}, {"$APPDATA/secret"}}));
  EXPECT_EQ(parsed->grants, std::vector<std::string>{"extra"});
  EXPECT_EQ(parsed->extra_headers, (std::map<std::string, std::string>{{"Cross-Origin-Opener-Policy", "same-origin"}}));
}

TEST(SecurityParser, RefusesWhatItCannotHonour) {
  // Each pair is an input and its full message. A nested field is named without its parent, as in
  // `allow`, while an unknown key also names its block. In the raw string, \r\n is a JSON escape,
  // so the header check meets real line breaks.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {R"({"csp": null})", "unknown field `csp` in `security`"},
      {R"({"fileScheme": {"enable": true}})", "unknown field `enable` in `fileScheme`"},
      {R"({"freezePrototype": "no"})", "invalid type for field `freezePrototype`: expected a boolean"},
      {R"({"contentSecurityPolicy": 5})", "invalid type for field `contentSecurityPolicy`: expected a string"},
      {R"({"disableCspRewriting": "all"})",
       "invalid type for field `disableCspRewriting`: expected a boolean or a list of directive names"},
      {R"({"fileScheme": {"allow": "/"}})", "invalid type for field `allow`: expected a list of strings"},
      {R"({"pattern": "isolation"})", "unknown `pattern` \"isolation\": the only call pattern is \"direct\""},
      {R"({"grants": [1]})", "invalid type for field `grants`: expected a list of strings"},
      {R"({"headers": {"Bad Name": "x"}})", "invalid header name `Bad Name` in `headers`"},
      {R"({"headers": {"X-Split": "a\r\nSet-Cookie: b"}})",
       "invalid value for header `X-Split`: line breaks and NUL are not allowed"},
      {R"([])", "invalid type for field `security`: expected an object"},
  };
  for (const auto& [text, error] : cases) {
    const auto parsed = shell::parse_security_config(shell::Json::parse(text));
    // Reading error() needs a refused input, so an accepted one ends the test here and the later
    // cases do not run.
    ASSERT_FALSE(parsed.has_value()) << text;
    EXPECT_EQ(parsed.error().message, error) << text;
  }
}

TEST(SecurityParser, DuplicateKeysNeverReachIt) {
  // The configuration is read with the strict reader, which refuses a key given twice before the
  // security block is looked at.
  EXPECT_FALSE(shell::parse_json_strict(R"({"freezePrototype": false, "freezePrototype": true})").has_value());
}

}  // namespace
