#pragma once

#include <cstddef>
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

// The deepest nesting of arrays and objects a reader accepts. The JSON library copies, compares and writes
// out values recursively, so a document must stay far from what a thread's stack holds.
inline constexpr std::size_t max_json_depth = 128;

// How deeply arrays and objects nest in JSON text, counted without building anything (brackets inside
// strings do not count). Exact for well-formed text; any number for other text.
std::size_t json_nesting_depth(std::string_view json_text);

// Parses JSON text once, noting a repeated key instead of refusing it; fails on malformed text and on text
// nested deeper than `max_depth` (less than max_json_depth for text that goes inside another level).
Result<ParsedJson> parse_json_noting_repeats(std::string_view json_text, std::size_t max_depth = max_json_depth);

}  // namespace shell::config
