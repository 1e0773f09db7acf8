#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "catalogue.hpp"
#include "shell/error.hpp"

namespace resolve_policy {

struct RuleData {
  bool remote = false;
  std::string url_pattern;
  std::vector<std::string> windows;
  std::vector<std::string> webviews;
  friend bool operator==(const RuleData&, const RuleData&) = default;
};

// The tables before they become C++. std::map keeps every key in ascending byte order, which is the
// order the run-time look-up relies on.
struct ResolvedPolicy {
  std::map<std::string, std::vector<RuleData>> allow;
  std::map<std::string, std::vector<RuleData>> deny;
  std::map<std::string, ScopeData> plugin_scopes;
  bool check_app_commands = false;
};

// "plugin:" + plug-in name + "|" + command.
std::string command_key(const GroupData& group, std::string_view command);

// Expands every grant of the document: each permission it names becomes one rule per command under the
// command's key (allowed commands into the allow table, denied ones into the deny table), and a
// permission that names no command adds its scope to the plug-in scope table. Fails when a grant names
// a set or permission the catalogue does not have.
shell::Result<ResolvedPolicy> resolve_grants(const Catalogue& catalogue, const Json& grants_document);

shell::Result<ResolvedPolicy> load_and_resolve(const Catalogue& catalogue, const std::filesystem::path& grants_path);

}  // namespace resolve_policy
