/*
 * Turns Windows error codes and COM results into readable text with the number behind it. Both
 * public forms share one system lookup, which falls back to the word "error" when the system knows
 * no message.
 */
#include "win32/system_error.hpp"

#include <windows.h>

#include <cstdio>

#include "shell/log.hpp"
#include "win32/wide_text.hpp"

namespace shell::win32 {

namespace {

std::string system_message(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
      reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = length ? std::wstring(buffer, length) : std::wstring();
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
  return text.empty() ? "error" : to_utf8(text);
}

}  // namespace

std::string last_error_text() {
  // Read before anything else, because the calls that build the text may overwrite the thread's
  // last error.
  const DWORD code = GetLastError();
  return system_message(code) + " (" + std::to_string(code) + ")";
}

std::string hresult_text(long result) {
  char number[16];
  std::snprintf(number, sizeof(number), "0x%08lX", static_cast<unsigned long>(result));
  return system_message(static_cast<DWORD>(result)) + " (" + number + ")";
}

void report(const char* what, long result) {
  // Failed results are negative; S_OK and S_FALSE (1) log nothing.
  if (result < 0) log_line(std::string(what) + ": " + hresult_text(result));
}

}  // namespace shell::win32
