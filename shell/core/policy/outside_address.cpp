#include "core/policy/outside_address.hpp"

#include <algorithm>
#include <vector>

#include "core/policy/origin.hpp"

namespace shell {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool starts_with_scheme(std::string_view address) {
  const std::string_view prefix = address.substr(0, outside_scheme.size() + 1);
  if (prefix.size() != outside_scheme.size() + 1 || prefix.back() != ':') return false;
  return std::equal(outside_scheme.begin(), outside_scheme.end(), prefix.begin(),
                    [](char want, char got) { return want == lower(got); });
}

bool control_or_space(unsigned char c) { return c <= 0x20 || c == 0x7f; }

bool has_nul_escape(std::string_view text) {
  for (std::size_t at = text.find('%'); at != std::string_view::npos; at = text.find('%', at + 1)) {
    if (text.substr(at + 1, 2) == "00") return true;
  }
  return false;
}

// "." or "..", also written with %2e: a segment the engine resolves away.
int dots_of(std::string_view segment) {
  int dots = 0;
  while (!segment.empty()) {
    if (segment.front() == '.') {
      segment.remove_prefix(1);
    } else if (segment.size() >= 3 && segment[0] == '%' && segment[1] == '2' && lower(segment[2]) == 'e') {
      segment.remove_prefix(3);
    } else {
      return 0;
    }
    ++dots;
  }
  return dots <= 2 ? dots : 0;
}

// Whether `path` (what follows the origin's "/", up to its query or fragment) begins with an empty segment
// once the engine has resolved its dot segments: "..//x" and "a/../%2e//x" are read as "//x".
bool resolves_to_empty_first_segment(std::string_view path) {
  std::vector<std::string_view> segments;
  for (std::size_t start = 0;;) {
    const std::size_t end = path.find('/', start);
    const std::string_view segment = path.substr(start, end == std::string_view::npos ? end : end - start);
    const int dots = dots_of(segment);
    if (dots == 2 && !segments.empty()) segments.pop_back();
    // A dot segment at the end leaves the path ending in "/": an empty last segment.
    if (dots == 0 || end == std::string_view::npos) segments.push_back(dots == 0 ? segment : std::string_view{});
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return segments.size() > 1 && segments.front().empty();
}

// The rest as written, with every byte past ASCII as %XX: the engines take ASCII addresses only, and a
// browser that hands such an address over would have encoded it the same way.
std::string ascii_form(std::string_view text) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out.push_back(c);
    } else {
      out += {'%', digits[byte >> 4], digits[byte & 0xf]};
    }
  }
  return out;
}

}  // namespace

Result<std::string> resolve_outside_address(std::string_view address, std::string_view app_origin) {
  if (address.size() > outside_address_limit) return fail("longer than 4 KiB");
  if (!starts_with_scheme(address)) return fail("not a lumetra: address");
  if (std::any_of(address.begin(), address.end(), [](char c) { return control_or_space(static_cast<unsigned char>(c)); })) {
    return fail("a space or control character");
  }
  if (address.find('\\') != std::string_view::npos) return fail("a backslash");
  if (has_nul_escape(address)) return fail("an encoded NUL (%00)");

  std::string_view rest = address.substr(outside_scheme.size() + 1);
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    // Where "lumetra://" would have a host, the first segment of the path stands; the form has no room
    // for user information or a port, and readers that see a host there would send the person elsewhere.
    const std::string_view first = rest.substr(0, rest.find_first_of("/?#"));
    if (first.find('@') != std::string_view::npos) return fail("user information");
    if (first.find(':') != std::string_view::npos) return fail("a port");
  } else if (rest.starts_with('/')) {
    rest.remove_prefix(1);
  }
  if (rest.starts_with('/') || resolves_to_empty_first_segment(rest.substr(0, rest.find_first_of("?#")))) {
    return fail("a path that begins with an empty segment");
  }

  if (app_origin.empty() || origin_of(app_origin) != app_origin) return fail("no study app to open it in");
  std::string page = std::string(app_origin) + "/" + ascii_form(rest);
  // Built so that it cannot leave the origin; read back to be sure, with the reader the navigation guard uses.
  if (origin_of(page) != app_origin) return fail("not on the study app's origin");
  return page;
}

}  // namespace shell
