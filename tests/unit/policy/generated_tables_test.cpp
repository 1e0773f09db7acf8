/*
 * Compares the policy tables compiled into the program with counts and names kept by hand in
 * catalogue_facts.hpp. The catalogue is checked first, group by group; the allow table is then
 * rebuilt from the default sets and compared key for key, and the lookup index is tested on top of
 * that table. The embedded scripts are compared with the files they were generated from. A
 * deliberate change to the permission data therefore needs a matching change in the facts, or in
 * the literals written here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue_facts.hpp"
#include "core/policy/check.hpp"
#include "lumetra/generated/policy_tables.hpp"

namespace {

using lumetra::generated::policy_tables;
using policy_test::catalogue_groups;

// Scans from front to back, so it does not depend on the catalogue being sorted. The result points
// at the table's own entry, or is null for an unknown identifier, which callers must assert
// against before use.
const shell::PermissionGroup* find_group(std::string_view identifier) {
  for (const auto& group : policy_tables.catalogue) {
    if (group.identifier == identifier) return &group;
  }
  return nullptr;
}

// Looks for the first neighbouring pair whose left key is not less than the right one. Equal
// neighbours count as such a pair, so keys a, b, b fail on (b, b) and duplicates are ruled out
// along with disorder. Tables with no entry or one entry pass.
template <class Entries, class Key>
bool strictly_ascending(const Entries& entries, Key key) {
  return std::adjacent_find(entries.begin(), entries.end(),
                            [&](const auto& a, const auto& b) { return !(key(a) < key(b)); }) == entries.end();
}

TEST(GeneratedTables, CatalogueHasEveryGroupWithItsCommandsAndDefaultSet) {
  // Has to stop the test on a mismatch, because the loop uses one index for both arrays.
  ASSERT_EQ(policy_tables.catalogue.size(), catalogue_groups.size());
  std::size_t commands = 0;
  std::size_t permissions = 0;
  for (std::size_t i = 0; i < catalogue_groups.size(); ++i) {
    const auto& facts = catalogue_groups[i];
    const auto& group = policy_tables.catalogue[i];
    SCOPED_TRACE(facts.identifier);
    EXPECT_EQ(group.identifier, facts.identifier);
    EXPECT_EQ(group.plugin, facts.plugin);
    EXPECT_EQ(group.commands.size(), facts.commands);
    EXPECT_EQ(group.default_set.identifier, "default");
    EXPECT_EQ(group.default_set.description, "");
    commands += group.commands.size();
    permissions += group.permissions.size();
    // These two break the pattern checked below: core has no commands and its default set names
    // other groups' sets, while opener's holds a scope permission besides its two commands. The
    // next test covers both.
    if (facts.identifier == "core" || facts.identifier == "opener") continue;
    // Within a group, the default set is the allow- permissions of the first commands, in order.
    ASSERT_EQ(group.default_set.permissions.size(), facts.default_commands);
    for (std::size_t c = 0; c < facts.default_commands; ++c) {
      // Commands use underscores and permissions hyphens. In core:app, command 2 is shell_version,
      // so the third default permission must be allow-shell-version.
      std::string expected = "allow-" + std::string(group.commands[c]);
      std::replace(expected.begin(), expected.end(), '_', '-');
      EXPECT_EQ(group.default_set.permissions[c], expected);
    }
  }
  // The sums catch data that is wrong in the same way in a group and its facts row. The 325
  // permissions fit an allow- and a deny- for each of the 162 commands, plus opener's
  // allow-default-urls.
  EXPECT_EQ(commands, policy_test::total_commands);
  EXPECT_EQ(permissions, policy_test::total_permissions);
  EXPECT_TRUE(strictly_ascending(policy_tables.catalogue, [](const auto& g) { return g.identifier; }));
}

TEST(GeneratedTables, CoreAndOpenerDefaultSets) {
  const auto* core = find_group("core");
  ASSERT_NE(core, nullptr);
  // Copied into a vector so that one comparison covers length, content and order. The order is
  // that of the default set, which starts with path, and not the catalogue's alphabetical one.
  const std::vector<std::string_view> core_default(core->default_set.permissions.begin(),
                                                   core->default_set.permissions.end());
  EXPECT_EQ(core_default,
            (std::vector<std::string_view>{"core:path:default", "core:event:default", "core:window:default",
                                           "core:webview:default", "core:app:default", "core:image:default",
                                           "core:resources:default", "core:menu:default", "core:tray:default"}));
  EXPECT_TRUE(core->permissions.empty());

  const auto* opener = find_group("opener");
  ASSERT_NE(opener, nullptr);
  const std::vector<std::string_view> opener_default(opener->default_set.permissions.begin(),
                                                     opener->default_set.permissions.end());
  EXPECT_EQ(opener_default,
            (std::vector<std::string_view>{"allow-open-url", "allow-reveal-item-in-dir", "allow-default-urls"}));
  // This permission grants no command by itself; it carries just the addresses opener may be used
  // with, so both command lists must be empty and the scope present.
  const auto scoped = std::find_if(opener->permissions.begin(), opener->permissions.end(),
                                   [](const auto& p) { return p.identifier == "allow-default-urls"; });
  ASSERT_NE(scoped, opener->permissions.end());
  EXPECT_TRUE(scoped->allow_commands.empty());
  EXPECT_TRUE(scoped->deny_commands.empty());
  ASSERT_TRUE(scoped->scope.has_value());
  EXPECT_EQ(scoped->scope->allow.size(), 4u);
  EXPECT_TRUE(scoped->scope->deny.empty());
}

TEST(GeneratedTables, ApplicationCommandsNameTheShellVersionThird) {
  const auto* app = find_group("core:app");
  ASSERT_NE(app, nullptr);
  // Guards the four fixed indexes that follow.
  ASSERT_GE(app->commands.size(), 4u);
  EXPECT_EQ(app->commands[0], "version");
  EXPECT_EQ(app->commands[1], "name");
  EXPECT_EQ(app->commands[2], "shell_version");
  EXPECT_EQ(app->commands[3], "identifier");
}

TEST(GeneratedTables, AllowTableHoldsTheDefaultSetCommandsOnlyForLocalPagesInMain) {
  // Rebuilds the keys from the catalogue in the form plugin:app|version. The group core adds
  // nothing, as its default command count is zero, so its empty plug-in name never reaches a key.
  std::vector<std::string> expected;
  for (const auto& facts : catalogue_groups) {
    const auto* group = find_group(facts.identifier);
    ASSERT_NE(group, nullptr);
    for (std::size_t c = 0; c < facts.default_commands; ++c) {
      expected.push_back("plugin:" + std::string(facts.plugin) + "|" + std::string(group->commands[c]));
    }
  }
  // The keys were collected group by group, while the table is ordered by the full key; without
  // sorting, the comparison below would depend on the order of the groups.
  std::sort(expected.begin(), expected.end());
  ASSERT_EQ(expected.size(), policy_test::allowed_commands);

  std::vector<std::string> keys;
  for (const auto& entry : policy_tables.allow) {
    keys.emplace_back(entry.command);
    SCOPED_TRACE(entry.command);
    // An assertion rather than an expectation, since the next statement reads the first rule.
    ASSERT_EQ(entry.rules.size(), 1u);
    const auto& rule = entry.rules[0];
    EXPECT_EQ(rule.context, shell::RuleContext::local);
    ASSERT_EQ(rule.windows.size(), 1u);
    EXPECT_EQ(rule.windows[0], "main");
    EXPECT_TRUE(rule.webviews.empty());
    EXPECT_FALSE(rule.scope.has_value());
  }
  EXPECT_EQ(keys, expected);
  EXPECT_TRUE(strictly_ascending(policy_tables.allow, [](const auto& e) { return e.command; }));
}

TEST(GeneratedTables, IndexFindsEveryKeyAndNothingElse) {
  const auto& index = policy_tables.allow_index;
  // At 90 commands the index needs 180 slots or more, which with the power-of-two rule below means
  // at least 256. A power of two shares no bit with the number before it: 256 & 255 is 0.
  ASSERT_GE(index.size(), 2 * policy_tables.allow.size());
  EXPECT_EQ(index.size() & (index.size() - 1), 0u) << "not a power of two";
  for (const auto& entry : policy_tables.allow) {
    // Compares addresses, not contents. The rules of this table look alike, one local rule for
    // main each, so comparing contents would not notice a lookup that landed on another command's
    // entry.
    EXPECT_EQ(shell::find_rules(policy_tables.allow, index, entry.command).data(), entry.rules.data()) << entry.command;
    // The same answer as the search by halving.
    EXPECT_EQ(shell::find_rules(policy_tables.allow, {}, entry.command).data(), entry.rules.data()) << entry.command;
  }
  // Near misses in form: an extra segment, a name cut short, the empty string and a command
  // without the plugin: prefix. A lookup that stopped at a filled slot without comparing the whole
  // key could return rules for them.
  for (const auto absent : {"plugin:window|set_size", "plugin:window|title|x", "plugin:window|titl", "", "greet"}) {
    EXPECT_TRUE(shell::find_rules(policy_tables.allow, index, absent).empty()) << absent;
  }
  EXPECT_TRUE(policy_tables.deny_index.empty());
}

TEST(GeneratedTables, OtherTablesAndTheApplicationCommandCheck) {
  EXPECT_TRUE(policy_tables.deny.empty());
  EXPECT_TRUE(policy_tables.command_scopes.empty());
  EXPECT_FALSE(policy_tables.check_app_commands);
  ASSERT_EQ(policy_tables.plugin_scopes.size(), 1u);
  const auto& opener = policy_tables.plugin_scopes[0];
  EXPECT_EQ(opener.plugin, "opener");
  const std::vector<std::string_view> allow(opener.scope.allow.begin(), opener.scope.allow.end());
  // The scope entries are compared as JSON text, so spacing and order count as well as meaning.
  EXPECT_EQ(allow, (std::vector<std::string_view>{R"({"url":"mailto:*"})", R"({"url":"tel:*"})",
                                                  R"({"url":"http://*"})", R"({"url":"https://*"})"}));
  EXPECT_TRUE(opener.scope.deny.empty());
}

// Binary mode keeps line endings as they are on disk, which a byte comparison needs. A file that
// cannot be opened gives an empty string instead of an error, so the caller has to check for that.
std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(GeneratedTables, EmbeddedScriptsAreTheGeneratedFilesByteForByte) {
  const auto page_api = read_file(LUMETRA_PAGE_API_JS);
  const auto plugin_api = read_file(LUMETRA_PLUGIN_API_JS);
  // Tells a missing or empty file apart from a real difference, and keeps an empty script from
  // matching an empty file.
  ASSERT_FALSE(page_api.empty());
  ASSERT_FALSE(plugin_api.empty());
  EXPECT_EQ(lumetra::generated::page_api_script, page_api);
  EXPECT_EQ(lumetra::generated::plugin_api_script, plugin_api);
}

}  // namespace
