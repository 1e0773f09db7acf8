/*
 * Reads the registry records of installed WebView2 runtimes, collects the overrides set by policy
 * and by environment variables, and loads a runtime's library to find the export that starts
 * environment creation. The readers hand back text as they find it and treat a value they cannot
 * read as absent. The texts from the environment and from policy meet only in runtime_overrides,
 * which passes both on with the program's folder for relative paths. Loading is a separate step
 * that takes a finished library path and chooses nothing itself.
 */
#include "win32/webview2/runtime_library.hpp"

#include <shobjidl.h>

#include <array>
#include <optional>

namespace shell::win32::webview2 {
namespace {

// ClientState, not Clients: the keys whose "EBWebView" names the version folder.
#define LUMETRA_CLIENT_STATE L"Software\\Microsoft\\EdgeUpdate\\ClientState\\"
// The prefix is a macro because only adjacent literals are joined at compile time; a string_view
// constant could not be put before the GUID this way.
constexpr std::wstring_view stable_state = LUMETRA_CLIENT_STATE L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
constexpr std::wstring_view beta_state = LUMETRA_CLIENT_STATE L"{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}";
constexpr std::wstring_view dev_state = LUMETRA_CLIENT_STATE L"{0D50BFEC-CD6A-4F9A-964C-C7416E3ACB10}";
constexpr std::wstring_view canary_state = LUMETRA_CLIENT_STATE L"{65C35B14-6C1D-4122-AC46-7148CC9D6497}";
#undef LUMETRA_CLIENT_STATE

// The order carries through to the candidates: stable, beta, dev, canary, and within each channel
// the machine's record before the user's.
const std::array<RuntimeRecordKey, 8> record_keys{{
    {HKEY_LOCAL_MACHINE, stable_state, RuntimeScope::per_machine, RuntimeChannel::stable},
    {HKEY_CURRENT_USER, stable_state, RuntimeScope::per_user, RuntimeChannel::stable},
    {HKEY_LOCAL_MACHINE, beta_state, RuntimeScope::per_machine, RuntimeChannel::beta},
    {HKEY_CURRENT_USER, beta_state, RuntimeScope::per_user, RuntimeChannel::beta},
    {HKEY_LOCAL_MACHINE, dev_state, RuntimeScope::per_machine, RuntimeChannel::dev},
    {HKEY_CURRENT_USER, dev_state, RuntimeScope::per_user, RuntimeChannel::dev},
    {HKEY_LOCAL_MACHINE, canary_state, RuntimeScope::per_machine, RuntimeChannel::canary},
    {HKEY_CURRENT_USER, canary_state, RuntimeScope::per_user, RuntimeChannel::canary},
}};

// With `text`, a value stored as a number fails the type filter and so counts as absent.
enum class Accept { text, text_or_number };

// `view_flags` choose the registry view; a number, where accepted, is read as its decimal text (a policy
// value may be either).
std::optional<std::wstring> read_text(HKEY hive, const std::wstring& subkey, const wchar_t* name, DWORD view_flags,
                                      Accept accept) {
  DWORD type = 0;
  DWORD bytes = 0;
  const DWORD flags = RRF_RT_REG_SZ | (accept == Accept::text_or_number ? RRF_RT_REG_DWORD : 0) | view_flags;
  // Without a buffer the call only reports type and size, which decide how the value is read
  // below.
  if (RegGetValueW(hive, subkey.c_str(), name, flags, &type, nullptr, &bytes) != ERROR_SUCCESS) return std::nullopt;
  if (type == REG_DWORD) {
    DWORD number = 0;
    bytes = sizeof(number);
    if (RegGetValueW(hive, subkey.c_str(), name, flags, nullptr, &number, &bytes) != ERROR_SUCCESS) return std::nullopt;
    const std::string digits = std::to_string(number);
    // Decimal digits are ASCII, so widening them one by one is exact: a DWORD of 12 becomes L"12".
    return std::wstring(digits.begin(), digits.end());
  }
  std::wstring value(bytes / sizeof(wchar_t), L'\0');
  // A value that has grown since the size was asked no longer fits, and is then reported as absent
  // rather than cut short. "abc" takes 8 bytes, so the buffer has 4 characters and the trimming
  // below leaves 3.
  if (RegGetValueW(hive, subkey.c_str(), name, flags, nullptr, value.data(), &bytes) != ERROR_SUCCESS)
    return std::nullopt;
  // The size counts the terminating null that RegGetValueW guarantees.
  value.resize(bytes / sizeof(wchar_t));
  while (!value.empty() && value.back() == L'\0') value.pop_back();
  // A value that exists but is empty comes back as an empty string, not as nullopt.
  return value;
}

// The names a policy value may have for this program, most specific first.
std::vector<std::wstring> policy_value_names() {
  std::vector<std::wstring> names;
  PWSTR model_id = nullptr;
  // The call fails when the process has set no explicit ID; the list then starts with the EXE's
  // name.
  if (SUCCEEDED(GetCurrentProcessExplicitAppUserModelID(&model_id)) && model_id) {
    if (*model_id) names.emplace_back(model_id);
    CoTaskMemFree(model_id);
  }
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) break;
    // A result equal to the buffer's size means the path was cut. A path of 300 characters fills
    // the first 260, the buffer doubles to 520, and the next call returns 300.
    if (length < path.size()) {
      path.resize(length);
      names.push_back(path.substr(path.find_last_of(L"\\/") + 1));
      break;
    }
    path.resize(path.size() * 2);
  }
  // The wildcard comes last so that a value naming this program wins, and it keeps the list from
  // ever being empty.
  names.emplace_back(L"*");
  return names;
}

