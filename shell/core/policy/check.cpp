/*
 * Looks a command key up in the deny and allow tables and tests the allow rules found against the
 * window, web view and origin of the call. for_each_covering_rule holds the shared decision path
 * and passes covering rules to a visitor. check and is_allowed differ only in that visitor: one
 * collects, the other stops at the first hit.
 */
#include "core/policy/check.hpp"

#include <algorithm>

#include "core/policy/glob.hpp"

namespace shell {
namespace {

// An empty pattern list matches nothing, so a rule with neither web view nor window patterns
// covers no call.
bool any_matches(std::span<const std::string_view> patterns, std::string_view label) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](std::string_view pattern) { return glob_match(pattern, label); });
}

template <class Visit>
void for_each_covering_rule(const PolicyTables& tables, std::string_view command, std::string_view window_label,
                            std::string_view webview_label, const CallOrigin& origin, Visit visit) {
  if (!find_rules(tables.deny, tables.deny_index, command).empty()) return;
  for (const Rule& rule : find_rules(tables.allow, tables.allow_index, command)) {
    if (rule_covers(rule, window_label, webview_label, origin) && !visit(rule)) return;
  }
}

}  // namespace

std::span<const Rule> find_rules(std::span<const CommandRules> table, std::span<const std::uint16_t> index,
                                 std::string_view command) {
  if (!index.empty()) {
    // The mask stands in for a remainder, which needs an index size that is a power of two: with 8
    // slots the mask is 7, and a probe at slot 7 goes on to (7 + 1) & 7 = 0.
    const auto mask = index.size() - 1;
    auto slot = static_cast<std::size_t>(command_key_hash(command)) & mask;
    for (std::size_t probes = 0; probes < index.size(); ++probes, slot = (slot + 1) & mask) {
      const auto position = index[slot];
      // Stored positions are one higher than the table index, so 0 can mark an empty slot, which
      // ends the probing: the key is not filed.
      if (position == 0 || position > table.size()) return {};
      const auto& entry = table[position - 1u];
      if (entry.command == command) return entry.rules;
    }
    return {};
  }
  // lower_bound yields the first entry not below the key, which may be a different command or the
  // end, hence the test that follows.
  const auto found =
      std::lower_bound(table.begin(), table.end(), command,
                       [](const CommandRules& entry, std::string_view key) { return entry.command < key; });
  if (found == table.end() || found->command != command) return {};
  return found->rules;
}

bool rule_covers(const Rule& rule, std::string_view window_label, std::string_view webview_label,
                 const CallOrigin& origin) {
  const bool context_matches =
      rule.context == RuleContext::local ? origin.local : !origin.local && glob_match(rule.url_pattern, origin.url);
  return context_matches && (any_matches(rule.webviews, webview_label) || any_matches(rule.windows, window_label));
}

std::vector<const Rule*> check(const PolicyTables& tables, std::string_view command, std::string_view window_label,
                               std::string_view webview_label, const CallOrigin& origin) {
  std::vector<const Rule*> covering;
  for_each_covering_rule(tables, command, window_label, webview_label, origin, [&](const Rule& rule) {
    // The pointers refer to rules held by the tables' storage and are good only as long as that
    // is.
    covering.push_back(&rule);
    return true;
  });
  return covering;
}

bool is_allowed(const PolicyTables& tables, std::string_view command, std::string_view window_label,
                std::string_view webview_label, const CallOrigin& origin) {
  bool allowed = false;
  for_each_covering_rule(tables, command, window_label, webview_label, origin, [&](const Rule&) {
    allowed = true;
    return false;
  });
  return allowed;
}

}  // namespace shell
