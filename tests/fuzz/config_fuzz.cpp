// Window definitions and the application configuration through the strict JSON reader: the text of a
// definition as a page sends it, the same definition once parsed, and the whole configuration file.
//
// Oracle: a definition read from text and the same text parsed first agree, and the strict reader refuses
// exactly what the library's own lenient parse refuses, plus repeated keys and too deep nesting.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/config/strict_json.hpp"
#include "finding.hpp"
#include "shell/config_parser.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const auto strict = shell::parse_json_strict(text);
  const auto noting = shell::config::parse_json_noting_repeats(text);
  const bool lenient = !shell::Json::parse(text, nullptr, false).is_discarded();
  const bool too_deep = shell::config::json_nesting_depth(text) > shell::config::max_json_depth;
  FUZZ_EXPECT(noting.has_value() == (lenient && !too_deep), "the reader refuses only malformed or too deep text");
  FUZZ_EXPECT(strict.has_value() == (noting && !noting->repeated_key), "the strict reader refuses repeated keys");

  const auto window = shell::parse_window_config(text);
  if (strict) {
    const auto from_value = shell::parse_window_config(*strict);
    FUZZ_EXPECT(window.has_value() == from_value.has_value(), "a definition reads the same as text and as a value");
    if (!window) FUZZ_EXPECT(window.error().message == from_value.error().message, "both give the same reason");
  } else {
    FUZZ_EXPECT(!window, "a definition the strict reader refuses is refused");
  }

  const auto config = shell::parse_app_config(text);
  if (!strict) FUZZ_EXPECT(!config, "a configuration the strict reader refuses is refused");
  (void)shell::parse_semantic_version(text);
  return 0;
}
