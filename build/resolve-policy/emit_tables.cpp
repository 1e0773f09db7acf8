#include "emit_tables.hpp"

#include <map>
#include <vector>

#include "cpp_literal.hpp"
#include "shell/policy.hpp"

namespace resolve_policy {
namespace {

// Collects the arrays that the tables point into. Identical contents share one array, so the 90 rules
// that read alike cost one array, not 90.
class ArrayPool {
 public:
  // The name of a `std::string_view[]` holding `texts`, or "{}" for none.
  std::string strings(const std::vector<std::string>& texts) {
    if (texts.empty()) return "{}";
    std::string items;
    for (const auto& text : texts) items += cpp_literal(text) + ", ";
    return intern("std::string_view", "{" + items + "}");
  }

  std::string json_values(const std::vector<Json>& values) {
    std::vector<std::string> texts;
    for (const auto& value : values) texts.push_back(value.dump());
    return strings(texts);
  }

  std::string rules(const std::vector<RuleData>& rules_data) {
    std::string items;
    for (const auto& rule : rules_data) {
      items += "\n    {.context = shell::RuleContext::" + std::string(rule.remote ? "remote" : "local") +
               ", .url_pattern = " + cpp_literal(rule.url_pattern) + ", .windows = " + strings(rule.windows) +
               ", .webviews = " + strings(rule.webviews) + ", .scope = std::nullopt},";
    }
    return intern("shell::Rule", "{" + items + "\n}");
  }

  // Every array defined so far, in the order they were first asked for.
  const std::string& definitions() const { return definitions_; }

 private:
  std::string intern(const std::string& type, const std::string& initialiser) {
    const auto key = type + initialiser;
    if (const auto found = names_.find(key); found != names_.end()) return found->second;
    const auto name = "array_" + std::to_string(names_.size());
    names_.emplace(key, name);
    definitions_ += "constexpr " + type + " " + name + "[] = " + initialiser + ";\n";
    return name;
  }

