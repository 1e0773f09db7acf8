// What the system and other programs send a running program's windows, for the checks under Wine.
//   session_messages end-session <title>   WM_QUERYENDSESSION, then WM_ENDSESSION, to every top-level window
//                                          of the process that owns the window <title>, as at log-out
//   session_messages close <title>         WM_CLOSE to that window, as taskkill sends it
//   session_messages foreground            prints the title of the foreground window
//   session_messages cover <seconds>       shows a window "another program" in the foreground for a while,
//                                          as the person's other work would be
//   session_messages copy-data <title> <tag> <text>
//                                          WM_COPYDATA to that window: dwData <tag> (0x.. for hexadecimal),
//                                          the text's UTF-8 bytes; prints the window's answer
// Exit status 0 when the messages were delivered (and the session's end was not refused).
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

struct Windows {
  DWORD process = 0;
  std::vector<HWND> found;
};

BOOL CALLBACK collect(HWND window, LPARAM data) {
  auto& windows = *reinterpret_cast<Windows*>(data);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == windows.process) windows.found.push_back(window);
  return TRUE;
}

int end_session(HWND target) {
  Windows windows;
  GetWindowThreadProcessId(target, &windows.process);
  EnumWindows(collect, reinterpret_cast<LPARAM>(&windows));
  for (HWND window : windows.found) {
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, &answer) ||
        !answer) {
      std::printf("the session's end was refused or not answered\n");
      return 1;
    }
  }
  for (HWND window : windows.found) {
    DWORD_PTR answer = 0;
    if (IsWindow(window)) SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, &answer);
  }
  return 0;
}

int cover(UINT seconds) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"AnotherProgram";
  RegisterClassExW(&window_class);
  const HWND window = CreateWindowExW(0, L"AnotherProgram", L"another program", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600,
                                      nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!window) return 1;
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  SetTimer(nullptr, 0, seconds * 1000, nullptr);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0 && message.message != WM_TIMER) DispatchMessageW(&message);
  DestroyWindow(window);
  return 0;
}

int copy_data(HWND target, const wchar_t* tag, const wchar_t* text) {
  std::string bytes(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr);
  bytes.pop_back();  // the terminating NUL
  COPYDATASTRUCT data{static_cast<ULONG_PTR>(std::wcstoull(tag, nullptr, 0)), static_cast<DWORD>(bytes.size()),
                      bytes.empty() ? nullptr : bytes.data()};
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutW(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 5000, &answer)) {
    std::printf("not delivered\n");
    return 1;
  }
  std::printf("%#llx\n", static_cast<unsigned long long>(answer));
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring command = argc > 1 ? argv[1] : L"";
  if (command == L"foreground") {
    wchar_t title[256] = L"";
    if (HWND window = GetForegroundWindow()) GetWindowTextW(window, title, 256);
    std::printf("%ls\n", title);
    return 0;
  }
  if (argc != (command == L"copy-data" ? 5 : 3)) return 2;
  if (command == L"cover") return cover(static_cast<UINT>(_wtoi(argv[2])));
  const HWND target = FindWindowW(nullptr, argv[2]);
  if (!target) {
    std::printf("no window %ls\n", argv[2]);
    return 1;
  }
  if (command == L"copy-data") return copy_data(target, argv[3], argv[4]);
  if (command == L"end-session") return end_session(target);
  if (command == L"close") return PostMessageW(target, WM_CLOSE, 0, 0) ? 0 : 1;
  return 2;
}
