#include "win32/win32_backend.hpp"

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <exception>
#include <system_error>
#include <thread>

#include "shell/log.hpp"
#include "win32/dpi.hpp"
#include "win32/browser_arguments.hpp"
#include "win32/missing_runtime_dialog.hpp"
#include "win32/native_window.hpp"
#include "win32/runtime_handlers.hpp"
#include "win32/system_error.hpp"
#include "win32/wide_text.hpp"

namespace shell::win32 {
namespace {

constexpr const wchar_t* task_window_class = L"LumetraTasks";
constexpr UINT tasks_waiting = WM_APP + 1;
constexpr UINT question_due = WM_APP + 2;  // wparam: the window whose page ignores input
constexpr UINT_PTR subclass_id = 1;

LRESULT CALLBACK task_window_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                       DWORD_PTR data) noexcept {
  if (message == tasks_waiting) {
    reinterpret_cast<Win32Backend*>(data)->run_posted_tasks();
    return 0;
  }
  if (message == WM_TIMER && wparam == Win32Backend::picture_timer) {
    reinterpret_cast<Win32Backend*>(data)->check_pictures();
    return 0;
  }
  if (message == question_due) {
    reinterpret_cast<Win32Backend*>(data)->put_wait_or_reload(static_cast<WindowId>(wparam));
    return 0;
  }
  if (message == WM_NCDESTROY) RemoveWindowSubclass(hwnd, task_window_procedure, subclass_id);
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

HWND create_task_window(Win32Backend& backend) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = task_window_class;
  if (!RegisterClassExW(&window_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
  const HWND hwnd = CreateWindowExW(0, task_window_class, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
  if (hwnd && !SetWindowSubclass(hwnd, task_window_procedure, subclass_id, reinterpret_cast<DWORD_PTR>(&backend))) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  return hwnd;
}

}  // namespace

Win32Backend::Win32Backend() = default;

void Win32Backend::ask_wait_or_reload(WindowId id) {
  if (task_window_) PostMessageW(task_window_, question_due, id, 0);
}

// Windows still open go without reports: the host is going away too.
Win32Backend::~Win32Backend() { windows_.clear(); }

void Win32Backend::run(detail::BackendHost& host, std::function<void()> on_ready) {
  host_ = &host;
  enable_per_monitor_dpi_awareness();
  // The web view and the shell's link handling both want a single-threaded apartment on the UI thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  task_window_ = create_task_window(*this);
  environment_.retry_through([this](std::function<void()> task) { return post(std::move(task)); });
  if (!task_window_) {
    log_line("could not create the UI thread's task window: " + last_error_text());
  } else {
    {
      std::lock_guard lock(post_mutex_);
      accepting_ = true;
    }
    post(std::move(on_ready));
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  {
    std::lock_guard lock(post_mutex_);
    accepting_ = false;
    tasks_.clear();
  }
  if (task_window_) DestroyWindow(task_window_);
  task_window_ = nullptr;
  if (SUCCEEDED(com)) CoUninitialize();
}

bool Win32Backend::post(std::function<void()> task) {
  std::lock_guard lock(post_mutex_);
  if (!accepting_) return false;
  // One wake-up message stands for every task queued behind it.
  const bool wake = tasks_.empty();
  tasks_.push_back(std::move(task));
  if (wake) PostMessageW(task_window_, tasks_waiting, 0, 0);
  return true;
}

void Win32Backend::run_posted_tasks() {
  // A task may open a modal dialog, whose message loop would deliver the next wake-up: the tasks behind
  // it wait until it has returned, in their order.
  if (running_tasks_) return;
  running_tasks_ = true;
  while (true) {
    std::deque<std::function<void()>> batch;
    {
      std::lock_guard lock(post_mutex_);
      batch.swap(tasks_);
    }
    if (batch.empty()) break;
    for (auto& task : batch) {
      try {
        task();
      } catch (const std::exception& error) {
        log_line(std::string("a task on the UI thread failed: ") + error.what());
      }
    }
  }
  running_tasks_ = false;
}

void Win32Backend::quit() {
  {
    std::lock_guard lock(post_mutex_);
    accepting_ = false;
  }
  PostQuitMessage(0);
}

detail::InstanceClaim Win32Backend::claim_instance(const std::string& identifier, const std::string& address) {
  return instance_.claim(identifier, address);
}

// From the wide command line, as the system passed it: the narrow one is in the ANSI code page, which may
// have no characters for an address's.
std::vector<std::string> Win32Backend::command_line() const {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) {
    log_line("could not read the command line: " + last_error_text());
    return arguments;
  }
  for (int index = 1; index < count; ++index) arguments.push_back(to_utf8(wide[index]));
  LocalFree(wide);
  return arguments;
}

void Win32Backend::raise_window(WindowId id) {
  const auto found = windows_.find(id);
  if (found == windows_.end()) return;
  const HWND hwnd = found->second->hwnd;
  if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
  SetForegroundWindow(hwnd);
}

// The shell's verb "open" on an address starts the program the person chose for its kind. It runs on a
// thread of its own, with the single-threaded apartment and no OLE1 DDE that the shell's handlers want: it can
// take seconds (starting a browser; under Wine it waited 2 s) and pump messages, and the core asks for it from
// inside the runtime's events, whose thread must neither block nor run a message loop there. Posting it to the
// UI thread instead would still hold every window still for as long as it takes. Its failure can only be logged.
Result<void> Win32Backend::open_with_system(const std::string& url) {
  try {
    std::thread([address = to_wide(url)] {
      const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
      const auto started = reinterpret_cast<INT_PTR>(
          ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
      if (started <= 32)
        log_line("the system found no program for an address handed to it (" + std::to_string(started) + ")");
      if (SUCCEEDED(com)) CoUninitialize();
    }).detach();
  } catch (const std::system_error& error) {
    return fail(std::string("could not start the hand-over: ") + error.what());
  }
  return {};
}

std::string Win32Backend::user_data_root() const {
  wchar_t* path = nullptr;
  std::string root;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &path))) root = to_utf8(path);
  CoTaskMemFree(path);
  return root;
}

Result<void> Win32Backend::create_window(WindowId id, const detail::WindowSetup& setup) {
  auto created = create_native_window(*this, id, setup);
  if (!created) return std::unexpected(created.error());
  NativeWindow& window = **created;
  windows_.emplace(id, std::move(*created));
  instance_.mark(window.hwnd);
  if (auto attached = attach_web_view(window, setup); !attached) {
    // The host forgets a window that could not be completed; it goes without a report.
    windows_.erase(id);
    return attached;
  }
  const WindowConfig& config = *setup.config;
  if (config.visible) {
    ShowWindow(window.hwnd, config.focus ? SW_SHOW : SW_SHOWNA);
    window.web_view->set_visible(true);
    if (config.focus) SetForegroundWindow(window.hwnd);
  }
  return {};
}

Result<void> Win32Backend::attach_web_view(NativeWindow& window, const detail::WindowSetup& setup) {
  const WindowConfig& config = *setup.config;
  WebViewSetup view;
  view.window = window.id;
  view.start_url = setup.start_url;
  view.hold_first_load = setup.hold_first_load;
  view.use_https_scheme = config.use_https_scheme;
  view.devtools = setup.devtools;
  view.zoom_keys = config.zoom_hotkeys_enabled;
  view.shell_takes_drops = config.drag_drop_enabled;
  view.user_agent = config.user_agent;
  view.background = config.background_color;
  window.web_view = std::make_shared<WebView>(*host_, window.hwnd, std::move(view));

  const WindowId id = window.id;
  window.web_view->on_popup([this, id](PopupRequest request) { open_popup(id, std::move(request)); });
  window.web_view->on_process_failed([this, id](detail::WebProcessEnd why, unsigned controller) {
    post([this, id, why, controller] { recover_web_view(id, why, controller); });
  });
  window.web_view->on_creation_retry([this, id] { post([this, id] { retry_web_view(id); }); });
  const EnvironmentSettings settings{setup.data_directory, browser_arguments(config)};
  auto requested = environment_.request(settings, [this, id](auto environment) {
    // The window may have gone while the environment was being made.
    const auto found = windows_.find(id);
    if (found == windows_.end()) return;
    if (!environment) return report_web_view_failure(id, environment.error());
    found->second->web_view->create(*environment, [this, id](const Error& error) { report_web_view_failure(id, error); });
  });
  if (!requested) {
    if (requested.error().runtime_missing) show_missing_runtime_dialog();
    return fail(requested.error().message);
  }
  return {};
}

// One environment serves every window, so one failure of it reaches each window waiting for it: the first
// report is the one that counts.
void Win32Backend::report_web_view_failure(WindowId id, const Error& error) {
  if (web_view_failed_) return;
  web_view_failed_ = true;
  host_->on_web_view_failed(id, error);
}

Result<void> Win32Backend::close_window(WindowId id) {
  if (!windows_.contains(id)) return fail("no such window");
  if (!hold_close_for_picture(id)) destroy_window(id);
  return {};
}

void Win32Backend::destroy_window(WindowId id) {
  // Not from inside the runtime's event (the hand-over closes the loading window on main's message): the
  // window and its view go once the event has returned.
  outside_runtime_handlers([this, id] {
    // WM_NCDESTROY reports the window gone and drops its record.
    if (const auto found = windows_.find(id); found != windows_.end()) DestroyWindow(found->second->hwnd);
  });
}

HWND Win32Backend::topmost_visible_window(WindowId except) const {
  for (HWND candidate = GetTopWindow(nullptr); candidate; candidate = GetWindow(candidate, GW_HWNDNEXT)) {
    if (!IsWindowVisible(candidate)) continue;
    for (const auto& [id, window] : windows_) {
      if (id != except && window->hwnd == candidate) return candidate;
    }
  }
  return nullptr;
}

Result<void> Win32Backend::show_window(WindowId id) {
  const auto found = windows_.find(id);
  if (found == windows_.end()) return fail("no such window");
  NativeWindow& window = *found->second;
  // Shown without activation, beneath the program's window on top (the loading window at the hand-over),
  // so that its page can paint before whatever covers it is closed.
  const HWND above = topmost_visible_window(id);
  SetWindowPos(window.hwnd, above ? above : HWND_TOP, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  window.web_view->set_visible(true);
  // A view that navigated while its window was hidden can stay blank after the show until it is resized.
  window.web_view->resize_once();
  await_picture(id);
  return {};
}

void Win32Backend::forget_window(WindowId id) {
  const auto found = windows_.find(id);
  if (found == windows_.end()) return;
  windows_.erase(found);
  std::erase(pictures_awaited_, id);
  host_->on_window_destroyed(id);
}

}  // namespace shell::win32
