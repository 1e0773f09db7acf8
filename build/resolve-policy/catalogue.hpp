#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/error.hpp"
#include "strict_json.hpp"

namespace resolve_policy {

struct ScopeData {
  std::vector<Json> allow;
  std::vector<Json> deny;
};

struct PermissionData {
  std::string identifier;
  std::vector<std::string> allow_commands;
  std::vector<std::string> deny_commands;
  std::optional<ScopeData> scope;
};

struct GroupData {
  std::string identifier;
  // Name in command keys; empty for a group without commands (`core`).
  std::string plugin;
  // Member of the page's `lumetra` object that wraps the group's commands; empty for none.
  std::string page_member;
  std::vector<std::string> commands;
  std::string default_description;
  std::vector<std::string> default_permissions;
  std::vector<PermissionData> permissions;

  const PermissionData* find_permission(std::string_view identifier) const;
  // Built-in groups belong to the shell itself; every other group to a plug-in.
  bool built_in() const { return identifier == "core" || identifier.starts_with("core:"); }
};

struct Catalogue {
  // Sorted by identifier in ascending byte order.
  std::vector<GroupData> groups;

  const GroupData* find_group(std::string_view identifier) const;
  std::size_t command_count() const;
  std::size_t permission_count() const;
};

// A permission or set named from outside its group: "<group>:<name>", where the group identifier may
// itself hold ":" ("core:window:allow-title") and the name is "default" or a permission identifier.
struct Reference {
  std::string group;
  std::string name;
};
std::optional<Reference> split_reference(std::string_view text);

// "allow-" or "deny-" + the command name with every "_" turned into "-".
std::string permission_name(std::string_view verb, std::string_view command);

// Parses one group document and checks it on its own: keys and kinds, the naming rule, and that its
// default set names only permissions that exist in the group (references to other groups are
// checked by validate_catalogue, which sees them all).
shell::Result<GroupData> parse_group(const Json& document);

// Checks what only the whole catalogue shows: unique group identifiers and plug-in names, default
// sets naming existing groups and sets without a cycle, and the expected totals.
shell::Result<void> validate_catalogue(const Catalogue& catalogue, std::size_t expected_commands,
                                       std::size_t expected_permissions);

// Reads the catalogue's index file, every group file it lists (relative to the index) and validates it.
shell::Result<Catalogue> load_catalogue(const std::filesystem::path& index_path);

}  // namespace resolve_policy
