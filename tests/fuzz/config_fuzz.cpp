// Window definitions and the application configuration through the strict JSON reader: the text of a
// definition as a page sends it, the same definition once parsed, and the whole configuration file.
//
// Oracle: the reader under the strict one refuses exactly what the library's own lenient parse refuses,
// plus too deep nesting, and reads the same value as that parse where it accepts; both readers refuse what it refuses, and a repeated key, for that reason; and a
// definition read from text and the same text parsed first agree.
//
// The strict reader is reached through the two readers that start with it, as the program reaches it: a
// refused text costs the JSON library an exception each time it is read, so it is read no more often than
// the oracle needs.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/config/strict_json.hpp"
#include "finding.hpp"
#include "shell/config_parser.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const auto noting = shell::config::parse_json_noting_repeats(text);
  const auto lenient_value = shell::Json::parse(text, nullptr, false);
  const bool lenient = !lenient_value.is_discarded();
  const bool too_deep = shell::config::json_nesting_depth(text) > shell::config::max_json_depth;
  FUZZ_EXPECT(noting.has_value() == (lenient && !too_deep), "the reader refuses only malformed or too deep text");
  if (noting) FUZZ_EXPECT(noting->value == lenient_value, "the reader reads the value the library reads");
  std::optional<std::string> refusal;
  if (!noting) {
    refusal = noting.error().message;
  } else if (noting->repeated_key) {
    refusal = "duplicate field `" + *noting->repeated_key + "`";
  }

  const auto window = shell::parse_window_config(text);
  const auto config = shell::parse_app_config(text);
  if (refusal) {
    FUZZ_EXPECT(!window && window.error().message == *refusal, "a definition the strict reader refuses is refused");
    FUZZ_EXPECT(!config && config.error().message == *refusal, "a configuration the strict reader refuses is refused");
  } else {
    const auto from_value = shell::parse_window_config(noting->value);
    FUZZ_EXPECT(window.has_value() == from_value.has_value(), "a definition reads the same as text and as a value");
    if (!window) FUZZ_EXPECT(window.error().message == from_value.error().message, "both give the same reason");
  }
  (void)shell::parse_semantic_version(text);
  return 0;
}
