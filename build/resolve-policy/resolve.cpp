/*
 * Turns the grants document into allow and deny rules per command and scopes per plug-in.
 * load_and_resolve reads the file, and resolve_grants checks its top level and hands each grant in
 * document order to resolve_grant, which adds to one shared ResolvedPolicy. There the grant's
 * context and patterns form a single rule, expand turns its references into catalogue permissions,
 * and the rule is filed under the key of each command they name. The first fault ends the work
 * with an error, so a partly filled policy never reaches the caller.
 */
#include "resolve.hpp"

#include <algorithm>
#include <functional>
#include <set>
#include <utility>

namespace resolve_policy {
namespace {

using shell::fail;
using shell::Result;

// `text` in double quotes. Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) about a short
// literal + a temporary std::string.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  out += text;
  out += '"';
  return out;
}

// Both pointers lead into the catalogue, which must outlive this pair and stay unmoved; duplicates
// are recognised by the permission's address.
struct Granted {
  const GroupData* group;
  const PermissionData* permission;
};

// Every permission a reference stands for, in the order the sets list them, each once.
Result<std::vector<Granted>> expand(const Catalogue& catalogue, std::string_view reference_text) {
  std::vector<Granted> granted;
  // Calls itself for the members of a default set, hence the std::function captured by reference.
  // `within` is the group whose set is being read, or null for a reference taken straight from a
  // grant.
  std::function<Result<void>(std::string_view, const GroupData*)> add = [&](std::string_view text,
                                                                            const GroupData* within) -> Result<void> {
    const GroupData* group = within;
    std::string name(text);
    // A bare name is looked up in the group whose set lists it, while one with a colon may lead to
    // another group. A grant has no surrounding group, so its references always go through
    // split_reference.
    if (text.find(':') != std::string_view::npos || within == nullptr) {
      const auto reference = split_reference(text);
      group = reference ? catalogue.find_group(reference->group) : nullptr;
      if (group == nullptr) return fail(quoted(text) + " names no group of the catalogue");
      name = reference->name;
    }
    // The name default stands for the group's set and is taken before the permission look-up, so
    // it is never searched for as a single permission. An empty set grants nothing and is no
    // error.
    if (name == "default") {
      for (const auto& member : group->default_permissions) {
        if (auto nested = add(member, group); !nested) return nested;
      }
      return {};
    }
    const auto* permission = group->find_permission(name);
    if (permission == nullptr) {
      return fail(quoted(text) + " is no permission of the group " + group->identifier);
    }
    // A permission reached both directly and through a nested set keeps its first place.
    const bool seen =
        std::any_of(granted.begin(), granted.end(), [&](const Granted& g) { return g.permission == permission; });
    if (!seen) granted.push_back({group, permission});
    return {};
  };
  if (auto added = add(reference_text, nullptr); !added) return std::unexpected(added.error());
  return granted;
}

Result<std::vector<std::string>> read_patterns(const Json& grant, std::string_view key, const std::string& where) {
  const auto found = grant.find(key);
  std::vector<std::string> patterns;
  // An absent key gives an empty list, not an error: a grant without permissions passes and adds
  // no rules.
  if (found == grant.end()) return patterns;
  if (!found->is_array()) return fail(where + ": \"" + std::string(key) + "\" must be a list of strings");
  for (const auto& item : *found) {
    if (!item.is_string() || item.get<std::string>().empty()) {
      return fail(where + ": \"" + std::string(key) + "\" must be a list of non-empty strings");
    }
    patterns.push_back(item.get<std::string>());
  }
  return patterns;
}

// "local", or {"remote": "<URL glob>"}.
Result<RuleData> read_context(const Json& grant, const std::string& where) {
  const auto context = grant.find("context");
  if (context == grant.end()) return fail(where + ": missing key \"context\"");
  if (context->is_string() && context->get<std::string>() == "local") return RuleData{};
  if (context->is_object() && context->size() == 1 && context->contains("remote") && (*context)["remote"].is_string() &&
      !(*context)["remote"].get<std::string>().empty()) {
    return RuleData{true, (*context)["remote"].get<std::string>(), {}, {}};
  }
  return fail(where + ": \"context\" must be \"local\" or {\"remote\": \"<URL pattern>\"}");
}

Result<void> resolve_grant(const Catalogue& catalogue, const Json& grant, ResolvedPolicy& policy) {
  if (!grant.is_object()) return fail("every grant must be an object");
  const std::string where = "grant " + (grant.contains("identifier") && grant["identifier"].is_string()
                                            ? grant["identifier"].get<std::string>()
                                            : std::string("without identifier"));
  for (const auto& [key, value] : grant.items()) {
    if (key != "identifier" && key != "context" && key != "windows" && key != "webviews" && key != "permissions") {
      return fail(where + ": unknown key \"" + key + "\"");
    }
  }
  auto rule = read_context(grant, where);
  if (!rule) return std::unexpected(rule.error());
  auto windows = read_patterns(grant, "windows", where);
  if (!windows) return std::unexpected(windows.error());
  auto webviews = read_patterns(grant, "webviews", where);
  if (!webviews) return std::unexpected(webviews.error());
  rule->windows = std::move(*windows);
  rule->webviews = std::move(*webviews);
  auto references = read_patterns(grant, "permissions", where);
  if (!references) return std::unexpected(references.error());

  std::vector<Granted> granted;
  for (const auto& reference : *references) {
    auto expanded = expand(catalogue, reference);
    if (!expanded) return fail(where + ": " + expanded.error().message);
    for (const auto& item : *expanded) {
      // Two references of one grant may expand to the same permission; without this second check
      // its scope entries would be appended twice.
      const bool seen = std::any_of(granted.begin(), granted.end(),
                                    [&](const Granted& g) { return g.permission == item.permission; });
      if (!seen) granted.push_back(item);
    }
  }

  // Rules are compared as a whole, pattern order included: two otherwise equal grants with windows
  // [a, b] leave one rule under a shared command, while [a, b] and [b, a] leave two.
  const auto add_rule = [&](auto& table, const std::string& key) {
    auto& rules = table[key];
    if (std::find(rules.begin(), rules.end(), *rule) == rules.end()) rules.push_back(*rule);
  };
  for (const auto& [group, permission] : granted) {
    const bool names_commands = !permission->allow_commands.empty() || !permission->deny_commands.empty();
    if (names_commands && permission->scope) {
      // No permission of the catalogue does this; scoping single commands would need the command scope table.
      return fail(where + ": permission " + group->identifier + ":" + permission->identifier +
                  " carries both commands and a scope, which this resolver does not support");
    }
    for (const auto& command : permission->allow_commands) add_rule(policy.allow, command_key(*group, command));
    for (const auto& command : permission->deny_commands) add_rule(policy.deny, command_key(*group, command));
    if (permission->scope) {
      // Scopes of permissions with the same plug-in name run together here, across groups and
      // grants. The grant's context, windows and webviews are not recorded with them.
      auto& scope = policy.plugin_scopes[group->plugin];
      scope.allow.insert(scope.allow.end(), permission->scope->allow.begin(), permission->scope->allow.end());
      scope.deny.insert(scope.deny.end(), permission->scope->deny.begin(), permission->scope->deny.end());
    }
  }
  return {};
}

}  // namespace

