/*
 * Finds the installed WebView2 Runtime by reading the version text its installer leaves in the
 * registry. The search walks a list of keys in order, reads each one's value as a string, checks
 * its shape and stops at the first that passes. No state is kept between calls, and an opened key
 * is closed again before its text is judged.
 */
#include "win32/runtime_lookup.hpp"

#include <array>
#include <optional>

namespace shell::win32 {
namespace {

// The client id under which EdgeUpdate records the WebView2 Runtime's stable channel.
constexpr std::wstring_view stable_runtime_key =
    L"Software\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

const std::array<RuntimeRegistryKey, 2> documented_keys{{
    {HKEY_LOCAL_MACHINE, stable_runtime_key, InstalledRuntime::Scope::per_machine},
    {HKEY_CURRENT_USER, stable_runtime_key, InstalledRuntime::Scope::per_user},
}};

std::optional<std::wstring> read_text_value(const RuntimeRegistryKey& where, const wchar_t* name) {
  const std::wstring subkey(where.subkey);
  HKEY key = nullptr;
  if (RegOpenKeyExW(where.hive, subkey.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS)
    return std::nullopt;
  std::optional<std::wstring> text;
  DWORD bytes = 0;
  // The first call has no buffer and only yields the size in bytes; the second fills the string.
  // RRF_RT_REG_SZ makes a value of another type fail, which leaves text empty.
  if (RegGetValueW(key, nullptr, name, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) == ERROR_SUCCESS) {
    std::wstring value(bytes / sizeof(wchar_t), L'\0');
    if (RegGetValueW(key, nullptr, name, RRF_RT_REG_SZ, nullptr, value.data(), &bytes) == ERROR_SUCCESS) {
      // The size includes the terminating null that RegGetValueW guarantees.
      value.resize(bytes / sizeof(wchar_t));
      while (!value.empty() && value.back() == L'\0') value.pop_back();
      text = std::move(value);
    }
  }
  RegCloseKey(key);
  return text;
}

}  // namespace

std::string_view describe(RuntimeError error) {
  switch (error) {
    case RuntimeError::not_installed:
      return "Could not find the WebView2 Runtime.";
  }
  return "Could not use the WebView2 Runtime.";
}

std::span<const RuntimeRegistryKey> installed_runtime_keys() { return documented_keys; }

// Counts dots and requires a digit in each part. "120.0.2210.91" ends with parts at 4 and passes;
// "1..2.3" fails at its second dot, "1.2.3." after the loop, because its last part is empty. The
// size of the numbers is not checked.
bool is_installed_version(std::wstring_view version) {
  int parts = 1;
  bool digit_in_part = false;
  bool nonzero = false;
  for (const wchar_t c : version) {
    if (c == L'.') {
      if (!digit_in_part || ++parts > 4) return false;
      digit_in_part = false;
    } else if (c >= L'0' && c <= L'9') {
      digit_in_part = true;
      nonzero = nonzero || c != L'0';
    } else {
      return false;
    }
  }
  return parts == 4 && digit_in_part && nonzero;
}

std::expected<InstalledRuntime, RuntimeError> find_installed_runtime(std::span<const RuntimeRegistryKey> keys) {
  for (const auto& where : keys) {
    if (auto version = read_text_value(where, L"pv"); version && is_installed_version(*version))
      return InstalledRuntime{std::move(*version), where.scope};
  }
  return std::unexpected(RuntimeError::not_installed);
}

}  // namespace shell::win32
