/*
 * Tests the tool that turns permission data and grants into policy tables. It follows the tool's
 * own order: parse_group checks one group by itself, validate_catalogue checks references between
 * groups and the totals, and resolve_grants expands grants into allow, deny and scope tables. The
 * last test covers the writing of C++ string literals. Fault cases start from valid input and
 * break one thing, then compare the full message, so each case points at one rule.
 */
#include <gtest/gtest.h>

#include "catalogue.hpp"
#include "cpp_literal.hpp"
#include "resolve.hpp"

namespace {

using resolve_policy::Json;

// A well-formed group with two commands, the first in the default set.
Json tray_group() {
  // Two commands with an allow- and a deny- permission each give the 2 and 4 that the catalogue
  // tests pass as expected totals. The underscore in set_icon becomes a hyphen in its permission
  // names.
  return Json::parse(R"({
    "identifier": "core:tray", "plugin": "tray", "pageMember": "tray",
    "commands": ["new", "set_icon"],
    "default": { "description": "", "permissions": ["allow-new"] },
    "permissions": {
      "allow-new": { "commands": { "allow": ["new"] } },
      "deny-new": { "commands": { "deny": ["new"] } },
      "allow-set-icon": { "commands": { "allow": ["set_icon"] } },
      "deny-set-icon": { "commands": { "deny": ["set_icon"] } }
    }
  })");
}

