#include <set>
#include <string>
#include <vector>

#include "shell/config_parser.hpp"

namespace shell {

Result<Json> parse_json_strict(std::string_view json_text) {
  // nlohmann keeps the last of two equal keys without a word, so repeated keys are caught while parsing:
  // one set of seen keys per object that is open.
  std::vector<std::set<std::string>> open_objects;
  std::optional<std::string> duplicate;
  auto watch = [&](int, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
        open_objects.emplace_back();
        break;
      case Json::parse_event_t::key:
        if (!open_objects.back().insert(parsed.get<std::string>()).second && !duplicate) {
          duplicate = parsed.get<std::string>();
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
    Json value = Json::parse(json_text.begin(), json_text.end(), watch);
    if (duplicate) return fail("duplicate field `" + *duplicate + "`");
    return value;
  } catch (const Json::exception& error) {
    return fail(error.what());
  }
}

}  // namespace shell