// Takes the plug-in name, not the group identifier used in messages: plug-in window and command
// close give plugin:window|close.
std::string command_key(const GroupData& group, std::string_view command) {
  return "plugin:" + group.plugin + "|" + std::string(command);
}

Result<ResolvedPolicy> resolve_grants(const Catalogue& catalogue, const Json& grants_document) {
  if (!grants_document.is_object()) return fail("the grants document must be an object");
  for (const auto& [key, value] : grants_document.items()) {
    if (key != "checkAppCommands" && key != "grants") return fail("unknown key \"" + key + "\"");
  }
  ResolvedPolicy policy;
  // ResolvedPolicy has a default for this switch, yet leaving it out of the document is an error,
  // so the choice is always written down.
  const auto check = grants_document.find("checkAppCommands");
  if (check == grants_document.end() || !check->is_boolean()) {
    return fail("\"checkAppCommands\" must be given as true or false");
  }
  policy.check_app_commands = check->get<bool>();
  const auto grants = grants_document.find("grants");
  if (grants == grants_document.end() || !grants->is_array()) return fail("\"grants\" must be a list");
  for (const auto& grant : *grants) {
    if (auto resolved = resolve_grant(catalogue, grant, policy); !resolved) return std::unexpected(resolved.error());
  }
  return policy;
}

Result<ResolvedPolicy> load_and_resolve(const Catalogue& catalogue, const std::filesystem::path& grants_path) {
  auto document = read_json_file(grants_path);
  if (!document) return std::unexpected(document.error());
  auto policy = resolve_grants(catalogue, *document);
  // Errors from read_json_file already begin with the path, so it is put in front only here.
  if (!policy) return fail(grants_path.string() + ": " + policy.error().message);
  return policy;
}

}  // namespace resolve_policy