TEST(Resolver, GroupFaultsAreNamed) {
  struct Case {
    std::string_view what;
    // In a merge patch null removes a key, objects are merged and arrays are replaced whole. So
    // deny-set-icon set to null deletes that permission, while a new "commands" array has to
    // repeat the entries it wants to keep.
    Json patch;  // JSON merge patch applied to tray_group()
    std::string_view error;
  };
  const Case cases[] = {
      {"a command without its deny- permission", Json::parse(R"({"permissions": {"deny-set-icon": null}})"),
       "group core:tray: command set_icon has no permission deny-set-icon"},
      {"an allow- permission allowing more",
       Json::parse(R"({"permissions": {"allow-new": {"commands": {"allow": ["new", "set_icon"]}}}})"),
       "group core:tray: permission allow-new must allow command new and nothing else"},
      {"an allow- permission carrying a scope",
       Json::parse(R"({"permissions": {"allow-new": {"commands": {"allow": ["new"]}, "scope": {"allow": []}}}})"),
       "group core:tray: permission allow-new must allow command new and nothing else"},
      {"a permission for no command of the group",
       Json::parse(R"({"permissions": {"allow-destroy": {"commands": {"allow": ["destroy"]}}}})"),
       "group core:tray: permission allow-destroy breaks the naming rule (allow-/deny- + a command of the group, or "
       "a scope naming no command)"},
      {"a command listed twice", Json::parse(R"({"commands": ["new", "set_icon", "new"]})"),
       "group core:tray: command new is listed twice"},
      {"a default set naming a missing permission", Json::parse(R"({"default": {"permissions": ["allow-show"]}})"),
       "group core:tray: the default set names allow-show, which the group does not have"},
      {"an unknown key", Json::parse(R"({"scopeSchema": {}})"), "group: unknown key \"scopeSchema\""},
      {"commands without a plug-in name", Json::parse(R"({"plugin": null})"),
       "group core:tray: commands need a \"plugin\" name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh document for every case, so that one patch does not carry over into the next.
    auto document = tray_group();
    document.merge_patch(c.patch);
    const auto group = resolve_policy::parse_group(document);
    ASSERT_FALSE(group.has_value());
    EXPECT_EQ(group.error().message, c.error);
  }
  // The unpatched group must pass, which shows that the errors above come from the patches.
  EXPECT_TRUE(resolve_policy::parse_group(tray_group()).has_value());
}

// Leaves the plug-in name, commands and permissions empty, which makes a group that does nothing
// but refer to others, as core does. It skips parse_group, so the default set may name things that
// do not exist.
resolve_policy::GroupData group_with_default(std::string identifier, std::vector<std::string> default_set) {
  resolve_policy::GroupData group;
  group.identifier = std::move(identifier);
  group.default_permissions = std::move(default_set);
  return group;
}

TEST(Resolver, CatalogueFaultsAreNamed) {
  auto tray = resolve_policy::parse_group(tray_group());
  ASSERT_TRUE(tray.has_value());

  // The group core adds no commands or permissions, so the totals are those of tray alone. The
  // next two checks change one total at a time.
  resolve_policy::Catalogue good{{group_with_default("core", {"core:tray:default"}), *tray}};
  EXPECT_TRUE(resolve_policy::validate_catalogue(good, 2, 4).has_value());
  EXPECT_EQ(resolve_policy::validate_catalogue(good, 3, 4).error().message, "the catalogue has 2 commands, expected 3");
  EXPECT_EQ(resolve_policy::validate_catalogue(good, 2, 5).error().message,
            "the catalogue has 4 permissions, expected 5");

  // The totals stay correct here and in the cases below, which leaves the reference as the single
  // fault.
  resolve_policy::Catalogue missing{{group_with_default("core", {"core:menu:default"}), *tray}};
  EXPECT_EQ(resolve_policy::validate_catalogue(missing, 2, 4).error().message,
            "core:default names core:menu:default, which is in no group of the catalogue");

  // The group exists this time and the permission does not, which must give a different message
  // from an unknown group.
  resolve_policy::Catalogue missing_permission{{group_with_default("core", {"core:tray:allow-show"}), *tray}};
  EXPECT_EQ(resolve_policy::validate_catalogue(missing_permission, 2, 4).error().message,
            "core:default names core:tray:allow-show, which the group core:tray does not have");

  // Closes a circle: core:default includes core:tray:default, which now includes core:default
  // again. Validation has to notice this, since expanding such a set would not end.
  auto looping_tray = *tray;
  looping_tray.default_permissions.push_back("core:default");
  resolve_policy::Catalogue looping{{group_with_default("core", {"core:tray:default"}), looping_tray}};
  EXPECT_EQ(resolve_policy::validate_catalogue(looping, 2, 4).error().message,
            "default set core:default includes itself");

  // A different identifier but the same plug-in name. Command keys are built from the plug-in
  // name, as in plugin:tray|new, so two groups sharing it would write to the same keys. The totals
  // double to 4 and 8 to match the two copies.
  auto second_tray = *tray;
  second_tray.identifier = "core:tray2";
  resolve_policy::Catalogue shared_plugin{{*tray, second_tray}};
  EXPECT_EQ(resolve_policy::validate_catalogue(shared_plugin, 4, 8).error().message,
            "plug-in name tray is used by two groups");
}

TEST(Resolver, GrantsExpandIntoAllowDenyAndScopeTables) {
  auto tray = resolve_policy::parse_group(tray_group());
  // The permission allow-web names no command and carries a scope alone, which the naming rule
  // permits; it is what fills the plug-in scopes below.
  auto links = resolve_policy::parse_group(Json::parse(R"({
    "identifier": "links", "plugin": "links", "commands": ["open"],
    "default": { "description": "", "permissions": ["allow-open", "allow-web"] },
    "permissions": {
      "allow-open": { "commands": { "allow": ["open"] } },
      "deny-open": { "commands": { "deny": ["open"] } },
      "allow-web": { "scope": { "allow": [{ "url": "https://*" }], "deny": [{ "url": "https://evil.example/*" }] } }
    }
  })"));
  ASSERT_TRUE(tray.has_value() && links.has_value());
  resolve_policy::Catalogue catalogue{{group_with_default("core", {"core:tray:default"}), *tray, *links}};

  // The first grant reaches allow-new twice, once through core:default and core:tray:default and
  // once by name. The second gives the same command to a remote site and denies set_icon there.
  const auto policy = resolve_policy::resolve_grants(catalogue, Json::parse(R"({
    "checkAppCommands": true,
    "grants": [
      { "identifier": "local", "context": "local", "windows": ["main", "tool-*"], "webviews": [],
        "permissions": ["core:default", "links:default", "core:tray:allow-new"] },
      { "identifier": "site", "context": { "remote": "https://study.lumetra.app/*" }, "windows": ["main"],
        "webviews": ["panel"], "permissions": ["core:tray:deny-set-icon", "core:tray:allow-new"] }
    ]
  })"));
  ASSERT_TRUE(policy.has_value()) << policy.error().message;
  // The fields are the remote flag, the URL pattern, the windows and the webviews. A grant's own
  // identifier does not become part of its rules.
  const resolve_policy::RuleData local{false, "", {"main", "tool-*"}, {}};
  const resolve_policy::RuleData site{true, "https://study.lumetra.app/*", {"main"}, {"panel"}};
  // The rule `local` appears once for tray|new despite being granted twice, and the rules follow
  // the order of the grants. The command set_icon is missing here because it was just denied.
  EXPECT_EQ(policy->allow, (std::map<std::string, std::vector<resolve_policy::RuleData>>{
                               {"plugin:links|open", {local}}, {"plugin:tray|new", {local, site}}}));
  EXPECT_EQ(policy->deny,
            (std::map<std::string, std::vector<resolve_policy::RuleData>>{{"plugin:tray|set_icon", {site}}}));
  // Scopes are filed under the plug-in and not under a command or a window, so allow-web leaves no
  // trace in the allow table.
  ASSERT_EQ(policy->plugin_scopes.size(), 1u);
  EXPECT_EQ(policy->plugin_scopes.at("links").allow, std::vector<Json>{Json::parse(R"({"url": "https://*"})")});
  EXPECT_EQ(policy->plugin_scopes.at("links").deny,
            std::vector<Json>{Json::parse(R"({"url": "https://evil.example/*"})")});
  EXPECT_TRUE(policy->check_app_commands);
}

TEST(Resolver, GrantFaultsAreNamed) {
  auto tray = resolve_policy::parse_group(tray_group());
  ASSERT_TRUE(tray.has_value());
  resolve_policy::Catalogue catalogue{{group_with_default("core", {"core:tray:default"}), *tray}};
  // Supplies a valid "checkAppCommands" so that the fault lies in the grant; the last case is
  // written out in full because it leaves that key out.
  const auto one_grant = [](std::string_view grant) {
    return R"({"checkAppCommands": false, "grants": [)" + std::string(grant) + "]}";
  };
  // The messages begin with the grant's identifier, except the last, which is about the document
  // as a whole.
  const std::pair<std::string, std::string_view> cases[] = {
      {one_grant(R"({"identifier": "g", "context": "local", "permissions": ["core:menu:default"]})"),
       "grant g: \"core:menu:default\" names no group of the catalogue"},
      {one_grant(R"({"identifier": "g", "context": "local", "permissions": ["core:tray:allow-show"]})"),
       "grant g: \"core:tray:allow-show\" is no permission of the group core:tray"},
      {one_grant(R"({"identifier": "g", "context": "anywhere", "permissions": []})"),
       "grant g: \"context\" must be \"local\" or {\"remote\": \"<URL pattern>\"}"},
      {one_grant(R"({"identifier": "g", "context": "local", "label": "main"})"), "grant g: unknown key \"label\""},
      {R"({"grants": []})", "\"checkAppCommands\" must be given as true or false"},
  };
  for (const auto& [text, error] : cases) {
    const auto policy = resolve_policy::resolve_grants(catalogue, Json::parse(text));
    ASSERT_FALSE(policy.has_value()) << text;
    EXPECT_EQ(policy.error().message, error);
  }
}

TEST(Resolver, CppLiteralsKeepEveryByte) {
  // The right-hand side is C++ source text, compared character by character and not by the value
  // it would compile to. Quotes and backslashes gain a backslash, and a newline becomes \n. After
  // \x01 the letter a could be read as another hex digit, so the literal is split; after \x7f the
  // letter z could not, so it stays whole.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {R"({"url":"a\b"})", R"("{\"url\":\"a\\b\"}")"},
      {"line\nnext", R"("line\nnext")"},
      // A hex escape would swallow a following hex digit, so the literal is split there.
      {"\x01"
       "ab",
       R"("\x01""ab")"},
      {"\x7f"
       "z",
       R"("\x7fz")"},
  };
  for (const auto& [text, literal] : cases) EXPECT_EQ(resolve_policy::cpp_literal(text), literal);
}

}  // namespace