  std::map<std::string, std::string> names_;
  std::string definitions_;
};

std::string scope_initialiser(ArrayPool& pool, const ScopeData& scope) {
  return "shell::Scope{.allow = " + pool.json_values(scope.allow) + ", .deny = " + pool.json_values(scope.deny) + "}";
}

// Writes `constexpr <type> <name>[] = {...}` and answers the span initialiser: the name, or "{}" when
// there are no entries (C++ has no empty arrays).
std::string table(std::string& out, const std::string& type, const std::string& name,
                  const std::vector<std::string>& entries) {
  if (entries.empty()) return "{}";
  out += "constexpr " + type + " " + name + "[] = {\n";
  for (const auto& entry : entries) out += "    " + entry + ",\n";
  out += "};\n";
  return name;
}

std::string command_table(ArrayPool& pool, std::string& out, const std::string& name,
                          const std::map<std::string, std::vector<RuleData>>& rules_by_key) {
  std::vector<std::string> entries;
  for (const auto& [key, rules] : rules_by_key) {
    entries.push_back("{.command = " + cpp_literal(key) + ", .rules = " + pool.rules(rules) + "}");
  }
  return table(out, "shell::CommandRules", name, entries);
}

// The open-addressed index over a command table (see shell::PolicyTables), or "{}" for an empty table.
shell::Result<std::string> command_index(std::string& out, const std::string& name,
                                         const std::map<std::string, std::vector<RuleData>>& rules_by_key) {
  if (rules_by_key.empty()) return std::string("{}");
  if (rules_by_key.size() >= 0x8000) return shell::fail("a command table of more than 32767 keys cannot be indexed");
  std::size_t size = 1;
  while (size < 2 * rules_by_key.size()) size *= 2;
  std::vector<std::size_t> slots(size, 0);
  std::size_t position = 0;
  for (const auto& entry : rules_by_key) {
    auto slot = static_cast<std::size_t>(shell::command_key_hash(entry.first)) & (size - 1);
    while (slots[slot] != 0) slot = (slot + 1) & (size - 1);
    slots[slot] = ++position;
  }
  out += "constexpr std::uint16_t " + name + "[] = {";
  for (std::size_t i = 0; i < size; ++i) out += (i % 16 == 0 ? "\n    " : " ") + std::to_string(slots[i]) + ",";
  out += "\n};\n";
  return name;
}

std::string catalogue_table(ArrayPool& pool, std::string& out, const Catalogue& catalogue) {
  std::vector<std::string> groups;
  for (std::size_t g = 0; g < catalogue.groups.size(); ++g) {
    const auto& group = catalogue.groups[g];
    std::vector<std::string> permissions;
    for (const auto& permission : group.permissions) {
      permissions.push_back("{.identifier = " + cpp_literal(permission.identifier) +
                            ", .allow_commands = " + pool.strings(permission.allow_commands) +
                            ", .deny_commands = " + pool.strings(permission.deny_commands) + ", .scope = " +
                            (permission.scope ? scope_initialiser(pool, *permission.scope) : "std::nullopt") + "}");
    }
    const auto permissions_name = table(out, "shell::Permission", "permissions_" + std::to_string(g), permissions);
    groups.push_back(
        "{.identifier = " + cpp_literal(group.identifier) + ", .plugin = " + cpp_literal(group.plugin) +
        ", .commands = " + pool.strings(group.commands) +
        ", .default_set = {.identifier = \"default\", .description = " + cpp_literal(group.default_description) +
        ", .permissions = " + pool.strings(group.default_permissions) + "}" + ", .permissions = " + permissions_name +
        "}");
  }
  return table(out, "shell::PermissionGroup", "catalogue", groups);
}

}  // namespace

shell::Result<std::string> emit_tables(const Catalogue& catalogue, const ResolvedPolicy& policy) {
  ArrayPool pool;
  std::string tables;
  const auto allow = command_table(pool, tables, "allow_table", policy.allow);
  const auto deny = command_table(pool, tables, "deny_table", policy.deny);
  const auto allow_index = command_index(tables, "allow_index", policy.allow);
  if (!allow_index) return std::unexpected(allow_index.error());
  const auto deny_index = command_index(tables, "deny_index", policy.deny);
  if (!deny_index) return std::unexpected(deny_index.error());
  std::vector<std::string> plugin_scopes;
  for (const auto& [plugin, scope] : policy.plugin_scopes) {
    plugin_scopes.push_back("{.plugin = " + cpp_literal(plugin) + ", .scope = " + scope_initialiser(pool, scope) + "}");
  }
  const auto plugin_scope = table(tables, "shell::PluginScope", "plugin_scope_table", plugin_scopes);
  const auto groups = catalogue_table(pool, tables, catalogue);

  std::string source =
      "// Generated by resolve-policy from config/permissions; do not edit.\n"
      "#include <cstdint>\n"
      "#include <optional>\n"
      "#include <string_view>\n\n"
      "#include \"lumetra/generated/policy_tables.hpp\"\n\n"
      "namespace lumetra::generated {\n"
      "namespace {\n\n";
  source += pool.definitions() + "\n" + tables + "\n}  // namespace\n\n";
  source += "constinit const shell::PolicyTables policy_tables{\n";
  source += "    .allow = " + allow + ",\n";
  source += "    .deny = " + deny + ",\n";
  source += "    .allow_index = " + *allow_index + ",\n";
  source += "    .deny_index = " + *deny_index + ",\n";
  source += "    .command_scopes = {},\n";
  source += "    .plugin_scopes = " + plugin_scope + ",\n";
  source += std::string("    .check_app_commands = ") + (policy.check_app_commands ? "true" : "false") + ",\n";
  source += "    .catalogue = " + groups + ",\n";
  source += "};\n\n}  // namespace lumetra::generated\n";
  return source;
}

}  // namespace resolve_policy
