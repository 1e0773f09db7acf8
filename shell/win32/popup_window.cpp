// A page's pop-up as a window of the program: owned by its opener and centred on it, at the size the page
// asked for, with a view of the opener's environment handed to the page's request.
#include "shell/log.hpp"
#include "win32/dpi.hpp"
#include "win32/native_window.hpp"
#include "win32/system_error.hpp"
#include "win32/win32_backend.hpp"

namespace shell::win32 {
namespace {

constexpr const wchar_t* popup_class_name = L"LumetraPopup";
constexpr DWORD popup_style = WS_OVERLAPPEDWINDOW;

// The outer rectangle of a pop-up whose client area is `size` logical pixels, centred on its owner.
RECT centred_on(HWND owner, PopupSize size) {
  const UINT dpi = dpi_of(owner);
  const auto physical = [dpi](int logical) { return MulDiv(logical, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI); };
  const SIZE outer = frame_size(physical(size.width), physical(size.height), popup_style, 0, dpi);
  RECT around{};
  GetWindowRect(owner, &around);
  const LONG left = around.left + (around.right - around.left - outer.cx) / 2;
  const LONG top = around.top + (around.bottom - around.top - outer.cy) / 2;
  return RECT{left, top, left + outer.cx, top + outer.cy};
}

Result<std::unique_ptr<NativeWindow>> create_popup_window(Win32Backend& backend, WindowId id, HWND owner,
                                                          PopupSize size) {
  if (auto registered = register_window_class(popup_class_name); !registered)
    return std::unexpected(registered.error());
  auto window = std::make_unique<NativeWindow>();
  window->backend = &backend;
  window->id = id;
  window->popup = true;
  const RECT place = centred_on(owner, size);
  window->hwnd = CreateWindowExW(0, popup_class_name, L"", popup_style, place.left, place.top, place.right - place.left,
                                 place.bottom - place.top, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!window->hwnd) return fail("could not create the window: " + last_error_text());
  if (auto followed = follow_messages(*window); !followed) return std::unexpected(followed.error());
  return window;
}

}  // namespace

void Win32Backend::open_popup(WindowId opener, PopupRequest request) {
  const auto found = windows_.find(opener);
  Result<std::unique_ptr<NativeWindow>> created = fail("its opener is gone");
  if (found != windows_.end()) created = create_popup_window(*this, request.popup, found->second->hwnd, request.size);
  if (!created) {
    log_line("could not open a pop-up: " + created.error().message);
    if (request.deferral) request.deferral->Complete();
    // The core counts the pop-up until its window is reported gone.
    return host_->on_window_destroyed(request.popup);
  }
  NativeWindow& window = **created;
  const WindowId id = request.popup;
  WebViewSetup view;
  view.window = id;
  view.popup = true;
  window.web_view = std::make_shared<WebView>(*host_, window.hwnd, std::move(view));
  window.web_view->answer_request(std::move(request.request), std::move(request.deferral));
  window.web_view->on_popup([this, id](PopupRequest next) { open_popup(id, std::move(next)); });
  // A pop-up whose page is gone has nothing to come back to: it closes, as the runtime's own would. One
  // that is merely slow is waited for, as a window's is.
  window.web_view->on_process_failed([this, id](detail::WebProcessEnd why, unsigned controller) {
    if (why == detail::WebProcessEnd::unresponsive) {
      post([this, id, why, controller] { recover_web_view(id, why, controller); });
    } else {
      post([this, id] { (void)close_window(id); });
    }
  });
  windows_.emplace(id, std::move(*created));
  ShowWindow(window.hwnd, SW_SHOW);
  window.web_view->set_visible(true);
  window.web_view->create(std::move(request.environment), [this, id](const Error& error) {
    log_line("could not open a pop-up: " + error.message);
    (void)close_window(id);
  });
}

}  // namespace shell::win32
