/*
 * Writes the events as single JSON lines to a file whose path comes from an environment variable,
 * and gathers the window details that go into them. The file is opened on first use and its handle
 * is shared by the event writer and the side file writer; without a handle both do nothing. Each
 * event gets the process age as its time, the caller's fields, and the views whose parent window
 * is visible as it is written.
 */
#include "event_log.hpp"

#include <cmath>
#include <cstdio>
#include <optional>

#include "ui_thread.hpp"
#include "view.hpp"
#include "wide_text.hpp"

namespace fake {
namespace {

struct LogFile {
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::wstring folder;  // with its trailing separator
};

// Opened once, on the first call, and kept open until the process ends. FILE_APPEND_DATA puts each
// write at the end of the file, OPEN_ALWAYS keeps what is already there, and the share flags let a
// reader open the file meanwhile.
const LogFile& log_file() {
  static const LogFile file = [] {
    LogFile opened;
    const auto path = environment_variable(L"LUMETRA_FAKE_RUNTIME_LOG");
    if (!path || path->empty()) return opened;
    opened.handle = CreateFileW(path->c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Cuts after the last separator: C:\t\log.txt gives C:\t\. For a bare file name find_last_of
    // returns npos, which plus one is 0, so the folder is empty and side files go to the current
    // directory.
    opened.folder = path->substr(0, path->find_last_of(L"\\/") + 1);
    return opened;
  }();
  return file;
}

// A FILETIME counts units of 100 nanoseconds in two 32-bit halves, and 10000 of them make a
// millisecond.
std::uint64_t as_number(FILETIME time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Milliseconds since the process was created: its age when first asked, then the performance counter,
// which, unlike the clock, never jumps.
double process_age_ms() {
  struct Origin {
    double age_ms = 0;
    LARGE_INTEGER counter{};
    LARGE_INTEGER frequency{};
  };
  static const Origin origin = [] {
    Origin start;
    FILETIME created{}, exited{}, kernel{}, user{}, now{};
    // The clock and the counter are read side by side, so the age and the counter value describe
    // the same moment.
    GetSystemTimePreciseAsFileTime(&now);
    QueryPerformanceCounter(&start.counter);
    QueryPerformanceFrequency(&start.frequency);
    // A difference of 2500000 units gives an age of 250 ms. If the call fails, the age stays 0 and
    // times count from the first event instead.
    if (GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
      start.age_ms = static_cast<double>(as_number(now) - as_number(created)) / 10000.0;
    return start;
  }();
  // With a frequency of 10000000, a counter that has moved on by 50000 adds 5 ms to the first age.
  LARGE_INTEGER counter{};
  QueryPerformanceCounter(&counter);
  return origin.age_ms + static_cast<double>(counter.QuadPart - origin.counter.QuadPart) * 1000.0 /
                             static_cast<double>(origin.frequency.QuadPart);
}

Json rectangle(const RECT& r) { return Json::array({r.left, r.top, r.right, r.bottom}); }

void append_line(const std::string& line) {
  const LogFile& file = log_file();
  if (file.handle == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  // The line goes out in one call and through no buffer of the process, so lines already written
  // survive a sudden end of the program.
  WriteFile(file.handle, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

}  // namespace

void log_event(std::string_view name, Json fields) {
  // Tested first, so that without a log no window is queried and no JSON is built.
  if (log_file().handle == INVALID_HANDLE_VALUE) return;
  Json event;
  // Rounds to tenths: 123.456 becomes 1234.56, then 1235, then 123.5.
  event["ms"] = std::round(process_age_ms() * 10.0) / 10.0;
  event["event"] = name;
  // Fields are set by key after "ms" and "event", so a field with either name would replace that
  // value.
  for (auto& [key, value] : fields.items()) event[key] = std::move(value);
  Json visible = Json::array();
  for (const View* view : all_views())
    if (view->parent && IsWindowVisible(view->parent)) visible.push_back(view->index);
  event["visible_parents"] = std::move(visible);
  // The program must use the runtime from its UI thread only.
  if (!on_ui_thread()) event["off_ui_thread"] = true;
  // An indent of -1 keeps the event on one line, and line breaks inside strings are escaped. With
  // replace, invalid UTF-8 becomes a replacement character instead of an exception.
  append_line(event.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n");
}

// "exists" appears only for a null or destroyed window, as false and with the handle alone beside
// it. A live window has the other fields instead.
Json window_state(HWND window) {
  char handle[32];
  std::snprintf(handle, sizeof handle, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)));
  Json state{{"hwnd", handle}};
  if (!window || !IsWindow(window)) {
    state["exists"] = false;
    return state;
  }
  // Holds 255 characters and the terminator; a longer title is cut.
  wchar_t title[256] = L"";
  GetWindowTextW(window, title, 256);
  RECT client{}, outer{};
  GetClientRect(window, &client);
  GetWindowRect(window, &outer);
  state["title"] = to_utf8(title);
  state["visible"] = IsWindowVisible(window) != FALSE;
  // Reads 0x0 for a window without an owner.
  char owner[32];
  std::snprintf(owner, sizeof owner, "0x%llx",
                static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(GetWindow(window, GW_OWNER))));
  state["owner"] = owner;
  state["client"] = Json::array({client.right - client.left, client.bottom - client.top});
  state["window"] = rectangle(outer);
  MONITORINFO monitor{};
  // GetMonitorInfoW fails unless the size is set, and "work_area" would then be left out.
  monitor.cbSize = sizeof monitor;
  if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor))
    state["work_area"] = rectangle(monitor.rcWork);
  return state;
}

std::string hresult_text(HRESULT result) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
  return text;
}

// A file of the same name is replaced. The result is also empty when the file cannot be created.
std::string write_side_file(std::string_view name, std::span<const std::byte> bytes) {
  const LogFile& file = log_file();
  if (file.handle == INVALID_HANDLE_VALUE) return {};
  const std::wstring path = file.folder + to_wide(name);
  const HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return {};
  DWORD written = 0;
  WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(out);
  return std::string(name);
}

}  // namespace fake
