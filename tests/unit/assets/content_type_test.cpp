/*
 * Feeds the opening bytes of a file and its path to content_type_of and compares the type it
 * returns. The table follows the order of the decision: a known signature comes first, then the
 * extension, and last a plain look at whether the bytes are text. Rows whose bytes and path
 * disagree show which of the two wins.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/assets/content_type.hpp"

namespace {

using namespace std::string_view_literals;

struct Case {
  // Rows containing a zero byte need the sv suffix: a view made from a plain literal ends at the
  // first zero, so "\0\1" would arrive empty.
  std::string_view bytes;
  std::string_view path;
  std::string_view type;
};

TEST(ContentType, SignatureFirstThenExtensionThenText) {
  // A tag name must be complete and properly ended: "<body" followed by a line break counts, while
  // "<htmlx>", "<header>" and an unclosed "<html" do not. RIFF alone is not enough either, since
  // the WAVE row stays opaque. The dot in "archive.v1/notes" belongs to a directory and gives no
  // extension.
  const Case cases[] = {
      // A known signature wins over the extension.
      {"<!DOCTYPE html>\n<html>", "notes.txt", "text/html"},
      {"\xEF\xBB\xBF \r\n\t<!doctype HTML>", "page", "text/html"},
      {"  <html lang=\"en\">", "x.bin", "text/html"},
      {"<HEAD>", "x", "text/html"},
      {"<body\n>", "x", "text/html"},
      {"\x89PNG\r\n\x1A\n\0\0\0\rIHDR"sv, "logo.txt", "image/png"},
      {"\xFF\xD8\xFF\xE0", "photo", "image/jpeg"},
      {"GIF87a", "a", "image/gif"},
      {"GIF89a", "a", "image/gif"},
      {"RIFF\x10\0\0\0WEBPVP8 "sv, "a", "image/webp"},
      {"\0\0\1\0\1\0"sv, "a", "image/x-icon"},
      {"wOFF\0\1"sv, "a", "font/woff"},
      {"wOF2\0\1"sv, "a", "font/woff2"},
      {"\0\1\0\0\0\x10"sv, "a", "font/ttf"},
      {"OTTO\0\x10"sv, "a", "font/otf"},
      {"\0asm\1\0\0\0"sv, "a", "application/wasm"},
      {"%PDF-1.7", "a", "application/pdf"},
      // Openings that only look like one are not a signature.
      {"<htmlx>", "a.css", "text/css"},
      {"<header>", "a", "text/plain"},
      {"<html", "a", "text/plain"},
      {"RIFF\x10\0\0\0WAVEfmt "sv, "a", "application/octet-stream"},
      // Text without a signature: the extension, compared without regard to case.
      {"<p>fragment</p>", "about.html", "text/html"},
      {"<p>fragment</p>", "ABOUT.HTM", "text/html"},
      {"body{}", "css/site.CSS", "text/css"},
      {"export {}", "app.mjs", "text/javascript"},
      {"console.log(1)", "app.js", "text/javascript"},
      {"{}", "data.json", "application/json"},
      {"<svg xmlns=\"http://www.w3.org/2000/svg\"/>", "icon.svg", "image/svg+xml"},
      {"", "empty.txt", "text/plain"},
      {"\0\1"sv, "a.wasm", "application/wasm"},
      {"\0\1"sv, "a.woff2", "font/woff2"},
      // No known extension: text is plain text, anything else opaque bytes.
      {"hello\n", "README", "text/plain"},
      {"hello\n", "archive.v1/notes", "text/plain"},
      {"hello\n", ".htaccess", "text/plain"},
      {"hello\n", "x.unknown", "text/plain"},
      {"\x01\x02\x03"sv, "blob", "application/octet-stream"},
      {"text then \0"sv, "x.dat", "application/octet-stream"},
  };
  for (const Case& c : cases) {
    // Copied by iterators, so zero bytes inside the view are kept.
    const std::vector<std::uint8_t> bytes(c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(shell::detail::content_type_of(bytes, c.path), c.type) << c.path << " / " << c.bytes;
  }
}

}  // namespace
