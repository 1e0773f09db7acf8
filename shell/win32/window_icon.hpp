#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

namespace shell::win32 {

// An icon made from 32 x 32 RGBA pixels (rows top to bottom, straight alpha), or null when the image
// has another size or cannot be made. The caller destroys it with DestroyIcon.
HICON icon_from_rgba(std::span<const std::uint8_t> rgba);

}  // namespace shell::win32
