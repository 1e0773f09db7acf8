#pragma once

#include <string_view>

#include "shell/app_config.hpp"
#include "shell/error.hpp"
#include "shell/window_config.hpp"

namespace shell {

// Parses one window definition (a JSON object). Rejects a definition without `label`, with a key that
// definitions do not have, with a key given twice (also once in each of its spellings) or with a value
// of the wrong kind; the error names the key.
Result<WindowConfig> parse_window_config(std::string_view json_text);
Result<WindowConfig> parse_window_config(const Json& definition);
// Text given as a literal; without it a literal could become either of the two above.
inline Result<WindowConfig> parse_window_config(const char* json_text) {
  return parse_window_config(std::string_view(json_text));
}

// Parses the application configuration file. Rejects duplicate keys anywhere in the document.
Result<AppConfig> parse_app_config(std::string_view json_text);

// Parses "MAJOR.MINOR.PATCH[-PRE][+BUILD]".
Result<SemanticVersion> parse_semantic_version(std::string_view text);

// Parses JSON text, refusing any object that names one key twice (nlohmann keeps the last silently).
Result<Json> parse_json_strict(std::string_view json_text);

}  // namespace shell
