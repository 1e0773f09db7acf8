/*
 * Shows a modal task dialog and reduces its outcome to a bool, true only for a reload that was not
 * withdrawn. The question object links the blocked call, the dialog's callback and withdraw(): the
 * callback keeps its window handle current, and withdraw() sets a flag and presses Wait through
 * that handle. A withdrawal therefore works before the dialog exists as well as while it is open.
 */
#include "win32/wait_or_reload_dialog.hpp"

// windows.h first: commctrl.h builds on its types.
#include <commctrl.h>

#include <array>
#include <string>

namespace shell::win32 {
namespace {

// Both ids stay clear of the system's own, such as IDCANCEL (2), which Esc returns.
constexpr int wait_button = 100;
constexpr int reload_button = 101;

HRESULT CALLBACK on_dialog_event(HWND dialog, UINT notification, WPARAM, LPARAM, LONG_PTR data) noexcept {
  auto& question = *reinterpret_cast<WaitOrReloadQuestion*>(data);
  if (notification == TDN_CREATED) {
    question.dialog = dialog;
    // The page answered before the dialog was up.
    if (question.withdrawn) question.withdraw();
  } else if (notification == TDN_DESTROYED) {
    // From here on withdraw() only sets the flag, as there is no window left to post to.
    question.dialog = nullptr;
  }
  // For a button click, S_OK lets the dialog close; S_FALSE would keep it open.
  return S_OK;
}

}  // namespace

void WaitOrReloadQuestion::withdraw() {
  withdrawn = true;
  // Posted, not sent, so this returns before the dialog has closed.
  if (dialog) PostMessageW(dialog, TDM_CLICK_BUTTON, wait_button, 0);
}

bool ask_wait_or_reload(HWND owner, WaitOrReloadQuestion& question) {
  std::wstring title(256, L'\0');
  // Cuts the buffer to the characters copied, at most 255; an untitled owner leaves it empty.
  title.resize(static_cast<std::size_t>(GetWindowTextW(owner, title.data(), static_cast<int>(title.size()))));
  const std::array<TASKDIALOG_BUTTON, 2> buttons{{
      {wait_button, L"Wait"},
      {reload_button, L"Reload"},
  }};
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof(config);
  config.hwndParent = owner;
  config.hInstance = GetModuleHandleW(nullptr);
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
  config.pszWindowTitle = title.empty() ? L"Lumetra" : title.c_str();
  config.pszMainIcon = TD_WARNING_ICON;
  config.pszMainInstruction = L"The page is not responding";
  config.pszContent =
      L"It may only be busy. Waiting keeps everything you entered on it; reloading starts the page again, "
      L"and what you entered since it last saved may be lost.";
  config.cButtons = static_cast<UINT>(buttons.size());
  config.pButtons = buttons.data();
  config.nDefaultButton = wait_button;
  config.pfCallback = on_dialog_event;
  // `question` must outlive the dialog, which it does because TaskDialogIndirect blocks until it
  // closes.
  config.lpCallbackData = reinterpret_cast<LONG_PTR>(&question);
  int chosen = wait_button;
  // A dialog that could not be shown counts as waiting, so nothing entered is lost.
  if (FAILED(TaskDialogIndirect(&config, &chosen, nullptr, nullptr))) return false;
  // Cancelling gives 2, not 101, and so also means wait. The flag is checked too, since a
  // withdrawal can arrive after Reload was clicked.
  return chosen == reload_button && !question.withdrawn;
}

}  // namespace shell::win32
