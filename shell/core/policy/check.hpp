#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/policy/origin.hpp"
#include "shell/policy.hpp"

namespace shell {

// The rules filed under exactly `command`, or none: through the table's index when it has one (see
// PolicyTables), otherwise by binary search of the sorted table.
std::span<const Rule> find_rules(std::span<const CommandRules> table, std::span<const std::uint16_t> index,
                                 std::string_view command);

// Whether `rule` covers a call from `origin`: its context must match (local with local; remote with a
// remote page whose whole URL its pattern accepts), and its web view patterns must match the web view
// label or its window patterns the window label.
bool rule_covers(const Rule& rule, std::string_view window_label, std::string_view webview_label,
                 const CallOrigin& origin);

// The check of one command key: refused when the deny table has an entry for the key at all (whatever
// its rules say); otherwise the allow rules that cover the call, in table order. Empty means refused.
std::vector<const Rule*> check(const PolicyTables& tables, std::string_view command, std::string_view window_label,
                               std::string_view webview_label, const CallOrigin& origin);

// The same verdict as check() without collecting the rules; what admission uses on every call.
bool is_allowed(const PolicyTables& tables, std::string_view command, std::string_view window_label,
                std::string_view webview_label, const CallOrigin& origin);

}  // namespace shell
