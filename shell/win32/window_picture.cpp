#include "win32/window_picture.hpp"

#include <cstdint>

namespace shell::win32 {
namespace {

// The grid the picture is sampled on: enough to find a page's text or edges, too coarse to cost anything.
constexpr int columns = 64;
constexpr int rows = 40;

}  // namespace

bool client_area_shows_page(HWND window, COLORREF blank) {
  RECT client{};
  if (!GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0) return true;
  const int width = client.right;
  const int height = client.bottom;
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = width;
  format.bmiHeader.biHeight = -height;  // top-down rows
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HDC dc = CreateCompatibleDC(nullptr);
  const HBITMAP picture = dc ? CreateDIBSection(dc, &format, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
  bool varied = true;
  if (picture && bits) {
    const HGDIOBJ previous = SelectObject(dc, picture);
    // PW_RENDERFULLCONTENT: the view's frames are composed by the system, not drawn through GDI; covered or
    // not, this is what the window shows once it is on top.
    if (PrintWindow(window, dc, PW_CLIENTONLY | PW_RENDERFULLCONTENT)) {
      GdiFlush();
      const auto* pixels = static_cast<const std::uint32_t*>(bits);
      // The picture's pixels are 0x00RRGGBB, a COLORREF 0x00BBGGRR.
      const std::uint32_t background = (std::uint32_t{GetRValue(blank)} << 16) | (std::uint32_t{GetGValue(blank)} << 8) |
                                       GetBValue(blank);
      varied = false;
      for (int row = 0; row < rows && !varied; ++row) {
        const int y = (2 * row + 1) * height / (2 * rows);
        for (int column = 0; column < columns && !varied; ++column) {
          const int x = (2 * column + 1) * width / (2 * columns);
          varied = (pixels[static_cast<std::size_t>(y * width + x)] & 0xffffffu) != background;
        }
      }
    }
    SelectObject(dc, previous);
  }
  if (picture) DeleteObject(picture);
  if (dc) DeleteDC(dc);
  return varied;
}

}  // namespace shell::win32
