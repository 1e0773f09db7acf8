#include "win32/single_instance.hpp"

#include <sddl.h>

#include <chrono>
#include <thread>

#include "core/policy/outside_address.hpp"
#include "shell/log.hpp"
#include "win32/system_error.hpp"
#include "win32/wide_text.hpp"

namespace shell::win32 {
namespace {

// How long a later start keeps looking for the first one's windows (it may still be making them), and how
// long it waits for one to answer.
constexpr auto reach_limit = std::chrono::seconds(5);
constexpr auto retry_interval = std::chrono::milliseconds(100);
constexpr UINT answer_limit_ms = 2000;

// The user's SID as text, so that another user in the same session has a mutex of their own.
std::wstring user_sid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  std::wstring text;
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::string buffer(size, '\0');
  wchar_t* sid = nullptr;
  if (size && GetTokenInformation(token, TokenUser, buffer.data(), size, &size) &&
      ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid)) {
    text = sid;
    LocalFree(sid);
  }
  CloseHandle(token);
  return text;
}

struct Search {
  const std::wstring* mark;
  HWND found = nullptr;
};

BOOL CALLBACK find_marked(HWND window, LPARAM data) noexcept {
  auto& search = *reinterpret_cast<Search*>(data);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == GetCurrentProcessId() || !GetPropW(window, search.mark->c_str())) return TRUE;
  search.found = window;
  return FALSE;
}

// Asks the first start's window to come to the front, or hands it the address; whether it was heard.
enum class Asked { heard, unheard, timed_out };

Asked ask_first_start(HWND window, UINT activation, const std::string& outside_address) {
  DWORD_PTR answer = 0;
  LRESULT sent = 0;
  if (outside_address.empty()) {
    sent = SendMessageTimeoutW(window, activation, 0, 0, SMTO_ABORTIFHUNG, answer_limit_ms, &answer);
  } else {
    // The system copies the bytes into the receiving process for the length of the call.
    COPYDATASTRUCT data{SingleInstance::address_tag, static_cast<DWORD>(outside_address.size()),
                        const_cast<char*>(outside_address.data())};
    sent = SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
                               answer_limit_ms, &answer);
  }
  if (sent) return static_cast<LRESULT>(answer) == SingleInstance::heard ? Asked::heard : Asked::unheard;
  return GetLastError() == ERROR_TIMEOUT ? Asked::timed_out : Asked::unheard;
}

}  // namespace

SingleInstance::~SingleInstance() {
  if (mutex_) CloseHandle(mutex_);
}

detail::InstanceClaim SingleInstance::claim(const std::string& identifier, const std::string& outside_address) {
  if (outside_address.size() > outside_address_limit) {
    log_line("not handing over an address longer than " + std::to_string(outside_address_limit) + " bytes");
    return claim(identifier, std::string{});
  }
  const std::wstring name = to_wide(identifier);
  const std::wstring sid = user_sid();
  if (name.empty() || name.find(L'\\') != std::wstring::npos || sid.empty()) {
    log_line("not guarding against a second start: no name for its mutex");
    return detail::InstanceClaim::unguarded;
  }
  activation_ = RegisterWindowMessageW((name + L".activate").c_str());
  mark_ = name + L".window";
  mutex_ = CreateMutexW(nullptr, FALSE, (L"Local\\" + name + L"." + sid).c_str());
  const DWORD error = GetLastError();
  if (mutex_ && error != ERROR_ALREADY_EXISTS) return detail::InstanceClaim::first;
  if (!mutex_ && error != ERROR_ACCESS_DENIED) {
    log_line("not guarding against a second start: " + last_error_text());
    return detail::InstanceClaim::unguarded;
  }

  const auto deadline = std::chrono::steady_clock::now() + reach_limit;
  while (true) {
    Search search{&mark_};
    EnumWindows(find_marked, reinterpret_cast<LPARAM>(&search));
    if (search.found && activation_) {
      // The first start may take the foreground only if this one, which the person just started, lets it.
      DWORD process = 0;
      GetWindowThreadProcessId(search.found, &process);
      AllowSetForegroundWindow(process);
      const Asked asked = ask_first_start(search.found, activation_, outside_address);
      if (asked == Asked::heard) return detail::InstanceClaim::raised_running;
      // A message whose wait ran out is still delivered once the first start gets to it: sent again, the same
      // address would open twice.
      if (asked == Asked::timed_out && !outside_address.empty()) {
        log_line("the running program did not answer in time; the address may still reach it");
        return detail::InstanceClaim::running_silent;
      }
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      log_line("the program is running already but did not answer; this start ends");
      return detail::InstanceClaim::running_silent;
    }
    std::this_thread::sleep_for(retry_interval);
  }
}

std::optional<std::string> SingleInstance::handed_address(const COPYDATASTRUCT& data) {
  if (data.dwData != address_tag) {
    log_line("ignored data from another program: not an address");
    return std::nullopt;
  }
  if (data.cbData == 0 || data.cbData > outside_address_limit || !data.lpData) {
    log_line("refused a handed-over address of " + std::to_string(data.cbData) + " bytes: none, or more than " +
             std::to_string(outside_address_limit));
    return std::nullopt;
  }
  return std::string(static_cast<const char*>(data.lpData), data.cbData);
}

void SingleInstance::mark(HWND window) const {
  if (!mark_.empty()) SetPropW(window, mark_.c_str(), reinterpret_cast<HANDLE>(1));
}

void SingleInstance::unmark(HWND window) const {
  if (!mark_.empty()) RemovePropW(window, mark_.c_str());
}

}  // namespace shell::win32
