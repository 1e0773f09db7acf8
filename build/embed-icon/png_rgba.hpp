#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace lumetra::embed_icon {

struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // 4 bytes per pixel (red, green, blue, alpha), rows top to bottom, no padding.
  std::vector<std::uint8_t> pixels;
};

// Decodes a non-interlaced PNG with 8-bit RGBA pixels (colour type 6), the only form the icon images
// take. Every chunk's CRC is checked; anything else (other pixel formats, a damaged or truncated file,
// trailing image data) is an error whose text names the problem.
std::expected<RgbaImage, std::string> decode_png_rgba(std::span<const std::uint8_t> file);

}  // namespace lumetra::embed_icon
