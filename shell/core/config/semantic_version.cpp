/*
 * Splits a semantic version into three numbers and the optional pre-release and build texts, or
 * fails with one error that quotes the whole text. parse_semantic_version works from the end: it
 * cuts off the build, then the pre-release, and reads what is left as the numbers.
 */
#include <cctype>
#include <charconv>

#include "shell/config_parser.hpp"

namespace shell {
namespace {

bool is_identifier_list(std::string_view text) {
  if (text.empty()) return false;
  std::size_t start = 0;
  // The <= lets a trailing dot be seen: for "a." start becomes 2, the length, and one more pass
  // finds the empty part and refuses it.
  while (start <= text.size()) {
    const auto dot = text.find('.', start);
    const auto part = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (part.empty()) return false;
    for (char c : part) {
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-')) return false;
    }
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return true;
}

}  // namespace

Result<SemanticVersion> parse_semantic_version(std::string_view text) {
  const auto invalid = [&] { return fail("invalid semantic version \"" + std::string(text) + "\""); };
  SemanticVersion version;
  std::string_view rest = text;
  // The build must go first because it may contain hyphens: in "1.0.0+b-2" a search for "-" would
  // otherwise cut inside it.
  if (const auto plus = rest.find('+'); plus != std::string_view::npos) {
    version.build = std::string(rest.substr(plus + 1));
    if (!is_identifier_list(version.build)) return invalid();
    rest = rest.substr(0, plus);
  }
  if (const auto dash = rest.find('-'); dash != std::string_view::npos) {
    version.pre_release = std::string(rest.substr(dash + 1));
    if (!is_identifier_list(version.pre_release)) return invalid();
    rest = rest.substr(0, dash);
  }
  std::uint64_t* parts[] = {&version.major, &version.minor, &version.patch};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto dot = rest.find('.');
    const auto number = rest.substr(0, dot);
    if ((i < 2) == (dot == std::string_view::npos)) return invalid();
    if (number.empty() || (number.size() > 1 && number.front() == '0')) return invalid();
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), *parts[i]);
    // A number too large for 64 bits sets error; in "1x" reading stops early, so end falls short.
    if (error != std::errc{} || end != number.data() + number.size()) return invalid();
    rest = dot == std::string_view::npos ? std::string_view{} : rest.substr(dot + 1);
  }
  return version;
}

}  // namespace shell
