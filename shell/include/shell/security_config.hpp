#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace shell {

// The file-serving scheme, which lets pages load local files by path.
struct FileSchemeSettings {
  bool enabled = false;
  // Path patterns the scheme may serve, and patterns it must refuse even when allowed.
  std::vector<std::string> allow;
  std::vector<std::string> deny;
  friend bool operator==(const FileSchemeSettings&, const FileSchemeSettings&) = default;
};

// How the bridge reaches pages. Only `direct` exists: the bridge is injected straight into each page,
// with no isolating frame that inspects calls before they reach the native side.
enum class CallPattern { direct };

// The security settings of the configuration, fixed when the program is built. The defaults are the
// values of this application.
struct SecurityConfig {
  // Content security policy for stored pages; none means no policy header and no rewriting of pages.
  std::optional<std::string> content_security_policy;
  // Takes the place of the policy above in development runs.
  std::optional<std::string> dev_content_security_policy;
  // Whether pages get a script that makes Object.prototype immutable.
  bool freeze_prototype = false;
  // Turns off the rewriting of stored pages for the policy: wholly (true), not at all (false), or only
  // for the directives listed.
  std::variant<bool, std::vector<std::string>> disable_csp_rewriting = false;
  FileSchemeSettings file_scheme;
  CallPattern pattern = CallPattern::direct;
  // Grants named by the configuration in addition to the compiled-in policy tables.
  std::vector<std::string> grants;
  // Response headers the local asset scheme adds to every answer, by header name.
  std::map<std::string, std::string> extra_headers;

  friend bool operator==(const SecurityConfig&, const SecurityConfig&) = default;
};

}  // namespace shell
