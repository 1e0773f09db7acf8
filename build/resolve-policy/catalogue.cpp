/*
 * Turns an index file and the group documents it lists into one checked catalogue, or into the
 * first error met. Each document is parsed and checked on its own, the groups are then sorted by
 * identifier, and the checks that span groups run last because they depend on that order and on
 * all groups being present. Errors travel up as Result values, and the callers put the place in
 * front of the message: key, permission, group, file. Lookups are linear scans that answer
 * pointers into the catalogue's own vectors.
 */
#include "catalogue.hpp"

#include <algorithm>
#include <functional>
#include <set>

namespace resolve_policy {
namespace {

using shell::fail;
using shell::Result;

// Rejects unknown keys but not absent ones; a required key is tested where it is read. The parsers
// here call it before looking into an object, so it is also what turns away a list or a string in
// an object's place.
Result<void> check_keys(const Json& object, std::string_view where, std::initializer_list<std::string_view> allowed) {
  if (!object.is_object()) return fail(std::string(where) + ": expected an object");
  for (const auto& [key, value] : object.items()) {
    if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
      return fail(std::string(where) + ": unknown key \"" + key + "\"");
    }
  }
  return {};
}

Result<std::string> read_text(const Json& object, std::string_view key, std::string_view where) {
  const auto found = object.find(key);
  if (found == object.end()) return fail(std::string(where) + ": missing key \"" + std::string(key) + "\"");
  if (!found->is_string()) return fail(std::string(where) + ": \"" + std::string(key) + "\" must be a string");
  return found->get<std::string>();
}

// An absent key reads as an empty list.
Result<std::vector<std::string>> read_texts(const Json& object, std::string_view key, std::string_view where) {
  std::vector<std::string> texts;
  const auto found = object.find(key);
  if (found == object.end()) return texts;
  // Builds the message only on failure; a list that is no array and a list with one item of
  // another kind give the same error.
  const auto wrong = [&] {
    return fail(std::string(where) + ": \"" + std::string(key) + "\" must be a list of strings");
  };
  if (!found->is_array()) return wrong();
  for (const auto& item : *found) {
    if (!item.is_string()) return wrong();
    texts.push_back(item.get<std::string>());
  }
  return texts;
}

bool is_command_name(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// An empty object is a valid scope: it yields two empty lists, and the permission then still
// counts as carrying a scope.
Result<ScopeData> parse_scope(const Json& scope, const std::string& where) {
  if (auto keys = check_keys(scope, where, {"allow", "deny"}); !keys) return std::unexpected(keys.error());
  ScopeData data;
  for (const auto& [key, list] : {std::pair{"allow", &data.allow}, std::pair{"deny", &data.deny}}) {
    const auto found = scope.find(key);
    if (found == scope.end()) continue;
    if (!found->is_array()) return fail(where + ": \"" + key + "\" must be a list");
    // The entries are copied as raw JSON, whatever their kind; nothing here looks inside them.
    list->assign(found->begin(), found->end());
  }
  return data;
}

// Both parts of the body are optional, so "{}" parses to a permission with no commands and no
// scope. Such a permission is turned away later by check_naming_rule, not here.
Result<PermissionData> parse_permission(const std::string& identifier, const Json& body, const std::string& group) {
  const std::string where = "group " + group + ", permission " + identifier;
  if (auto keys = check_keys(body, where, {"commands", "scope"}); !keys) return std::unexpected(keys.error());
  PermissionData permission{identifier, {}, {}, std::nullopt};
  if (const auto commands = body.find("commands"); commands != body.end()) {
    if (auto keys = check_keys(*commands, where + ", commands", {"allow", "deny"}); !keys) {
      return std::unexpected(keys.error());
    }
    auto allow = read_texts(*commands, "allow", where);
    if (!allow) return std::unexpected(allow.error());
    auto deny = read_texts(*commands, "deny", where);
    if (!deny) return std::unexpected(deny.error());
    permission.allow_commands = std::move(*allow);
    permission.deny_commands = std::move(*deny);
  }
  if (const auto scope = body.find("scope"); scope != body.end()) {
    auto parsed = parse_scope(*scope, where + ", scope");
    if (!parsed) return std::unexpected(parsed.error());
    // Set only when the key is present, so nullopt means "no scope" and stays distinct from a
    // scope with empty lists.
    permission.scope = std::move(*parsed);
  }
  return permission;
}

// Every command has exactly its "allow-" and "deny-" permission, each naming that command alone and
// carrying no scope; the only other permissions allowed are those that carry a scope and name no command.
Result<void> check_naming_rule(const GroupData& group) {
  const std::string where = "group " + group.identifier;
  std::set<std::string> seen_commands;
  for (const auto& command : group.commands) {
    // Names hold no "-", which keeps permission_name unambiguous: if both "open_url" and
    // "open-url" were accepted, they would share the permission "allow-open-url".
    if (!is_command_name(command)) return fail(where + ": \"" + command + "\" is not a command name");
    if (!seen_commands.insert(command).second) return fail(where + ": command " + command + " is listed twice");
  }

  std::set<std::string_view> expected;
  for (const auto& command : group.commands) {
    for (std::string_view verb : {"allow", "deny"}) {
      const auto name = permission_name(verb, command);
      const auto* permission = group.find_permission(name);
      if (permission == nullptr) return fail(where + ": command " + command + " has no permission " + name);
      const std::vector<std::string> just_this{command};
      const bool allows = verb == "allow";
      // Compares whole lists, so a second command, a repeated one or an entry in the opposite list
      // fails. For "open_url", "allow-open-url" must have allow {"open_url"}, an empty deny list
      // and no scope.
      if (permission->allow_commands != (allows ? just_this : std::vector<std::string>{}) ||
          permission->deny_commands != (allows ? std::vector<std::string>{} : just_this) || permission->scope) {
        return fail(where + ": permission " + name + " must " + std::string(verb) + " command " + command +
                    " and nothing else");
      }
      // The set stores views, so it takes the identifier held by the group; a view of the local
      // `name` would dangle after this iteration.
      expected.insert(permission->identifier);
    }
  }

  // What the commands did not claim must be scope-only. This catches a leftover such as
  // "deny-close" that still names a command the group no longer lists.
  for (const auto& permission : group.permissions) {
    if (expected.contains(permission.identifier)) continue;
    const bool scope_only = permission.scope && permission.allow_commands.empty() && permission.deny_commands.empty();
    if (!scope_only) {
      return fail(where + ": permission " + permission.identifier +
                  " breaks the naming rule (allow-/deny- + a command of the group, or a scope naming no command)");
    }
  }
  return {};
}

}  // namespace

// The pointer refers to an element of `permissions`, so it is valid only until that vector
// changes; nullptr means no match.
const PermissionData* GroupData::find_permission(std::string_view identifier_sought) const {
  const auto found = std::find_if(permissions.begin(), permissions.end(),
                                  [&](const PermissionData& p) { return p.identifier == identifier_sought; });
  return found == permissions.end() ? nullptr : &*found;
}

// Works on an unsorted catalogue too, since it scans rather than relying on the order. The pointer
// lasts as long as `groups` is left unchanged.
const GroupData* Catalogue::find_group(std::string_view identifier) const {
  const auto found =
      std::find_if(groups.begin(), groups.end(), [&](const GroupData& g) { return g.identifier == identifier; });
  return found == groups.end() ? nullptr : &*found;
}

std::size_t Catalogue::command_count() const {
  std::size_t count = 0;
  for (const auto& group : groups) count += group.commands.size();
  return count;
}

std::size_t Catalogue::permission_count() const {
  std::size_t count = 0;
  for (const auto& group : groups) count += group.permissions.size();
  return count;
}

std::optional<Reference> split_reference(std::string_view text) {
  // Splits at the last colon because group identifiers may hold colons while parse_group bars them
  // from permission names: "core:window:allow-title" gives "core:window" and "allow-title".
  const auto colon = text.rfind(':');
  // Both sides must be non-empty, so "core:", ":default" and text without a colon give nullopt.
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size()) return std::nullopt;
  return Reference{std::string(text.substr(0, colon)), std::string(text.substr(colon + 1))};
}

