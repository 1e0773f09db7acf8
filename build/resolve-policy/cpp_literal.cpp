/*
 * Makes one pass over the bytes, copying each or writing its escape, and carries a flag telling
 * whether the previous byte became a hex escape.
 */
#include "cpp_literal.hpp"

#include <array>

namespace resolve_policy {

std::string cpp_literal(std::string_view text) {
  constexpr std::array<char, 16> hex{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
  std::string literal = "\"";
  bool after_hex = false;
  for (const char c : text) {
    // Char may be signed, and a byte such as 0xe9 would then give a negative index into `hex`.
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = byte >= 0x20 && byte < 0x7f && c != '"' && c != '\\' && c != '?';
    if (c == '\n') {
      literal += "\\n";
    } else if (plain) {
      // A hex escape swallows every hex digit that follows it, so a literal break keeps them apart.
      const bool hex_digit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
      if (after_hex && hex_digit) literal += "\"\"";
      literal += c;
    } else if (c == '"' || c == '\\' || c == '?') {
      literal += '\\';
      literal += c;
    } else {
      literal += "\\x";
      literal += hex[byte >> 4];
      literal += hex[byte & 0xf];
      after_hex = true;
      // Skips the reset below, so the flag reaches the next byte: 0x01 followed by 'a' gives
      // "\x01""a".
      continue;
    }
    after_hex = false;
  }
  literal += '"';
  return literal;
}

}  // namespace resolve_policy
