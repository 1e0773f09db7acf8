#include "win32/missing_runtime_dialog.hpp"

#include <windows.h>
// windows.h first: the two below build on its types.
#include <commctrl.h>
#include <shellapi.h>

#include <string>
#include <string_view>

namespace shell::win32 {
namespace {

// Microsoft's page for people who need the runtime; it offers the right installer for the machine.
constexpr std::wstring_view download_page = L"https://developer.microsoft.com/microsoft-edge/webview2/consumer/";

std::wstring dialog_content() {
  std::wstring text =
      L"Could not find the WebView2 Runtime.\n\nMake sure it is installed or download it from <a href=\"";
  text += download_page;
  text += L"\">";
  text += download_page;
  text += L"</a>\n\nYou may have it installed on another user account, but it is not available for this one.";
  return text;
}

HRESULT CALLBACK on_dialog_event(HWND dialog, UINT notification, WPARAM, LPARAM, LONG_PTR) noexcept {
  // The only link is the download page. The dialog stays open, so the advice remains at hand.
  if (notification == TDN_HYPERLINK_CLICKED) {
    const std::wstring address(download_page);
    ShellExecuteW(dialog, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  }
  return S_OK;
}

}  // namespace

void show_missing_runtime_dialog() {
  const std::wstring content = dialog_content();
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof(config);
  config.hwndParent = nullptr;
  config.hInstance = GetModuleHandleW(nullptr);
  config.dwFlags = TDF_ENABLE_HYPERLINKS | TDF_ALLOW_DIALOG_CANCELLATION;
  config.dwCommonButtons = TDCBF_OK_BUTTON;
  config.pszWindowTitle = L"Error";
  config.pszMainIcon = TD_ERROR_ICON;
  config.pszContent = content.c_str();
  config.pfCallback = on_dialog_event;
  TaskDialogIndirect(&config, nullptr, nullptr, nullptr);
}

}  // namespace shell::win32