std::string permission_name(std::string_view verb, std::string_view command) {
  std::string name = std::string(verb) + "-" + std::string(command);
  // Starts after the verb and its dash, so only the command part is rewritten: with "allow" and
  // "open_url" the replacement begins at index 6.
  std::replace(name.begin() + static_cast<std::ptrdiff_t>(verb.size()) + 1, name.end(), '_', '-');
  return name;
}

Result<GroupData> parse_group(const Json& document) {
  if (auto keys =
          check_keys(document, "group", {"identifier", "plugin", "pageMember", "commands", "default", "permissions"});
      !keys) {
    return std::unexpected(keys.error());
  }
  GroupData group;
  // Read before the other fields so that later messages can name the group.
  auto identifier = read_text(document, "identifier", "group");
  if (!identifier) return std::unexpected(identifier.error());
  group.identifier = std::move(*identifier);
  const std::string where = "group " + group.identifier;

  // Null reads like an absent key. An empty string is refused, because an empty `plugin` field is
  // how the rest of the code recognises a group without a name for its commands.
  if (const auto plugin = document.find("plugin"); plugin != document.end() && !plugin->is_null()) {
    if (!plugin->is_string() || plugin->get<std::string>().empty()) {
      return fail(where + ": \"plugin\" must be a non-empty string or null");
    }
    group.plugin = plugin->get<std::string>();
  }
  if (document.contains("pageMember")) {
    auto member = read_text(document, "pageMember", where);
    if (!member) return std::unexpected(member.error());
    group.page_member = std::move(*member);
  }
  auto commands = read_texts(document, "commands", where);
  if (!commands) return std::unexpected(commands.error());
  group.commands = std::move(*commands);
  // A plug-in name without commands is accepted; commands without a plug-in name are not. Together
  // with the next check, a page member therefore implies both commands and a plug-in name.
  if (group.plugin.empty() && !group.commands.empty()) return fail(where + ": commands need a \"plugin\" name");
  if (group.commands.empty() && !group.page_member.empty()) return fail(where + ": \"pageMember\" needs commands");

  const auto default_set = document.find("default");
  if (default_set == document.end()) return fail(where + ": missing key \"default\"");
  if (auto keys = check_keys(*default_set, where + ", default", {"description", "permissions"}); !keys) {
    return std::unexpected(keys.error());
  }
  auto description = read_text(*default_set, "description", where + ", default");
  if (!description) return std::unexpected(description.error());
  group.default_description = std::move(*description);
  auto members = read_texts(*default_set, "permissions", where + ", default");
  if (!members) return std::unexpected(members.error());
  group.default_permissions = std::move(*members);

  const auto permissions = document.find("permissions");
  // The key is required even for a group without permissions, which writes an empty object.
  if (permissions == document.end() || !permissions->is_object()) {
    return fail(where + ": \"permissions\" must be an object");
  }
  for (const auto& [name, body] : permissions->items()) {
    // "default" is reserved for the group's set in references, and a colon would make
    // split_reference cut the name in the wrong place.
    if (name == "default" || name.find(':') != std::string::npos) {
      return fail(where + ": \"" + name + "\" cannot name a permission");
    }
    auto permission = parse_permission(name, body, group.identifier);
    if (!permission) return std::unexpected(permission.error());
    group.permissions.push_back(std::move(*permission));
  }

  // Runs once all permissions are stored, since it looks them up by name and keeps views of their
  // identifiers.
  if (auto rule = check_naming_rule(group); !rule) return std::unexpected(rule.error());
  for (const auto& member : group.default_permissions) {
    // A member without a colon is local and must exist now. A bare "default" fails here, as no
    // permission can have that name; members with a colon wait for validate_catalogue.
    if (member.find(':') == std::string::npos && group.find_permission(member) == nullptr) {
      return fail(where + ": the default set names " + member + ", which the group does not have");
    }
  }
  return group;
}

