/*
 * Gives each view a real child window in the program's parent window, so that the system's own
 * visibility, painting and destruction apply to it. The window carries a pointer to its View:
 * painting is passed on to the presentation code, and destruction, whether by a close or with the
 * parent, is written back into the View. Creation registers the window class on first use and
 * reports a failure only through the event log, leaving the view without a window.
 */
#include "view_window.hpp"

#include <utility>

#include "presentation.hpp"

namespace fake {
namespace {

constexpr const wchar_t* class_name = L"LumetraFakeWebView";

// BeginPaint also validates the window's dirty region; without it the system would keep sending
// WM_PAINT.
void paint(HWND window, const View& view) {
  PAINTSTRUCT paint_state{};
  const HDC dc = BeginPaint(window, &paint_state);
  RECT area{};
  GetClientRect(window, &area);
  draw_view(dc, area, view);
  EndPaint(window, &paint_state);
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Null for messages sent while CreateWindowExW is still running, since the pointer is stored
  // afterwards; those get the default handling.
  auto* view = reinterpret_cast<View*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (view && message == WM_PAINT) {
    paint(window, *view);
    return 0;
  }
  if (view && message == WM_DESTROY) {
    // Not closed by the fake: its parent went away with the view still open.
    if (!view->closed) log_event("window_destroyed_with_parent", view_fields(*view));
    // Recorded here, at the moment of destruction, since the periodic watch would see the main
    // window only at a later tick.
    if (is_loading_view(*view)) note_loading_gone();
    // Taken out of the view before it is called, so it runs at most once even if the call leads
    // back here.
    if (auto abort = std::exchange(view->abort_creation, nullptr)) abort();
    view->window = nullptr;
    view->window_gone = true;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// The DLL's own module, found from the address of something in it.
HINSTANCE this_module() {
  static const char anchor = 0;
  HMODULE module = nullptr;
  // The unchanged-refcount flag means that no FreeLibrary is owed for the handle.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&anchor), &module);
  return module;
}

bool register_class() {
  // Tried once and the result kept, a failure included. A class that already exists counts as
  // registered.
  static const bool registered = [] {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = window_procedure;
    window_class.hInstance = this_module();
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.lpszClassName = class_name;
    return RegisterClassExW(&window_class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  return registered;
}

}  // namespace

void create_view_window(View& view) {
  if (!register_class()) {
    log_event("view_window_failed", {{"view", view.index}, {"error", GetLastError()}});
    return;
  }
  // Made visible but 0 by 0, so it covers nothing until it is given a size.
  view.window = CreateWindowExW(0, class_name, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 0, 0, view.parent,
                                nullptr, this_module(), nullptr);
  if (!view.window) {
    log_event("view_window_failed", {{"view", view.index}, {"error", GetLastError()}});
    return;
  }
  // The pointer goes in before view_created, so that messages caused from there on reach the view.
  SetWindowLongPtrW(view.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&view));
  view_created(view);
}

}  // namespace fake
