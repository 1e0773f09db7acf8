#include "win32/webview2/runtime_library.hpp"

#include <array>
#include <optional>

namespace shell::win32::webview2 {
namespace {

// ClientState, not Clients: the key whose "EBWebView" names the version folder.
constexpr std::wstring_view stable_runtime_state =
    L"Software\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

const std::array<RuntimeRecordKey, 2> record_keys{{
    {HKEY_LOCAL_MACHINE, stable_runtime_state, RuntimeScope::per_machine},
    {HKEY_CURRENT_USER, stable_runtime_state, RuntimeScope::per_user},
}};

std::optional<std::wstring> read_text(const RuntimeRecordKey& where, const wchar_t* name) {
  const std::wstring subkey(where.subkey);
  constexpr DWORD flags = RRF_RT_REG_SZ | RRF_SUBKEY_WOW6432KEY;
  DWORD bytes = 0;
  if (RegGetValueW(where.hive, subkey.c_str(), name, flags, nullptr, nullptr, &bytes) != ERROR_SUCCESS)
    return std::nullopt;
  std::wstring value(bytes / sizeof(wchar_t), L'\0');
  if (RegGetValueW(where.hive, subkey.c_str(), name, flags, nullptr, value.data(), &bytes) != ERROR_SUCCESS)
    return std::nullopt;
  // The size counts the terminating null that RegGetValueW guarantees.
  value.resize(bytes / sizeof(wchar_t));
  while (!value.empty() && value.back() == L'\0') value.pop_back();
  return value;
}

}  // namespace

std::span<const RuntimeRecordKey> runtime_record_keys() { return record_keys; }

std::vector<RuntimeCandidate> read_runtime_candidates(std::span<const RuntimeRecordKey> keys) {
  std::vector<RuntimeCandidate> candidates;
  for (const auto& where : keys) {
    if (auto folder = read_text(where, L"EBWebView"))
      candidates.push_back({where.scope, RuntimeChannel::stable, std::move(*folder)});
  }
  return candidates;
}

std::expected<RuntimeEntry, LoaderError> load_runtime_entry(const std::wstring& library_path) {
  // The runtime's own folder first for the DLLs it depends on, not the program's.
  HMODULE library = LoadLibraryExW(library_path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!library) return std::unexpected(LoaderError::library_not_loaded);
  const FARPROC entry = GetProcAddress(library, create_environment_export);
  if (!entry) {
    FreeLibrary(library);
    return std::unexpected(LoaderError::entry_point_missing);
  }
  // GetProcAddress knows no signature; going through the generic function type is the sanctioned cast.
  const auto generic = reinterpret_cast<void (*)()>(entry);
  return RuntimeEntry{library, reinterpret_cast<CreateEnvironmentEntry>(generic)};
}

}  // namespace shell::win32::webview2
