#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/error.hpp"
#include "shell/json.hpp"

namespace shell::config {

// A document and the first key that one of its objects names twice, if any.
struct ParsedJson {
  Json value;
  std::optional<std::string> repeated_key;
};

// Parses JSON text once, noting a repeated key instead of refusing it; fails only on malformed text.
Result<ParsedJson> parse_json_noting_repeats(std::string_view json_text);

}  // namespace shell::config
