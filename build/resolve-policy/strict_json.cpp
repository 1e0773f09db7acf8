/*
 * Reads a whole file into memory and parses it with a callback that watches the keys, so that a
 * repeated key becomes an error naming the path and the key.
 */
#include "strict_json.hpp"

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace resolve_policy {

shell::Result<Json> read_json_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return shell::fail(path.string() + ": cannot be read");
  std::ostringstream text;
  text << in.rdbuf();

  // One set per object still open, innermost last: {"a":{"b":1},"b":2} passes because each b
  // belongs to a different object, while {"a":1,"a":2} is refused.
  std::vector<std::set<std::string>> open_objects;
  std::string duplicate;
  const Json::parser_callback_t note_keys = [&](int, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
        open_objects.emplace_back();
        break;
      case Json::parse_event_t::object_end:
        open_objects.pop_back();
        break;
      case Json::parse_event_t::key:
        if (!open_objects.back().insert(parsed.get<std::string>()).second && duplicate.empty()) {
          duplicate = parsed.get<std::string>();
        }
        break;
      default:
        break;
    }
    return true;
  };

  Json document;
  try {
    document = Json::parse(text.str(), note_keys);
  } catch (const Json::parse_error& error) {
    return shell::fail(path.string() + ": " + error.what());
  }
  // Checked after the parse, so broken syntax is reported before a repeated key.
  if (!duplicate.empty()) return shell::fail(path.string() + ": key \"" + duplicate + "\" is given twice");
  return document;
}

}  // namespace resolve_policy
