/*
 * Asks the policy whether a call may run, given the command name, the window and web view labels
 * and the origin of the page. The first half uses the program's generated tables: a full matrix
 * over the catalogue, checked against separately kept facts, then single calls with unusual names.
 * The second half builds a small table by hand to reach deny entries, remote rules and web view
 * patterns, and looks at shell::check, which yields the covering rules, as well as shell::admit,
 * which turns the outcome into a kind and a refusal text.
 */
#include "core/policy/admission.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "catalogue_facts.hpp"
#include "core/plugins/plugins.hpp"
#include "core/policy/check.hpp"
#include "lumetra/generated/policy_tables.hpp"

namespace {

using lumetra::generated::policy_tables;
using shell::Admission;
using shell::CallOrigin;

// The flag, not the URL, is what the matrix below takes as local; the two pages differ in both.
const CallOrigin local_page{true, "lumetra://localhost/index.html"};
const CallOrigin remote_page{false, "https://study.lumetra.app/"};

// Every command of the catalogue, from every kind of window and origin: admitted exactly when it is
// one of the default-set commands and the call comes from a local page in `main`.
TEST(Admission, WholeCatalogueMatrix) {
  const std::array<std::string_view, 3> windows{"main", "splashscreen", "settings"};
  const std::array<const CallOrigin*, 2> origins{&local_page, &remote_page};
  std::size_t admitted_count = 0;
  // The facts and the generated catalogue are walked with one index, so they must list their
  // groups in the same order. The assertion on the identifier stops the test before a shifted
  // group could be compared with the wrong facts.
  for (std::size_t g = 0; g < policy_test::catalogue_groups.size(); ++g) {
    const auto& facts = policy_test::catalogue_groups[g];
    const auto& group = policy_tables.catalogue[g];
    ASSERT_EQ(group.identifier, facts.identifier);
    for (std::size_t c = 0; c < group.commands.size(); ++c) {
      const std::string name = "plugin:" + std::string(group.plugin) + "|" + std::string(group.commands[c]);
      for (const auto window : windows) {
        for (const auto* origin : origins) {
          // The facts give only a number of default commands, which works because those commands
          // stand first in each group. With a value of 3, indexes 0 to 2 are expected to be
          // admitted from a local page in `main`, and index 3 onwards is refused everywhere.
          const bool expected = c < facts.default_commands && window == "main" && origin->local;
          // The window label is passed for the web view too, so here a call always comes from a
          // web view named like its window.
          const auto admission = shell::admit(policy_tables, name, window, window, *origin);
          SCOPED_TRACE(name + " in " + std::string(window) + (origin->local ? ", local" : ", remote"));
          if (expected) {
            ++admitted_count;
            EXPECT_EQ(admission.kind, Admission::Kind::plugin_command);
            EXPECT_EQ(admission.plugin, group.plugin);
            EXPECT_EQ(admission.command, group.commands[c]);
          } else {
            EXPECT_EQ(admission.kind, Admission::Kind::refused);
            EXPECT_EQ(admission.refusal, "Command " + name + " not allowed by ACL");
          }
        }
      }
    }
  }
  // Guards the matrix against passing on too little: if groups or commands were lost from the
  // tables, the total would fall short even though each remaining call behaved as expected.
  EXPECT_EQ(admitted_count, policy_test::allowed_commands);
}

// One call and its expected outcome. Empty strings in the last three fields stand for parts that
// don't apply to that kind.
struct NamedCall {
  std::string_view what;
  std::string_view name;
  std::string_view window;
  const CallOrigin* origin;
  Admission::Kind kind;
  std::string_view plugin;
  std::string_view command;
  std::string_view refusal;
};

TEST(Admission, NamedCalls) {
  using Kind = Admission::Kind;
  // A bare name counts as the application's own command and is passed on even if no such command
  // exists. With the "plugin:" prefix, the first bar ends the plug-in name and the second ends the
  // command, so "plugin:window|title|extra" is judged as window and title, yet a refusal quotes
  // the name in full. A trailing space belongs to the command and prevents a match.
  const NamedCall cases[] = {
      {"loading page reports completion", "set_complete", "splashscreen", &local_page, Kind::own_command, "",
       "set_complete", ""},
      {"remote application greets", "greet", "main", &remote_page, Kind::own_command, "", "greet", ""},
      {"unknown bare name is left to the application", "no_such_command", "splashscreen", &remote_page,
       Kind::own_command, "", "no_such_command", ""},
      {"loading page asks for its title", "plugin:window|title", "splashscreen", &local_page, Kind::refused, "", "",
       "Command plugin:window|title not allowed by ACL"},
      {"remote application listens", "plugin:event|listen", "main", &remote_page, Kind::refused, "", "",
       "Command plugin:event|listen not allowed by ACL"},
      {"catalogued but never granted", "plugin:window|set_size", "main", &local_page, Kind::refused, "", "",
       "Command plugin:window|set_size not allowed by ACL"},
      {"absent plug-in passes the check", "plugin:opener|open_url", "main", &local_page, Kind::plugin_command, "opener",
       "open_url", ""},
      {"a further bar ends the command name", "plugin:window|title|extra", "main", &local_page, Kind::plugin_command,
       "window", "title", ""},
      {"a further bar is named in full when refused", "plugin:window|title|extra", "splashscreen", &local_page,
       Kind::refused, "", "", "Command plugin:window|title|extra not allowed by ACL"},
      {"prefix without a bar", "plugin:window", "main", &local_page, Kind::refused, "", "",
       "Command plugin:window not allowed by ACL"},
      {"prefix alone", "plugin:", "main", &local_page, Kind::refused, "", "", "Command plugin: not allowed by ACL"},
      {"the key is matched as a whole", "plugin:window|title ", "main", &local_page, Kind::refused, "", "",
       "Command plugin:window|title  not allowed by ACL"},
      {"channel fetch is exempt", "plugin:__channel|fetch", "splashscreen", &remote_page, Kind::plugin_command,
       "__channel", "fetch", ""},
      {"only the exact channel fetch is exempt", "plugin:__channel|fetch|more", "main", &local_page, Kind::refused, "",
       "", "Command plugin:__channel|fetch|more not allowed by ACL"},
  };
  for (const auto& call : cases) {
    SCOPED_TRACE(call.what);
    const auto admission = shell::admit(policy_tables, call.name, call.window, call.window, *call.origin);
    EXPECT_EQ(admission.kind, call.kind);
    // Compared for all kinds, so an admitted call must also leave the refusal text empty.
    EXPECT_EQ(admission.refusal, call.refusal);
    // The plug-in name is compared only for plug-in commands, and the command only for calls that
    // were let through.
    if (call.kind == Kind::plugin_command) {
      EXPECT_EQ(admission.plugin, call.plugin);
    }
    if (call.kind != Kind::refused) {
      EXPECT_EQ(admission.command, call.command);
    }
  }
}

// Admission and registration are separate questions: the policy lets the call pass although no
// such plug-in is present, so a caller has to look the plug-in up as well.
TEST(Admission, OpenerIsAdmittedButNotRegistered) {
  const auto admission = shell::admit(policy_tables, "plugin:opener|reveal_item_in_dir", "main", "main", local_page);
  EXPECT_EQ(admission.kind, Admission::Kind::plugin_command);
  EXPECT_FALSE(shell::has_plugin(admission.plugin));
}

// Behaviour that the application's own tables never exercise (deny entries, remote rules, web view
// patterns, several rules), on tables made for the purpose.
constexpr std::string_view main_only[] = {"main"};
constexpr std::string_view any_window[] = {"*"};
// Matches one digit after the dash: "tool-4" is covered and "tool-x" is not.
constexpr std::string_view tool_views[] = {"tool-[0-9]"};
constexpr shell::Rule local_main[] = {{shell::RuleContext::local, "", main_only, {}, std::nullopt}};
constexpr shell::Rule local_anywhere[] = {{shell::RuleContext::local, "", any_window, {}, std::nullopt}};
// Three rules for one command, each covering calls in its own way: by remote URL and window, by
// web view label alone, and by any window on a local page. Tests below compare addresses of these
// elements, so the order here is part of the expected results.
constexpr shell::Rule several[] = {
    {shell::RuleContext::remote, "https://study.lumetra.app/*", main_only, {}, std::nullopt},
    {shell::RuleContext::local, "", {}, tool_views, std::nullopt},
    {shell::RuleContext::local, "", any_window, {}, std::nullopt},
};
constexpr shell::CommandRules made_allow[] = {
    {"greet", local_main},
    {"plugin:window|close", local_anywhere},
    {"plugin:window|title", several},
};
// Denies a command that the allow list grants to any local window, so that the two lists disagree.
constexpr shell::CommandRules made_deny[] = {{"plugin:window|close", local_main}};
// The index lists stay empty, so these tests also need lookups to work from the allow and deny
// lists alone. Checking of application commands is switched on, which changes how bare names such
// as "greet" are treated.
constexpr shell::PolicyTables made_tables{.allow = made_allow,
                                          .deny = made_deny,
                                          .allow_index = {},
                                          .deny_index = {},
                                          .command_scopes = {},
                                          .plugin_scopes = {},
                                          .check_app_commands = true,
                                          .catalogue = {}};

TEST(Check, DenyEntryRefusesWhateverItsRulesSay) {
  // The deny rule names only `main` with a local context; the call comes from elsewhere and is still refused.
  EXPECT_TRUE(shell::check(made_tables, "plugin:window|close", "other", "other", remote_page).empty());
  EXPECT_EQ(shell::admit(made_tables, "plugin:window|close", "other", "other", remote_page).kind,
            Admission::Kind::refused);
}

TEST(Check, KeepsCoveringRulesInTableOrder) {
  const CallOrigin study_page{false, "https://study.lumetra.app/lesson/3"};
  const CallOrigin other_site{false, "https://evil.example/"};
  struct Case {
    std::string_view window;
    std::string_view webview;
    const CallOrigin* origin;
    std::vector<const shell::Rule*> expected;
  };
  // Expected rules are pointers into `several`, so the comparison checks identity and order, not
  // just equal content. A local page in web view "tool-4" of `main` skips the remote rule and is
  // covered by the second and third. With "tool-x" the pattern fails and only the third remains.
  const Case cases[] = {
      // The remote rule, for its site only and in `main` only.
      {"main", "main", &study_page, {&several[0]}},
      {"main", "main", &other_site, {}},
      {"splashscreen", "splashscreen", &study_page, {}},
      // A web view pattern covers the call although no window pattern of that rule does.
      {"main", "tool-4", &local_page, {&several[1], &several[2]}},
      {"tools", "tool-x", &local_page, {&several[2]}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.window) + "/" + std::string(c.webview) + " " + c.origin->url);
    EXPECT_EQ(shell::check(made_tables, "plugin:window|title", c.window, c.webview, *c.origin), c.expected);
    // is_allowed must agree with the list: true exactly when at least one rule covers the call.
    EXPECT_EQ(shell::is_allowed(made_tables, "plugin:window|title", c.window, c.webview, *c.origin),
              !c.expected.empty());
  }
}

// With the check on, a bare name needs a covering rule like any other command. "greet" is granted
// to local pages in `main`, so the remote call is refused, while the program's own tables admit
// the same call in NamedCalls.
TEST(Check, ApplicationCommandCheckWhenTurnedOn) {
  EXPECT_EQ(shell::admit(made_tables, "greet", "main", "main", local_page).kind, Admission::Kind::own_command);
  const auto refused = shell::admit(made_tables, "greet", "main", "main", remote_page);
  EXPECT_EQ(refused.kind, Admission::Kind::refused);
  EXPECT_EQ(refused.refusal, "Command greet not allowed by ACL");
}

}  // namespace
