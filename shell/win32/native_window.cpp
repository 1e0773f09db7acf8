/*
 * Creates top-level windows from their definitions and routes their messages to the web view and
 * the host. Creation registers the class, makes a hidden window, attaches the message handler,
 * then sets size, place and icon. Each message is first offered to the outside-request handler,
 * then to the switch here, and otherwise goes to the default handling. The window and its record
 * end together: WM_NCDESTROY makes the backend drop the record, and destroying the record first
 * detaches the handler and then destroys the window.
 */
#include "win32/native_window.hpp"

#include <commctrl.h>

#include <cmath>
#include <exception>

#include "shell/log.hpp"
#include "win32/dpi.hpp"
#include "win32/outside_requests.hpp"
#include "win32/system_error.hpp"
#include "win32/wide_text.hpp"
#include "win32/win32_backend.hpp"
#include "win32/window_icon.hpp"

namespace shell::win32 {
namespace {

constexpr const wchar_t* default_class_name = L"LumetraWindow";
constexpr UINT_PTR subclass_id = 1;

// Logical pixels count at 96 dots per inch: 800 at 144 dpi gives 800 * 144 / 96 = 1200, and 101 at
// 120 dpi gives 126.25, rounded to 126.
LONG physical(double logical, UINT dpi) {
  return static_cast<LONG>(std::lround(logical * dpi / USER_DEFAULT_SCREEN_DPI));
}

// WS_VISIBLE is not among the bits, so the window starts hidden. Without decorations it is a bare
// pop-up that can still get a sizing frame, while the minimise and maximise buttons need the
// caption.
DWORD style_for(const WindowConfig& config) {
  DWORD style = config.decorations ? WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU : WS_POPUP;
  if (config.resizable) style |= WS_THICKFRAME;
  if (config.decorations && config.minimizable) style |= WS_MINIMIZEBOX;
  if (config.decorations && config.maximizable) style |= WS_MAXIMIZEBOX;
  return style;
}

DWORD ex_style_for(const WindowConfig& config) {
  DWORD ex_style = 0;
  if (config.always_on_top) ex_style |= WS_EX_TOPMOST;
  if (config.skip_taskbar) ex_style |= WS_EX_TOOLWINDOW;
  return ex_style;
}

// The outer size that gives the client area these logical bounds on the window's present monitor.
SIZE frame_for(HWND hwnd, double width, double height) {
  const UINT dpi = dpi_of(hwnd);
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  const auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
  return frame_size(physical(width, dpi), physical(height, dpi), style, ex_style, dpi);
}

// The limits are client sizes, but Windows wants outer ones. A missing side counts as 0 just to
// compute the frame, and its field keeps the system's value: with a minimum width alone,
// ptMinTrackSize.y is left untouched.
void apply_size_bounds(const NativeWindow& window, MINMAXINFO& info) {
  if (window.min_width || window.min_height) {
    const SIZE least = frame_for(window.hwnd, window.min_width.value_or(0), window.min_height.value_or(0));
    if (window.min_width) info.ptMinTrackSize.x = least.cx;
    if (window.min_height) info.ptMinTrackSize.y = least.cy;
  }
  if (window.max_width || window.max_height) {
    const SIZE most = frame_for(window.hwnd, window.max_width.value_or(0), window.max_height.value_or(0));
    if (window.max_width) info.ptMaxTrackSize.x = most.cx;
    if (window.max_height) info.ptMaxTrackSize.y = most.cy;
  }
}

LRESULT handle_message(NativeWindow& window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (const auto answer = answer_outside_request(window, message, wparam, lparam)) return *answer;
  switch (message) {
    case WM_GETMINMAXINFO:
      apply_size_bounds(window, *reinterpret_cast<MINMAXINFO*>(lparam));
      return 0;
    case WM_DPICHANGED: {
      const RECT& suggested = *reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(window.hwnd, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                   suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SIZE:
      if (window.web_view) {
        // A minimised window's page is not drawn; it is throttled like any hidden page.
        window.web_view->set_visible(wparam != SIZE_MINIMIZED && IsWindowVisible(window.hwnd));
        window.web_view->fit_to_parent();
      }
      return DefSubclassProc(window.hwnd, message, wparam, lparam);
    case WM_MOVE:
      if (window.web_view) window.web_view->parent_moved();
      return DefSubclassProc(window.hwnd, message, wparam, lparam);
    case WM_SETFOCUS:
      if (window.web_view) window.web_view->take_focus();
      return 0;
    case WM_DESTROY:
      // The view is closed here, while its parent window still exists.
      if (window.web_view) window.web_view->close();
      return DefSubclassProc(window.hwnd, message, wparam, lparam);
    case WM_CLOSE:
      // Not passed on, since the default handling would destroy the window whatever the host
      // answers. DestroyWindow runs WM_NCDESTROY before it returns, so `window` may be gone by
      // then and must not be used.
      if (window.backend->host().on_close_requested(window.id)) DestroyWindow(window.hwnd);
      return 0;
    default:
      return DefSubclassProc(window.hwnd, message, wparam, lparam);
  }
}

LRESULT CALLBACK window_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                  DWORD_PTR data) noexcept {
  auto& window = *reinterpret_cast<NativeWindow*>(data);
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(hwnd, window_procedure, subclass_id);
    const LRESULT result = DefSubclassProc(hwnd, message, wparam, lparam);
    // Cleared so that the record's destructor does not try to destroy the window a second time.
    window.hwnd = nullptr;
    // Last use of `window`: the backend drops the record here.
    window.backend->forget_window(window.id);
    return result;
  }
  // An exception must not travel through Windows' own stack frames, so a message that fails is
  // logged and gets the default handling.
  try {
    return handle_message(window, message, wparam, lparam);
  } catch (const std::exception& error) {
    log_line("window message " + std::to_string(message) + " failed: " + error.what());
    return DefSubclassProc(hwnd, message, wparam, lparam);
  }
}

}  // namespace

Result<void> register_window_class(const std::wstring& name) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
  window_class.lpszClassName = name.c_str();
  // A second window with the same class name finds it registered already, which counts as success.
  if (!RegisterClassExW(&window_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    return fail("could not register the window class: " + last_error_text());
  return {};
}

// The subclass keeps the address of `window`, so the record must stay where it is for as long as
// the handler is attached. window.hwnd has to be set before.
Result<void> follow_messages(NativeWindow& window) {
  if (!SetWindowSubclass(window.hwnd, window_procedure, subclass_id, reinterpret_cast<DWORD_PTR>(&window)))
    return fail("could not attach to the window: " + last_error_text());
  return {};
}

namespace {

// Size from the definition in logical pixels, then the place: the given position, else the centre of the
// monitor's work area, else where Windows put it.
void place(HWND hwnd, const WindowConfig& config) {
  const SIZE outer = frame_for(hwnd, config.width, config.height);
  RECT current{};
  GetWindowRect(hwnd, &current);
  POINT origin{current.left, current.top};
  const UINT dpi = dpi_of(hwnd);
  // Both coordinates are needed: with only one given, centring or the default place applies.
  if (config.x && config.y) {
    origin = POINT{physical(*config.x, dpi), physical(*config.y, dpi)};
  } else if (config.center) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor)) {
      const RECT& area = monitor.rcWork;
      // With a work area from 0 to 1920 and an outer width of 816, the left edge is (1920 - 816) /
      // 2 = 552. A window wider than the area, say 2000, starts at -40.
      origin = POINT{area.left + (area.right - area.left - outer.cx) / 2,
                     area.top + (area.bottom - area.top - outer.cy) / 2};
    }
  }
  SetWindowPos(hwnd, nullptr, origin.x, origin.y, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

// The subclass goes before DestroyWindow, or WM_NCDESTROY would reach window_procedure and ask the
// backend to forget a record already being destroyed. The icon is freed after the window that
// shows it.
NativeWindow::~NativeWindow() {
  if (web_view) web_view->close();
  if (hwnd) {
    RemoveWindowSubclass(hwnd, window_procedure, subclass_id);
    DestroyWindow(hwnd);
  }
  if (icon) DestroyIcon(icon);
}

Result<std::unique_ptr<NativeWindow>> create_native_window(Win32Backend& backend, WindowId id,
                                                           const detail::WindowSetup& setup) {
  const WindowConfig& config = *setup.config;
  const std::wstring class_name = config.window_classname ? to_wide(*config.window_classname) : default_class_name;
  if (auto registered = register_window_class(class_name); !registered) return std::unexpected(registered.error());

  auto window = std::make_unique<NativeWindow>();
  window->backend = &backend;
  window->id = id;
  window->min_width = config.min_width;
  window->min_height = config.min_height;
  window->max_width = config.max_width;
  window->max_height = config.max_height;

  const std::wstring title = to_wide(config.title);
  window->hwnd = CreateWindowExW(ex_style_for(config), class_name.c_str(), title.c_str(), style_for(config),
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
  if (!window->hwnd) return fail("could not create the window: " + last_error_text());
  // An early return is enough to clean up from here: the record's destructor destroys the window.
  if (auto followed = follow_messages(*window); !followed) return std::unexpected(followed.error());

  // Placed after creation because the scale depends on the monitor where Windows has put the
  // window.
  place(window->hwnd, config);
  if (!config.closable) EnableMenuItem(GetSystemMenu(window->hwnd, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  window->icon = icon_from_rgba(setup.icon_rgba);
  if (window->icon) {
    SendMessageW(window->hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(window->icon));
    SendMessageW(window->hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(window->icon));
  }
  return window;
}

}  // namespace shell::win32
