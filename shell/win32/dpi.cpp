/*
 * Sets the process's scaling mode and converts between client and outer window sizes at a given
 * scale. The newer user32 functions are resolved by name, and each caller has an older call to
 * fall back on when the lookup or the function fails.
 */
#include "win32/dpi.hpp"

#include <bit>

namespace shell::win32 {
namespace {

// Looked up at run time: these exist only on newer Windows than the executable's stated minimum.
template <class Function>
Function user32_function(const char* name) {
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  return user32 ? std::bit_cast<Function>(GetProcAddress(user32, name)) : nullptr;
}

using SetProcessDpiAwarenessContextFunction = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFunction = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

}  // namespace

void enable_per_monitor_dpi_awareness() {
  using SetContext = SetProcessDpiAwarenessContextFunction;
  if (const auto set_context = user32_function<SetContext>("SetProcessDpiAwarenessContext")) {
    // Tried from best to least; if both are refused, the call below gives the process one scale
    // for all monitors.
    if (set_context(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) ||
        set_context(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE))
      return;
  }
  SetProcessDPIAware();
}

UINT dpi_of(HWND window) {
  // Looked up on the first call only; a null result is kept too.
  static const auto get_dpi = user32_function<GetDpiForWindowFunction>("GetDpiForWindow");
  if (get_dpi) {
    // Zero means the handle was not valid, so the screen's value is used instead.
    if (const UINT dpi = get_dpi(window); dpi != 0) return dpi;
  }
  const HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : USER_DEFAULT_SCREEN_DPI;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

SIZE frame_size(LONG client_width, LONG client_height, DWORD style, DWORD ex_style, UINT dpi) {
  static const auto adjust_for_dpi = user32_function<AdjustWindowRectExForDpiFunction>("AdjustWindowRectExForDpi");
  // Starting at the origin, the edges move outwards: an 800 wide client with 8 pixel borders
  // becomes -8 to 808, so 816.
  RECT rect{0, 0, client_width, client_height};
  if (!adjust_for_dpi || !adjust_for_dpi(&rect, style, FALSE, ex_style, dpi))
    AdjustWindowRectEx(&rect, style, FALSE, ex_style);
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace shell::win32
