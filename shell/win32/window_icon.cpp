/*
 * Turns a 32 x 32 RGBA image into a Win32 icon. The pixels are reordered into a 32-bit colour
 * bitmap, which is paired with a blank mask; both bitmaps are temporary and are deleted once the
 * icon has been attempted.
 */
#include "win32/window_icon.hpp"

#include <array>

namespace shell::win32 {
namespace {

constexpr LONG side = 32;

}  // namespace

HICON icon_from_rgba(std::span<const std::uint8_t> rgba) {
  // Only 4096 bytes (32 * 32 * 4) pass, which keeps the copy loop inside both buffers.
  if (rgba.size() != std::size_t{side} * side * 4) return nullptr;

  BITMAPV5HEADER header{};
  header.bV5Size = sizeof(header);
  header.bV5Width = side;
  header.bV5Height = -side;  // top row first, as the pixels come
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;

  void* bits = nullptr;
  const HDC screen = GetDC(nullptr);
  const HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits,
                                          nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!colour) return nullptr;
  auto* out = static_cast<std::uint8_t*>(bits);
  // The masks put blue in the lowest byte, so a pixel lies in memory as B, G, R, A: input 10 20 30
  // FF is stored as 30 20 10 FF.
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    out[i] = rgba[i + 2];
    out[i + 1] = rgba[i + 1];
    out[i + 2] = rgba[i];
    out[i + 3] = rgba[i + 3];
  }
  // With an alpha channel in the colour bitmap the mask is ignored, but it must exist.
  const std::array<std::uint8_t, side * side / 8> empty_mask{};
  const HBITMAP mask = CreateBitmap(side, side, 1, 1, empty_mask.data());
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmMask = mask;
  info.hbmColor = colour;
  const HICON icon = mask ? CreateIconIndirect(&info) : nullptr;
  // CreateIconIndirect copies both bitmaps, so they remain ours to delete whether or not it
  // succeeded.
  if (mask) DeleteObject(mask);
  DeleteObject(colour);
  return icon;
}

}  // namespace shell::win32
