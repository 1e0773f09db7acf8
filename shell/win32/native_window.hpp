#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "core/backend.hpp"
#include "win32/web_view.hpp"

namespace shell::win32 {

class Win32Backend;

// One top-level window. Its window procedure is a subclass that carries a pointer to this record, so
// each window reaches its own state without a global map. The backend owns the record; it goes when
// the window does.
struct NativeWindow {
  NativeWindow() = default;
  NativeWindow(const NativeWindow&) = delete;
  NativeWindow& operator=(const NativeWindow&) = delete;
  // Destroys a window that still exists without reporting it: only the backend's own clean-up and a
  // failed creation get here with a live window.
  ~NativeWindow();

  Win32Backend* backend = nullptr;
  WindowId id = 0;
  HWND hwnd = nullptr;
  HICON icon = nullptr;
  // Made once the shared environment exists; follows the window's size, place, visibility and focus.
  std::shared_ptr<WebView> web_view;
  // Bounds of the client area in logical pixels.
  std::optional<double> min_width;
  std::optional<double> min_height;
  std::optional<double> max_width;
  std::optional<double> max_height;
  // A page's pop-up rather than a window of the configuration.
  bool popup = false;
};

// Registers a class of the program's top-level windows, once.
Result<void> register_window_class(const std::wstring& name);

// Hands the messages of `window.hwnd` to the record, which then lives exactly as long as the window.
Result<void> follow_messages(NativeWindow& window);

// Creates the window from its definition: title, size, place, frame and icon. It stays hidden; the
// caller shows it once it has content.
Result<std::unique_ptr<NativeWindow>> create_native_window(Win32Backend& backend, WindowId id,
                                                           const detail::WindowSetup& setup);

}  // namespace shell::win32
