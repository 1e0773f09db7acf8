/*
 * Finds the key in a bridge script by the fixed text that follows it, and derives a different key
 * of the same shape.
 */
#include "bridge_key.hpp"

#include "wide_text.hpp"

namespace fake {
namespace {

constexpr std::size_t key_length = 32;
constexpr std::string_view hex_digits = "0123456789abcdef";

bool is_hex(wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F'); }

}  // namespace

std::optional<std::string> bridge_key_in(std::wstring_view script) {
  constexpr std::wstring_view after_key = L"\", \"webview2\", function";
  for (std::size_t at = script.find(after_key); at != std::wstring_view::npos; at = script.find(after_key, at + 1)) {
    // Without room for 32 digits and the two characters before them, the subtractions below would
    // wrap around.
    if (at < key_length + 2) continue;
    const std::wstring_view key = script.substr(at - key_length, key_length);
    bool all_hex = true;
    for (const wchar_t c : key) all_hex = all_hex && is_hex(c);
    if (all_hex && script.substr(at - key_length - 2, 2) == L"(\"") return to_utf8(key);
  }
  return std::nullopt;
}

std::string other_key(std::string_view key) {
  std::string other(key_length, '0');
  for (std::size_t i = 0; i < key_length; ++i) {
    // Setting 0x20 lowers A-F and leaves digits alone: '9' becomes 'a', 'F' wraps to '0'.
    // Positions past the end of a short key give '1'.
    const std::size_t digit = i < key.size() ? hex_digits.find(static_cast<char>(key[i] | 0x20)) : 0;
    other[i] = hex_digits[(digit == std::string_view::npos ? 0 : digit + 1) % hex_digits.size()];
  }
  return other;
}

}  // namespace fake
