#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/config/strict_json.hpp"
#include "shell/config_parser.hpp"

namespace shell {

namespace config {

std::size_t json_nesting_depth(std::string_view json_text) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : json_text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

Result<ParsedJson> parse_json_noting_repeats(std::string_view json_text) {
  if (json_nesting_depth(json_text) > max_json_depth) {
    return fail("JSON nested deeper than " + std::to_string(max_json_depth) + " levels");
  }
  // nlohmann keeps the last of two equal keys without a word, so repeated keys are caught while parsing:
  // one set of seen keys per object that is open.
  std::vector<std::set<std::string>> open_objects;
  std::optional<std::string> repeated;
  auto watch = [&](int, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
        open_objects.emplace_back();
        break;
      case Json::parse_event_t::key:
        if (!open_objects.back().insert(parsed.get<std::string>()).second && !repeated) {
          repeated = parsed.get<std::string>();
        }
        break;
      case Json::parse_event_t::object_end:
        open_objects.pop_back();
        break;
      default:
        break;
    }
    return true;
  };
  try {
    return ParsedJson{Json::parse(json_text.begin(), json_text.end(), watch), std::move(repeated)};
  } catch (const Json::exception& error) {
    return fail(error.what());
  }
}

}  // namespace config

Result<Json> parse_json_strict(std::string_view json_text) {
  auto parsed = config::parse_json_noting_repeats(json_text);
  if (!parsed) return std::unexpected(parsed.error());
  if (parsed->repeated_key) return fail("duplicate field `" + *parsed->repeated_key + "`");
  return std::move(parsed->value);
}

}  // namespace shell