Result<void> validate_catalogue(const Catalogue& catalogue, std::size_t expected_commands,
                                std::size_t expected_permissions) {
  std::set<std::string_view> plugins;
  for (std::size_t i = 0; i < catalogue.groups.size(); ++i) {
    const auto& group = catalogue.groups[i];
    // Compares neighbours only, so the groups must already be sorted by identifier; in an unsorted
    // catalogue, duplicates that are apart would pass.
    if (i > 0 && catalogue.groups[i - 1].identifier == group.identifier) {
      return fail("group " + group.identifier + " is defined twice");
    }
    // Groups without a plug-in name are skipped, so several of them can coexist.
    if (!group.plugin.empty() && !plugins.insert(group.plugin).second) {
      return fail("plug-in name " + group.plugin + " is used by two groups");
    }
  }

  // Depth-first over default-set references: each must name an existing set or permission, and no set
  // may reach itself again.
  std::set<std::string> finished;
  // Holds the sets on the current chain of references, while `finished` holds those fully checked.
  // Keeping them apart lets two sets share a third without that looking like a cycle.
  std::set<std::string> on_path;
  // A std::function, because the lambda has to call itself by name.
  std::function<Result<void>(const GroupData&)> visit = [&](const GroupData& group) -> Result<void> {
    const std::string name = group.identifier + ":default";
    if (finished.contains(name)) return {};
    // If a:default names b:default and b:default names a:default, the second visit to a finds it
    // still on the path and fails. A set that names itself by its full reference fails the same
    // way.
    if (!on_path.insert(name).second) return fail("default set " + name + " includes itself");
    for (const auto& member : group.default_permissions) {
      if (member.find(':') == std::string::npos) continue;
      const auto reference = split_reference(member);
      // A malformed reference becomes a null target too, so it gets the same error as an unknown
      // group.
      const GroupData* target = reference ? catalogue.find_group(reference->group) : nullptr;
      if (target == nullptr) return fail(name + " names " + member + ", which is in no group of the catalogue");
      if (reference->name == "default") {
        if (auto nested = visit(*target); !nested) return nested;
      } else if (target->find_permission(reference->name) == nullptr) {
        return fail(name + " names " + member + ", which the group " + target->identifier + " does not have");
      }
    }
    // Leaves the path only after its members passed. On an error the entry stays behind, which
    // does no harm because the whole validation stops there.
    on_path.erase(name);
    finished.insert(name);
    return {};
  };
  // Starts from each group in turn, since a set that no other set names would not be reached
  // otherwise.
  for (const auto& group : catalogue.groups) {
    if (auto checked = visit(group); !checked) return checked;
  }

  // Totals are compared last, so a broken reference is reported before a wrong count. A group with
  // 3 commands and 1 scope-only permission adds 3 and 7.
  if (catalogue.command_count() != expected_commands) {
    return fail("the catalogue has " + std::to_string(catalogue.command_count()) + " commands, expected " +
                std::to_string(expected_commands));
  }
  if (catalogue.permission_count() != expected_permissions) {
    return fail("the catalogue has " + std::to_string(catalogue.permission_count()) + " permissions, expected " +
                std::to_string(expected_permissions));
  }
  return {};
}

