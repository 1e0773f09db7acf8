/*
 * Picks a media type for a stored file by trying three sources in turn and stopping at the first
 * that answers. The leading bytes are tested for HTML and WebP, which need their own matching, and
 * then against a table of fixed prefixes. After that comes a table of extensions, and last a scan
 * for control bytes. Because content goes first, PNG data stored as "x.jpg" is served as
 * image/png. The functions share only constant tables, and the returned views point into string
 * literals, so they stay valid after the call.
 */
#include "core/assets/content_type.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

namespace shell::detail {
namespace {

using Bytes = std::span<const std::uint8_t>;

// Changes ASCII letters only and does not depend on the locale, which suits tag names and
// extensions.
constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The size test must come first, since std::equal reads as many bytes as the prefix has. Both
// sides are compared as unsigned bytes, because a prefix character such as 0x89 may be negative as
// a char.
bool starts_with(Bytes bytes, std::string_view prefix) {
  return bytes.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), bytes.begin(),
                    [](char expected, std::uint8_t actual) { return static_cast<std::uint8_t>(expected) == actual; });
}

// Only the file's byte is lower-cased, so the prefix must be given in lower case or it will not
// match.
bool starts_with_ignoring_case(Bytes bytes, std::string_view prefix) {
  return bytes.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), bytes.begin(), [](char expected, std::uint8_t actual) {
           return expected == lower(static_cast<char>(actual));
         });
}

bool is_white_space(std::uint8_t byte) {
  return byte == 0x09 || byte == 0x0A || byte == 0x0C || byte == 0x0D || byte == 0x20;
}

// "<html" must end its tag name here, so "<htmlx" or "<header" are not taken for HTML.
bool is_tag_end(std::uint8_t byte) { return byte == '>' || is_white_space(byte); }

// Skips a byte-order mark, then white space, then wants one of the openings followed by a tag end.
// For "\n<HTML lang" the line feed is dropped, "<html" matches five bytes, and the space at index
// 5 ends the name. A file that stops right after "<html" does not match, as there is no byte left
// to test.
bool opens_html(Bytes bytes) {
  if (starts_with(bytes, "\xEF\xBB\xBF")) {
    bytes = bytes.subspan(3);
  }
  while (!bytes.empty() && is_white_space(bytes.front())) {
    bytes = bytes.subspan(1);
  }
  constexpr std::array<std::string_view, 4> openings = {"<!doctype html", "<html", "<head", "<body"};
  return std::ranges::any_of(openings, [&](std::string_view opening) {
    return starts_with_ignoring_case(bytes, opening) && bytes.size() > opening.size() &&
           is_tag_end(bytes[opening.size()]);
  });
}

bool is_webp(Bytes bytes) {
  // Bytes 4 to 7 hold the RIFF chunk size, which differs from file to file and is not compared.
  // The tag at offset 8 is six bytes long, hence 14, and the size must be tested before
  // subspan(8), which is undefined on a shorter span.
  return starts_with(bytes, "RIFF") && bytes.size() >= 14 && starts_with(bytes.subspan(8), "WEBPVP");
}

struct Signature {
  std::string_view prefix;
  std::string_view type;
};

// Fixed byte prefixes. std::string_view literals keep the NUL bytes some of them contain.
using namespace std::string_view_literals;
// No prefix here begins with another, so the order does not affect the result; a new entry that
// breaks this must place the longer prefix first. The WebAssembly literal is split because a hex
// escape takes every hex digit after it, and would swallow the "a" of "asm".
constexpr std::array signatures = {
    Signature{"\x89PNG\r\n\x1A\n"sv, "image/png"},
    Signature{"\xFF\xD8\xFF"sv, "image/jpeg"},
    Signature{"GIF87a"sv, "image/gif"},
    Signature{"GIF89a"sv, "image/gif"},
    Signature{"\x00\x00\x01\x00"sv, "image/x-icon"},
    Signature{"wOFF"sv, "font/woff"},
    Signature{"wOF2"sv, "font/woff2"},
    Signature{"\x00\x01\x00\x00"sv, "font/ttf"},
    Signature{"OTTO"sv, "font/otf"},
    Signature{"\x00" "asm"sv, "application/wasm"},
    Signature{"%PDF-"sv, "application/pdf"},
};