// The hive is the outer loop, so a machine-wide "*" beats a user's value that names this very
// program. The first value found ends the search, even an empty one.
std::optional<std::wstring> read_policy(std::wstring_view root, const wchar_t* setting,
                                        const std::vector<std::wstring>& names) {
  // Each setting is a subkey of its own; the value names inside it say which program the setting
  // is for.
  const std::wstring subkey = std::wstring(root) + L"\\" + setting;
  for (const HKEY hive : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    for (const auto& name : names) {
      if (auto value = read_text(hive, subkey, name.c_str(), 0, Accept::text_or_number)) return value;
    }
  }
  return std::nullopt;
}

// A variable set to nothing counts as absent here, unlike an empty registry value: the size call
// returns 1 for the null alone, and the second call returns 0.
std::optional<std::wstring> read_variable(const wchar_t* name) {
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
  // The first call counts the terminating null and a successful second one does not: 4, then 3 for
  // "abc". A length that reaches the size means the variable grew in between.
  if (length == 0 || length >= size) return std::nullopt;
  value.resize(length);
  return value;
}

}  // namespace

std::span<const RuntimeRecordKey> runtime_record_keys() { return record_keys; }

// Keys without a readable value are skipped, so the result keeps the order of `keys` but may be
// shorter or empty. The lookup names the 32-bit registry view, whatever the program's own bitness.
std::vector<RuntimeCandidate> read_runtime_candidates(std::span<const RuntimeRecordKey> keys) {
  std::vector<RuntimeCandidate> candidates;
  for (const auto& where : keys) {
    if (auto folder = read_text(where.hive, std::wstring(where.subkey), L"EBWebView", RRF_SUBKEY_WOW6432KEY, Accept::text))
      candidates.push_back({where.scope, where.channel, std::move(*folder)});
  }
  return candidates;
}

// The four texts are placed by position, so their order must match the fields of
// RuntimeOverrideTexts and the order in read_runtime_environment.
RuntimeOverrideTexts read_runtime_policy(std::wstring_view policy_root) {
  const auto names = policy_value_names();
  return {read_policy(policy_root, L"BrowserExecutableFolder", names), read_policy(policy_root, L"ReleaseChannels", names),
          read_policy(policy_root, L"ChannelSearchKind", names), read_policy(policy_root, L"ReleaseChannelPreference", names)};
}

RuntimeOverrideTexts read_runtime_environment() {
  return {read_variable(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER"), read_variable(L"WEBVIEW2_RELEASE_CHANNELS"),
          read_variable(L"WEBVIEW2_CHANNEL_SEARCH_KIND"), read_variable(L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE")};
}

// The folder of the program's EXE, which a relative runtime folder is taken from; empty if it cannot be read.
std::wstring program_folder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const auto last = path.find_last_of(L"\\/");
  // The separator is dropped: C:\App\tool.exe gives C:\App.
  return last == std::wstring::npos ? std::wstring{} : path.substr(0, last);
}

RuntimeOverrides runtime_overrides() {
  return resolve_runtime_overrides(read_runtime_environment(), read_runtime_policy(), program_folder());
}

// A folder of that name does not count, nor does a path whose attributes cannot be read.
bool file_exists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::expected<RuntimeEntry, LoaderError> load_runtime_entry(const std::wstring& library_path) {
  // Only a full path: a bare or relative name would be searched for along the DLL search path. The runtime's
  // own folder first for the DLLs it depends on, not the program's.
  if (!is_absolute_folder(library_path)) return std::unexpected(LoaderError::library_not_loaded);
  HMODULE library = LoadLibraryExW(library_path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!library) return std::unexpected(LoaderError::library_not_loaded);
  const FARPROC entry = GetProcAddress(library, create_environment_export);
  if (!entry) {
    // A library without the export is of no use, so the reference just taken is given back before
    // the error is reported.
    FreeLibrary(library);
    return std::unexpected(LoaderError::entry_point_missing);
  }
  // GetProcAddress knows no signature; going through the generic function type is the sanctioned cast.
  const auto generic = reinterpret_cast<void (*)()>(entry);
  // The library stays loaded on success, because the entry address is valid only as long as the
  // module is; the handle travels with it.
  return RuntimeEntry{library, reinterpret_cast<CreateEnvironmentEntry>(generic)};
}

}  // namespace shell::win32::webview2