Result<Catalogue> load_catalogue(const std::filesystem::path& index_path) {
  auto index = read_json_file(index_path);
  if (!index) return std::unexpected(index.error());
  const std::string where = index_path.string();
  if (auto keys = check_keys(*index, where, {"groups", "totals"}); !keys) return std::unexpected(keys.error());
  // Without "groups" the list is empty, and the catalogue then passes only if both totals are 0.
  auto files = read_texts(*index, "groups", where);
  if (!files) return std::unexpected(files.error());
  const auto totals = index->find("totals");
  if (totals == index->end()) return fail(where + ": missing key \"totals\"");
  if (auto keys = check_keys(*totals, where + ", totals", {"commands", "permissions"}); !keys) {
    return std::unexpected(keys.error());
  }
  const auto commands = totals->find("commands");
  const auto permissions = totals->find("permissions");
  // The end tests must come first: they keep the kind tests from dereferencing an end iterator.
  // Negative and fractional numbers are refused before the conversion to size_t.
  if (commands == totals->end() || permissions == totals->end() || !commands->is_number_unsigned() ||
      !permissions->is_number_unsigned()) {
    return fail(where + ": \"totals\" needs the counts \"commands\" and \"permissions\"");
  }

  Catalogue catalogue;
  for (const auto& file : *files) {
    // With the index at "config/index.json", the entry "a.json" is read from "config/a.json". An
    // absolute entry would replace the directory altogether.
    const auto path = index_path.parent_path() / file;
    auto document = read_json_file(path);
    if (!document) return std::unexpected(document.error());
    auto group = parse_group(*document);
    // parse_group does not know its file, so the path is added here; a document without an
    // identifier could not be traced otherwise.
    if (!group) return fail(path.string() + ": " + group.error().message);
    catalogue.groups.push_back(std::move(*group));
  }
  // Must precede validation, which finds duplicate identifiers by comparing neighbours. It also
  // makes the result independent of the order in the index.
  std::stable_sort(catalogue.groups.begin(), catalogue.groups.end(),
                   [](const GroupData& a, const GroupData& b) { return a.identifier < b.identifier; });
  if (auto valid = validate_catalogue(catalogue, commands->get<std::size_t>(), permissions->get<std::size_t>());
      !valid) {
    return fail(where + ": " + valid.error().message);
  }
  return catalogue;
}

}  // namespace resolve_policy
