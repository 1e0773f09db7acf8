// Addresses from outside (the text a lumetra: link hands the program) against the study app's origin.
// Whatever comes in, what comes out is a refusal or an address on that origin, read by a reader of its own.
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
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view address(reinterpret_cast<const char*>(data), size);
  for (const std::string_view origin : origins) check(address, origin);
  return 0;
}
