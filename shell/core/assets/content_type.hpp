#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace shell::detail {

// The media type of a stored file. A known signature at the start of the bytes decides first (an HTML
// opening after an optional byte-order mark and white space, PNG, JPEG, GIF, WebP, ICO, WOFF, WOFF2,
// TrueType, OpenType, WebAssembly, PDF). Otherwise the extension of the last component of `path`
// decides, compared without regard to case. Otherwise bytes that look like text are "text/plain" and
// anything else "application/octet-stream". Types carry no parameters: the stored pages declare their
// own character set.
std::string_view content_type_of(std::span<const std::uint8_t> bytes, std::string_view path);

}  // namespace shell::detail
