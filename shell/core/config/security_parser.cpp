/*
 * Reads the security section of the configuration into a SecurityConfig that starts from its
 * defaults. parse_security_config checks the keys first, then takes one setting after another
 * through a reader that checks its kind and, for headers, the permitted characters too. The first
 * failure ends the parse, so a caller gets a whole configuration or none. The settings are only
 * read and stored here, not applied.
 */
#include "core/config/security_parser.hpp"

#include <algorithm>

#include "core/config/json_reading.hpp"

namespace shell {
namespace {

using config::read_bool;
using config::read_text;
using config::wrong_kind;

// Null gives an empty optional, which is not the same as "": that gives a text that is present but
// has no characters.
Result<std::optional<std::string>> read_optional_text(std::string_view key, const Json& value) {
  if (value.is_null()) return std::optional<std::string>{};
  auto text = read_text(key, value);
  if (!text) return std::unexpected(text.error());
  return std::optional<std::string>{std::move(*text)};
}

// The order of the list and any repeats are kept. An item of another kind fails the whole list,
// and the error names the list, not the item's place in it.
Result<std::vector<std::string>> read_texts(std::string_view key, const Json& value) {
  if (!value.is_array()) return wrong_kind(key, "a list of strings");
  std::vector<std::string> texts;
  for (const auto& item : value) {
    if (!item.is_string()) return wrong_kind(key, "a list of strings");
    texts.push_back(item.get<std::string>());
  }
  return texts;
}

Result<FileSchemeSettings> read_file_scheme(const Json& value) {
  if (auto keys = config::check_keys("fileScheme", value, {"enabled", "allow", "deny"}); !keys) {
    return std::unexpected(keys.error());
  }
  FileSchemeSettings settings;
  if (value.contains("enabled")) {
    auto enabled = read_bool("enabled", value["enabled"]);
    if (!enabled) return std::unexpected(enabled.error());
    settings.enabled = *enabled;
  }
  // Both lists go through the same steps, each by a pointer to the member that its key fills. A
  // list that is given replaces the default as a whole; one left out keeps it.
  for (const auto& [key, list] : {std::pair{"allow", &settings.allow}, std::pair{"deny", &settings.deny}}) {
    if (!value.contains(key)) continue;
    auto texts = read_texts(key, value[key]);
    if (!texts) return std::unexpected(texts.error());
    *list = std::move(*texts);
  }
  return settings;
}

// Accepts the characters that HTTP permits in a token, which is the form of a header name.
// "X-Mode" passes; "X Mode" and the empty name do not.
bool is_header_name(std::string_view name) {
  constexpr std::string_view punctuation = "!#$%&'*+-.^_`|~";
  return !name.empty() && std::all_of(name.begin(), name.end(), [&](char c) {
    // The ranges are written out because std::isalnum depends on the locale, which could let other
    // bytes through.
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           punctuation.find(c) != std::string_view::npos;
  });
}

// A header the asset scheme cannot send as written would break every answer, so it is refused here.
Result<std::map<std::string, std::string>> read_headers(const Json& value) {
  if (!value.is_object()) return wrong_kind("headers", "an object of header names and values");
  std::map<std::string, std::string> headers;
  for (const auto& [name, header_value] : value.items()) {
    if (!is_header_name(name)) return fail("invalid header name `" + name + "` in `headers`");
    auto text = read_text(name, header_value);
    if (!text) return std::unexpected(text.error());
    // The length 3 has to be given: a string_view made from the bare literal would stop at the NUL
    // and search for two characters only. In HTTP a line break ends a header, so the rest of such
    // a value would no longer belong to it.
    if (text->find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
      return fail("invalid value for header `" + name + "`: line breaks and NUL are not allowed");
    }
    headers.emplace(name, std::move(*text));
  }
  return headers;
}

}  // namespace

Result<SecurityConfig> parse_security_config(const Json& security) {
  if (auto keys = config::check_keys("security", security,
                                     {"contentSecurityPolicy", "devContentSecurityPolicy", "freezePrototype",
                                      "disableCspRewriting", "fileScheme", "pattern", "grants", "headers"});
      !keys) {
    return std::unexpected(keys.error());
  }
  SecurityConfig config;
  // A key left out skips the assignment and the default stays, while an explicit null assigns an
  // empty optional over it.
  for (const auto& [key, target] : {std::pair{"contentSecurityPolicy", &config.content_security_policy},
                                    std::pair{"devContentSecurityPolicy", &config.dev_content_security_policy}}) {
    if (!security.contains(key)) continue;
    auto policy = read_optional_text(key, security[key]);
    if (!policy) return std::unexpected(policy.error());
    *target = std::move(*policy);
  }
  if (security.contains("freezePrototype")) {
    auto freeze = read_bool("freezePrototype", security["freezePrototype"]);
    if (!freeze) return std::unexpected(freeze.error());
    config.freeze_prototype = *freeze;
  }
  if (security.contains("disableCspRewriting")) {
    const Json& value = security["disableCspRewriting"];
    // The member takes either form: a boolean is stored as such, a list as the directive names in
    // the order given.
    if (value.is_boolean()) {
      config.disable_csp_rewriting = value.get<bool>();
    } else {
      auto directives = read_texts("disableCspRewriting", value);
      // The error of read_texts is replaced because it would ask for a list alone, where a boolean
      // is accepted as well.
      if (!directives) return wrong_kind("disableCspRewriting", "a boolean or a list of directive names");
      config.disable_csp_rewriting = std::move(*directives);
    }
  }
  if (security.contains("fileScheme")) {
    auto file_scheme = read_file_scheme(security["fileScheme"]);
    if (!file_scheme) return std::unexpected(file_scheme.error());
    config.file_scheme = std::move(*file_scheme);
  }
  if (security.contains("pattern")) {
    auto pattern = read_text("pattern", security["pattern"]);
    if (!pattern) return std::unexpected(pattern.error());
    // The value is checked but not stored: with a single accepted pattern there is no choice to
    // pass on.
    if (*pattern != "direct")
      return fail("unknown `pattern` \"" + *pattern + "\": the only call pattern is \"direct\"");
  }
  // Only the kind is checked here; the grants are kept as written, without a comparison against
  // known names.
  if (security.contains("grants")) {
    auto grants = read_texts("grants", security["grants"]);
    if (!grants) return std::unexpected(grants.error());
    config.grants = std::move(*grants);
  }
  if (security.contains("headers")) {
    auto headers = read_headers(security["headers"]);
    if (!headers) return std::unexpected(headers.error());
    config.extra_headers = std::move(*headers);
  }
  return config;
}

}  // namespace shell
