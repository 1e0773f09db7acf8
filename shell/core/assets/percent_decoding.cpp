/*
 * Decodes percent escapes and makes the result valid UTF-8, in two passes over the whole text.
 * Escapes become raw bytes first, because one character may be spread over several of them:
 * "%C3%A9" is a single two-byte character. Only then are the bytes checked as UTF-8 and ill-formed
 * parts replaced.
 */
#include "core/assets/percent_decoding.hpp"

#include <cstdint>
#include <optional>

#include "core/assets/hex_digit.hpp"

namespace shell::detail {
namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

std::string percent_decode_bytes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Two characters must remain after the "%", so "%4" at the end of the text is copied
    // unchanged.
    if (text[i] == '%' && i + 2 < text.size()) {
      const auto high = hex_value(text[i + 1]);
      const auto low = hex_value(text[i + 2]);
      if (high && low) {
        out.push_back(static_cast<char>((*high << 4U) | *low));
        // Skips the digits, while the loop steps over the "%". Decoded bytes are not scanned
        // again, so "%2541" gives "%41" and not "A".
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

// What may follow a lead byte: how many continuation bytes, and the range of the first one (the
// narrower ranges shut out overlong forms, surrogates and code points above U+10FFFF).
struct Lead {
  std::size_t continuations = 0;
  std::uint8_t first_low = 0x80;
  std::uint8_t first_high = 0xBF;
};

// Continuation bytes, 0xC0, 0xC1 and everything above 0xF4 cannot start a character and give none.
// 0xED must be tested before the range that contains it, or surrogates would pass.
std::optional<Lead> lead_of(std::uint8_t byte) {
  if (byte >= 0xC2 && byte <= 0xDF) {
    return Lead{1, 0x80, 0xBF};
  }
  if (byte == 0xE0) {
    return Lead{2, 0xA0, 0xBF};
  }
  if (byte == 0xED) {
    return Lead{2, 0x80, 0x9F};
  }
  if (byte >= 0xE1 && byte <= 0xEF) {
    return Lead{2, 0x80, 0xBF};
  }
  if (byte == 0xF0) {
    return Lead{3, 0x90, 0xBF};
  }
  if (byte >= 0xF1 && byte <= 0xF3) {
    return Lead{3, 0x80, 0xBF};
  }
  if (byte == 0xF4) {
    return Lead{3, 0x80, 0x8F};
  }
  return std::nullopt;
}

std::string replace_invalid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    if (byte < 0x80) {
      out.push_back(bytes[i]);
      ++i;
      continue;
    }
    const auto lead = lead_of(byte);
    if (!lead) {
      out.append(replacement_character);
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    std::uint8_t low = lead->first_low;
    std::uint8_t high = lead->first_high;
    std::size_t seen = 0;
    while (seen < lead->continuations && end < bytes.size()) {
      const auto next = static_cast<std::uint8_t>(bytes[end]);
      if (next < low || next > high) {
        break;
      }
      // The narrowed range holds for the first continuation byte only; later ones may be anything
      // from 0x80 to 0xBF.
      low = 0x80;
      high = 0xBF;
      ++end;
      ++seen;
    }
    if (seen == lead->continuations) {
      out.append(bytes.substr(i, end - i));
    } else {
      // The byte that broke the sequence starts afresh; only the partial sequence before it is replaced.
      out.append(replacement_character);
    }
    // The end is at least one past the start, so the loop always advances. For E2 82 41 the
    // sequence breaks at 41: E2 82 becomes one U+FFFD, and 41 is then read as "A".
    i = end;
  }
  return out;
}

}  // namespace

std::string percent_decode_utf8(std::string_view text) { return replace_invalid_utf8(percent_decode_bytes(text)); }

}  // namespace shell::detail
