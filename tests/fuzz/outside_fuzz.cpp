// Addresses from outside (the text a lumetra: link hands the program) against the study app's origin.
// Whatever comes in, what comes out is a refusal or an address on that origin, read by a reader of its own,
// whose path a browser does not read as beginning with an empty segment.
//
// Input: the address, as a later start or the command line would give it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/policy/origin.hpp"
#include "core/policy/outside_address.hpp"
#include "finding.hpp"

namespace {

constexpr std::string_view origins[] = {"https://study.example", "http://127.0.0.1:47810", "https://[::1]:8443"};

// The authority the way a browser's address reader finds it: everything up to the first "/", "?", "#" or
// "\" after "//" (special schemes read "\" as "/").
std::string_view strict_authority(std::string_view url) {
  const auto start = url.find("://");
  if (start == std::string_view::npos) return {};
  const auto rest = url.substr(start + 3);
  return rest.substr(0, rest.find_first_of("/?#\\"));
}

// The path as a browser resolves it: "%2e" read as ".", then RFC 3986's removal of dot segments, worked on the
// text as the RFC gives it (not by segments, as the shell does).
std::string resolved_path(std::string_view page, std::string_view origin) {
  std::string_view path = page.substr(origin.size());
  path = path.substr(0, path.find_first_of("?#"));
  std::string input;
  for (std::size_t at = 0; at < path.size(); ++at) {
    if (path[at] == '%' && at + 2 < path.size() && path[at + 1] == '2' && (path[at + 2] | 0x20) == 'e') {
      input += '.';
      at += 2;
    } else {
      input += path[at];
    }
  }
  std::string output;
  while (!input.empty()) {
    if (input.starts_with("../")) {
      input.erase(0, 3);
    } else if (input.starts_with("./")) {
      input.erase(0, 2);
    } else if (input.starts_with("/./")) {
      input.erase(0, 2);
    } else if (input == "/.") {
      input = "/";
    } else if (input.starts_with("/../") || input == "/..") {
      input = input == "/.." ? "/" : input.substr(3);
      const auto last = output.rfind('/');
      output.erase(last == std::string::npos ? 0 : last);
    } else if (input == "." || input == "..") {
      input.clear();
    } else {
      const auto next = input.find('/', 1);
      output += input.substr(0, next);
      input.erase(0, next == std::string::npos ? input.size() : next);
    }
  }
  return output;
}

void check(std::string_view address, std::string_view origin) {
  const auto opened = shell::resolve_outside_address(address, origin);
  if (!opened) {
    FUZZ_EXPECT(!opened.error().message.empty(), "a refusal says why");
    FUZZ_EXPECT(address.size() <= 48 || opened.error().message.find(address) == std::string::npos,
                "a refusal never repeats the address");
    return;
  }
  const std::string& page = *opened;
  FUZZ_EXPECT(page.starts_with(origin) && page.size() > origin.size() && page[origin.size()] == '/',
              "the page is the origin followed by a path");
  FUZZ_EXPECT(strict_authority(page) == strict_authority(origin), "a browser reads the same host and port");
  FUZZ_EXPECT(shell::origin_of(page) == origin, "the shell reads the same origin");
  for (const char c : page) {
    const auto byte = static_cast<unsigned char>(c);
    FUZZ_EXPECT(byte > 0x20 && byte < 0x7f && c != '\\', "the page is printable ASCII without backslashes");
  }
  FUZZ_EXPECT(page.find("%00") == std::string::npos, "no encoded NUL reaches the engine");
  FUZZ_EXPECT(page.size() <= origin.size() + 1 + 3 * shell::outside_address_limit, "the page is bounded");
  FUZZ_EXPECT(page.compare(origin.size(), 2, "//") != 0, "the path never begins with an empty segment");
  FUZZ_EXPECT(!resolved_path(page, origin).starts_with("//"),
              "nor does it once its dot segments are resolved");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view address(reinterpret_cast<const char*>(data), size);
  for (const std::string_view origin : origins) check(address, origin);
  return 0;
}