std::optional<std::string_view> type_from_signature(Bytes bytes) {
  if (opens_html(bytes)) {
    return "text/html";
  }
  if (is_webp(bytes)) {
    return "image/webp";
  }
  for (const Signature& signature : signatures) {
    if (starts_with(bytes, signature.prefix)) {
      return signature.type;
    }
  }
  return std::nullopt;
}

struct ExtensionType {
  std::string_view extension;
  std::string_view type;
};

// Extensions are written in lower case and without the dot, the form extension_of returns.
constexpr std::array extension_types = {
    ExtensionType{"html", "text/html"},         ExtensionType{"htm", "text/html"},
    ExtensionType{"css", "text/css"},           ExtensionType{"js", "text/javascript"},
    ExtensionType{"mjs", "text/javascript"},    ExtensionType{"json", "application/json"},
    ExtensionType{"svg", "image/svg+xml"},      ExtensionType{"png", "image/png"},
    ExtensionType{"jpg", "image/jpeg"},         ExtensionType{"jpeg", "image/jpeg"},
    ExtensionType{"gif", "image/gif"},          ExtensionType{"webp", "image/webp"},
    ExtensionType{"ico", "image/x-icon"},       ExtensionType{"woff", "font/woff"},
    ExtensionType{"woff2", "font/woff2"},       ExtensionType{"ttf", "font/ttf"},
    ExtensionType{"otf", "font/otf"},           ExtensionType{"wasm", "application/wasm"},
    ExtensionType{"pdf", "application/pdf"},    ExtensionType{"txt", "text/plain"},
};

// The text after the last "." of the last component, lower-cased; a name that only starts with "."
// (".htaccess") has none.
std::string extension_of(std::string_view path) {
  // Without a "/", rfind gives npos, and adding 1 wraps to 0, so the whole path is the name.
  // Cutting at the slash first keeps a dot in a directory out: "/v1.2/readme" has no extension.
  const std::string_view name = path.substr(path.rfind('/') + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) {
    return {};
  }
  std::string extension{name.substr(dot + 1)};
  std::ranges::transform(extension, extension.begin(), lower);
  return extension;
}

std::optional<std::string_view> type_from_extension(std::string_view path) {
  const std::string extension = extension_of(path);
  const auto* found = std::ranges::find(extension_types, extension, &ExtensionType::extension);
  if (found == extension_types.end()) {
    return std::nullopt;
  }
  return found->type;
}

// Control bytes other than tab, line feed, form feed, carriage return and escape do not occur in text.
bool is_binary_byte(std::uint8_t byte) {
  return byte <= 0x08 || byte == 0x0B || (byte >= 0x0E && byte <= 0x1A) || (byte >= 0x1C && byte <= 0x1F);
}

// Looking at the head is enough to tell text from binary data, and keeps large files cheap.
constexpr std::size_t text_sniff_length = 512;

// Bytes from 0x80 up are accepted, so UTF-8 text passes. An empty file has no binary byte and
// counts as text.
bool looks_like_text(Bytes bytes) {
  return std::ranges::none_of(bytes.first(std::min(bytes.size(), text_sniff_length)), is_binary_byte);
}

}  // namespace

std::string_view content_type_of(Bytes bytes, std::string_view path) {
  if (const auto type = type_from_signature(bytes)) {
    return *type;
  }
  if (const auto type = type_from_extension(path)) {
    return *type;
  }
  return looks_like_text(bytes) ? "text/plain" : "application/octet-stream";
}

}  // namespace shell::detail
