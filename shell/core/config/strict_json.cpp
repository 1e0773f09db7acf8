#include <algorithm>
#include <string>
#include <utility>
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

namespace {

// Builds the document from the library's parse events, as the library's own parse would, keeping the last
// of two equal keys. The object being filled is itself the record of the keys seen in it: a repeat shows
// in the same look-up that places the member.
class DocumentBuilder {
 public:
  bool null() { return place(nullptr); }
  bool boolean(bool value) { return place(value); }
  bool number_integer(Json::number_integer_t value) { return place(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return place(value); }
  bool number_float(Json::number_float_t value, const Json::string_t&) { return place(value); }
  bool string(Json::string_t& value) { return place(std::move(value)); }
  bool binary(Json::binary_t& value) { return place(Json::binary(std::move(value))); }
  bool start_object(std::size_t) {
    open_.push_back(place_container(Json::value_t::object));
    return true;
  }
  bool key(Json::string_t& name) {
    auto [member, added] = open_.back()->get_ref<Json::object_t&>().try_emplace(std::move(name));
    if (!added && !repeated_) repeated_ = member->first;
    member_ = &member->second;
    return true;
  }
  bool end_object() {
    open_.pop_back();
    return true;
  }
  bool start_array(std::size_t) {
    open_.push_back(place_container(Json::value_t::array));
    return true;
  }
  bool end_array() {
    open_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const Json::exception& error) {
    error_ = error.what();
    return false;
  }

  // The library stops early only through parse_error, which has kept its reason.
  Result<ParsedJson> result(bool read) && {
    if (!read) return fail(error_);
    return ParsedJson{std::move(root_), std::move(repeated_)};
  }

 private:
  // Where the next value goes: the document itself, the member whose key came last, or the end of the
  // array being read.
  Json* place_container(Json::value_t type) {
    Json& container = slot();
    container = Json(type);
    return &container;
  }
  template <typename Value>
  bool place(Value&& value) {
    slot() = Json(std::forward<Value>(value));
    return true;
  }
  Json& slot() {
    if (open_.empty()) return root_;
    Json& container = *open_.back();
    if (container.is_array()) return container.emplace_back();
    return *std::exchange(member_, nullptr);
  }

  Json root_;
  std::vector<Json*> open_;
  Json* member_ = nullptr;
  std::optional<std::string> repeated_;
  std::string error_;
};

}  // namespace

Result<ParsedJson> parse_json_noting_repeats(std::string_view json_text, std::size_t max_depth) {
  if (json_nesting_depth(json_text) > max_depth) {
    return fail("JSON nested deeper than " + std::to_string(max_depth) + " levels");
  }
  DocumentBuilder builder;
  const bool read = Json::sax_parse(json_text.begin(), json_text.end(), &builder);
  return std::move(builder).result(read);
}

}  // namespace config

Result<Json> parse_json_strict(std::string_view json_text) {
  auto parsed = config::parse_json_noting_repeats(json_text);
  if (!parsed) return std::unexpected(parsed.error());
  if (parsed->repeated_key) return fail("duplicate field `" + *parsed->repeated_key + "`");
  return std::move(parsed->value);
}

}  // namespace shell
