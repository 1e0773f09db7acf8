#include "win32/outside_requests.hpp"

#include "win32/native_window.hpp"
#include "win32/single_instance.hpp"
#include "win32/win32_backend.hpp"

namespace shell::win32 {

std::optional<LRESULT> answer_outside_request(NativeWindow& window, UINT message, WPARAM wparam, LPARAM lparam) {
  Win32Backend& backend = *window.backend;
  switch (message) {
    case WM_QUERYENDSESSION:
      // Nothing to ask the person: the engine keeps the browser data itself.
      return TRUE;
    case WM_ENDSESSION:
      // The process may be ended as soon as this returns, so the windows close now, inside the message.
      if (wparam) backend.host().on_quit_requested();
      return 0;
    case WM_CLOSE:
      // A person closes what they see; a close of a hidden window comes from another program (taskkill,
      // an installer) and asks for the whole program.
      if (IsWindowVisible(window.hwnd)) return std::nullopt;
      backend.host().on_quit_requested();
      return 0;
    case WM_COPYDATA: {
      // Any program on the desktop may send it.
      if (!lparam) return FALSE;
      auto address = SingleInstance::handed_address(*reinterpret_cast<const COPYDATASTRUCT*>(lparam));
      // The later start waits in SendMessage until this returns: the address is opened after it.
      if (!address || !backend.post([&backend, address = std::move(*address)] {
            backend.host().on_outside_address(address);
          })) {
        return FALSE;
      }
      return SingleInstance::heard;
    }
    case WM_DESTROY:
      backend.instance().unmark(window.hwnd);
      return std::nullopt;
    default:
      if (!backend.instance().is_activation(message)) return std::nullopt;
      backend.host().on_activation_requested();
      return SingleInstance::heard;
  }
}

}  // namespace shell::win32
