#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace embed_assets {

// The stored form of a file: one Brotli stream at quality 11 that declares a 22-bit window, whatever
// the file's size (an empty file included).
std::expected<std::vector<std::uint8_t>, std::string> brotli_compress(std::span<const std::uint8_t> bytes);

}  // namespace embed_assets
