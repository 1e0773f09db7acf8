// Command names and calling documents against the program's own policy tables: the "plugin:" split, the
// glob matcher of labels and remote URL patterns, and the URL and origin parsing that tells local pages
// from remote ones (look-alike hosts, user information, ports, case).
//
// Input: up to four lines: the command as sent, the window label, the calling document's URL, and a
// second URL (also used as a glob pattern).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/policy/admission.hpp"
#include "core/policy/glob.hpp"
#include "core/policy/origin.hpp"
#include "finding.hpp"
#include "lumetra/generated/policy_tables.hpp"

namespace {

std::string_view next_line(std::string_view& input) {
  const auto newline = input.find('\n');
  const auto line = input.substr(0, newline);
  input = newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);
  return line;
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return out;
}

// The host of a URL read the plain way: user information and everything from the port's colon on dropped.
std::string plain_host(std::string_view url) {
  const auto start = url.find("://");
  if (start == std::string_view::npos) return {};
  auto authority = url.substr(start + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
  if (authority.starts_with('[')) return lower(authority.substr(0, authority.find(']') + 1));
  return lower(authority.substr(0, authority.find(':')));
}

void check_admission(std::string_view command, std::string_view label, const shell::CallOrigin& origin) {
  const auto admission = shell::admit(lumetra::generated::policy_tables, command, label, label, origin);
  const bool shell_command = command.starts_with(shell::plugin_command_prefix);
  switch (admission.kind) {
    case shell::Admission::Kind::refused:
      FUZZ_EXPECT(admission.refusal == shell::refusal_text(command), "a refusal names the command as sent");
      break;
    case shell::Admission::Kind::own_command:
      FUZZ_EXPECT(!shell_command && admission.command == command, "an own command is taken as sent");
      break;
    case shell::Admission::Kind::plugin_command:
      FUZZ_EXPECT(shell_command, "only plugin: names reach the plug-ins");
      FUZZ_EXPECT(admission.plugin.find('|') == std::string_view::npos &&
                      admission.command.find('|') == std::string_view::npos,
                  "plug-in and command names hold no bar");
      FUZZ_EXPECT(admission.plugin.data() >= command.data() &&
                      admission.command.data() + admission.command.size() <= command.data() + command.size(),
                  "plug-in and command are views into the name as sent");
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto command = next_line(input);
  const auto label = next_line(input);
  const auto url = next_line(input);
  const auto other = next_line(input);

  for (const auto platform : {shell::Platform::linux_gtk, shell::Platform::windows}) {
    for (const bool https : {false, true}) {
      const auto origin = shell::classify_origin(url, shell::origin_settings(platform, https));
      FUZZ_EXPECT(origin.url == url, "the origin keeps the URL");
      if (origin.local) {
        const auto host = plain_host(url);
        FUZZ_EXPECT(host == "localhost" || host == "lumetra.localhost", "only the local host is local");
      }
      check_admission(command, label, origin);
    }
  }

  FUZZ_EXPECT(shell::same_origin(url, other) == shell::same_origin(other, url), "same origin is symmetric");
  if (shell::same_origin(url, other)) FUZZ_EXPECT(plain_host(url) == plain_host(other), "same origin, same host");

  const bool matched = shell::glob_match(other, url);
  if (other.find_first_of("*?[") == std::string_view::npos) {
    FUZZ_EXPECT(matched == (other == url), "a pattern without wildcards matches itself only");
  }
  FUZZ_EXPECT(shell::glob_match("*", url), "* matches everything");
  (void)shell::glob_match(label, command);
  return 0;
}
