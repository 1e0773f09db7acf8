#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace shell::detail {

// The bytes of one complete Brotli stream, or nothing when `stream` is corrupt, cut short or carries
// bytes after the stream's end.
std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> stream);

}  // namespace shell::detail
