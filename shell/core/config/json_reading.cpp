/*
 * Converts single JSON values into typed settings, and refuses a value of the wrong kind instead
 * of coercing it. Such failures go through wrong_kind, so they share one wording that names the
 * setting and the form expected. Colours have two notations, which both end in the same four
 * channels.
 */
#include "core/config/json_reading.hpp"

#include <algorithm>
#include <cmath>

namespace shell::config {

// The std::unexpected returned here converts to a Result of whatever type the caller returns, so
// one helper serves all the readers.
std::unexpected<Error> wrong_kind(std::string_view key, std::string_view expected) {
  return fail("invalid type for field `" + std::string(key) + "`: expected " + std::string(expected));
}

Result<bool> read_bool(std::string_view key, const Json& value) {
  if (!value.is_boolean()) return wrong_kind(key, "a boolean");
  return value.get<bool>();
}

// Integers pass too: 800 comes back as 800.0.
Result<double> read_number(std::string_view key, const Json& value) {
  if (!value.is_number()) return wrong_kind(key, "a number");
  return value.get<double>();
}

Result<std::uint32_t> read_u32(std::string_view key, const Json& value) {
  // A number written as 1.0 is a float to the JSON library and is refused. An unsigned value of
  // 2^63 or more turns negative as int64_t, so the first comparison catches it. The largest value
  // let through is 4294967295.
  if (!value.is_number_integer() || value.get<std::int64_t>() < 0 || value.get<std::int64_t>() > 0xFFFFFFFFLL) {
    return wrong_kind(key, "an unsigned 32-bit integer");
  }
  return static_cast<std::uint32_t>(value.get<std::int64_t>());
}

Result<std::string> read_text(std::string_view key, const Json& value) {
  if (!value.is_string()) return wrong_kind(key, "a string");
  return value.get<std::string>();
}

namespace {

// The length is not checked here; read_color passes exactly two characters. "fF" gives 15 * 16 +
// 15 = 255.
std::optional<std::uint8_t> hex_byte(std::string_view two) {
  int result = 0;
  for (char c : two) {
    int digit = 0;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return std::nullopt;
    result = result * 16 + digit;
  }
  return static_cast<std::uint8_t>(result);
}

}  // namespace

Result<Color> read_color(std::string_view key, const Json& value) {
  // Either [r, g, b] / [r, g, b, a] with 0..255 each, or "#rrggbb" / "#rrggbbaa".
  constexpr std::string_view expected = "a colour: [r, g, b], [r, g, b, a] or \"#rrggbb[aa]\"";
  // Alpha starts at 255, so a colour given with three channels comes out opaque.
  std::array<std::uint8_t, 4> channels{0, 0, 0, 255};
  if (value.is_array()) {
    if (value.size() != 3 && value.size() != 4) return wrong_kind(key, expected);
    for (std::size_t i = 0; i < value.size(); ++i) {
      const Json& channel = value[i];
      if (!channel.is_number_integer() || channel.get<std::int64_t>() < 0 || channel.get<std::int64_t>() > 255) {
        return wrong_kind(key, expected);
      }
      channels[i] = static_cast<std::uint8_t>(channel.get<std::int64_t>());
    }
  } else if (value.is_string()) {
    const auto text = value.get<std::string>();
    if ((text.size() != 7 && text.size() != 9) || text.front() != '#') return wrong_kind(key, expected);
    // Pair i starts at 1 + 2 * i, just past the "#". "#10ff0080" has 9 characters, so i runs from
    // 0 to 3 and gives 16, 255, 0 and 128. The length test above keeps every pair whole.
    for (std::size_t i = 0; 1 + 2 * i < text.size(); ++i) {
      const auto byte = hex_byte(std::string_view(text).substr(1 + 2 * i, 2));
      if (!byte) return wrong_kind(key, expected);
      channels[i] = *byte;
    }
  } else {
    return wrong_kind(key, expected);
  }
  return Color{channels[0], channels[1], channels[2], channels[3]};
}

// Names are compared exactly, case included. An allowed key that is absent is no error, so callers
// that need one must test for it themselves.
Result<void> check_keys(std::string_view key, const Json& object, std::initializer_list<std::string_view> allowed) {
  if (!object.is_object()) return wrong_kind(key, "an object");
  for (const auto& [name, _] : object.items()) {
    if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) {
      return fail("unknown field `" + name + "` in `" + std::string(key) + "`");
    }
  }
  return {};
}

}  // namespace shell::config
