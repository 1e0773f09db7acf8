#include "core/policy/glob.hpp"

#include <algorithm>
#include <optional>

namespace shell {
namespace {

struct BracketMatch {
  std::size_t end = 0;  // index just past the closing "]"
  bool matched = false;
};

// Reads the bracket expression that opens at pattern[open] and tests `c` against it; nothing when the
// bracket is never closed.
std::optional<BracketMatch> match_bracket(std::string_view pattern, std::size_t open, unsigned char c) {
  std::size_t i = open + 1;
  const bool negated = i < pattern.size() && pattern[i] == '!';
  if (negated) ++i;
  const std::size_t first = i;
  bool matched = false;
  while (i < pattern.size() && (pattern[i] != ']' || i == first)) {
    const auto low = static_cast<unsigned char>(pattern[i]);
    if (i + 2 < pattern.size() && pattern[i + 1] == '-' && pattern[i + 2] != ']') {
      const auto high = static_cast<unsigned char>(pattern[i + 2]);
      matched = matched || (low <= c && c <= high);
      i += 3;
    } else {
      matched = matched || c == low;
      ++i;
    }
  }
  if (i >= pattern.size()) return std::nullopt;
  return BracketMatch{i + 1, matched != negated};
}

}  // namespace

bool glob_match(std::string_view pattern, std::string_view text) {
  // Most patterns are plain labels such as "main"; they need no more than a comparison.
  const bool plain =
      std::none_of(pattern.begin(), pattern.end(), [](char c) { return c == '*' || c == '?' || c == '['; });
  if (plain) return pattern == text;
  // One remembered star is enough: on a mismatch the latest star takes one more character and the
  // rest is tried again, which keeps the match linear in practice and never recursive.
  constexpr auto none = std::string_view::npos;
  std::size_t p = 0;
  std::size_t t = 0;
  std::size_t star_pattern = none;
  std::size_t star_text = 0;
  while (t < text.size()) {
    bool advanced = false;
    if (p < pattern.size()) {
      const char wanted = pattern[p];
      if (wanted == '*') {
        star_pattern = ++p;
        star_text = t;
        continue;
      }
      if (wanted == '?') {
        ++p;
        advanced = true;
      } else if (wanted == '[') {
        if (const auto bracket = match_bracket(pattern, p, static_cast<unsigned char>(text[t]))) {
          if (bracket->matched) {
            p = bracket->end;
            advanced = true;
          }
        } else if (text[t] == '[') {
          ++p;
          advanced = true;
        }
      } else if (wanted == text[t]) {
        ++p;
        advanced = true;
      }
    }
    if (advanced) {
      ++t;
    } else if (star_pattern != none) {
      p = star_pattern;
      t = ++star_text;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace shell
