#include "win32/runtime_handlers.hpp"

#include <windows.h>

#include <deque>
#include <exception>
#include <string>

#include "shell/log.hpp"

namespace shell::win32 {
namespace {

constexpr const wchar_t* class_name = L"LumetraAfterRuntimeHandlers";
constexpr UINT work_waiting = WM_APP + 1;

int depth = 0;
std::deque<std::function<void()>> waiting;
bool wake_posted = false;

void run_waiting() {
  while (!waiting.empty() && depth == 0) {
    auto work = std::move(waiting.front());
    waiting.pop_front();
    try {
      work();
    } catch (const std::exception& error) {
      log_line(std::string("work after a web view event failed: ") + error.what());
    }
  }
}

LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
  if (message != work_waiting) return DefWindowProcW(hwnd, message, wparam, lparam);
  wake_posted = false;
  // A message loop run inside a handler delivers this too early: the handler's end posts it again.
  run_waiting();
  return 0;
}

// A message-only window of the UI thread, made on first use.
HWND wake_window() {
  static const HWND window = [] {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = class_name;
    if (!RegisterClassExW(&window_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return HWND{};
    return CreateWindowExW(0, class_name, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                           nullptr);
  }();
  return window;
}

void wake() {
  if (wake_posted || waiting.empty()) return;
  const HWND window = wake_window();
  wake_posted = window && PostMessageW(window, work_waiting, 0, 0);
  // Run here, inside the runtime's call, the work would do what it was put off for; it waits for the next
  // handler's end instead.
  if (!wake_posted) log_line("could not put off work until the web view's event returned; it waits for the next one");
}

}  // namespace

InsideRuntimeHandler::InsideRuntimeHandler() { ++depth; }

InsideRuntimeHandler::~InsideRuntimeHandler() {
  if (--depth == 0) wake();
}

bool inside_runtime_handler() { return depth > 0; }

void outside_runtime_handlers(std::function<void()> work) {
  if (depth == 0) return work();
  waiting.push_back(std::move(work));
}

}  // namespace shell::win32
