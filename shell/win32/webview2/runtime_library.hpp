#pragma once

// The Win32 side of loading the runtime without Microsoft's loader: reading where EdgeUpdate recorded the
// installed versions, and loading EmbeddedBrowserWebView.dll for its entry point. The choice between the
// records is made in runtime_loader.hpp.

#include <windows.h>

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "win32/runtime_loader.hpp"
#include "win32/webview2/entry_point.hpp"

namespace shell::win32::webview2 {

// A registry key whose value "EBWebView" holds the folder of an installed version.
struct RuntimeRecordKey {
  HKEY hive;
  std::wstring_view subkey;
  RuntimeScope scope;
  RuntimeChannel channel = RuntimeChannel::stable;
};

// EdgeUpdate's ClientState keys of each channel (stable, beta, dev, canary), per machine then per user,
// all read in the 32-bit registry view where the updater writes.
std::span<const RuntimeRecordKey> runtime_record_keys();

// Where the administrator's policy values live: a key per setting under it, in HKLM then HKCU.
inline constexpr std::wstring_view runtime_policy_root = L"Software\\Policies\\Microsoft\\Edge\\WebView2";

// The policy values that apply to this program: under each setting's key, the value named by the
// program's AppUserModelID, else by its EXE file name, else "*"; HKLM's before HKCU's. `policy_root` is
// the key read under each hive (a test points it elsewhere).
RuntimeOverrideTexts read_runtime_policy(std::wstring_view policy_root = runtime_policy_root);

// The same settings from the process's environment variables.
RuntimeOverrideTexts read_runtime_environment();

// The overrides in force for this process.
RuntimeOverrides runtime_overrides();

bool file_exists(const std::wstring& path);

// One candidate per key that holds the value as text, in the order of `keys`.
std::vector<RuntimeCandidate> read_runtime_candidates(std::span<const RuntimeRecordKey> keys = runtime_record_keys());

struct RuntimeEntry {
  HMODULE library = nullptr;  // stays loaded for the life of the process once an environment was asked for
  CreateEnvironmentEntry create_environment = nullptr;
};

// Loads the library and finds its entry point; a library without it is unloaded again.
std::expected<RuntimeEntry, LoaderError> load_runtime_entry(const std::wstring& library_path);

}  // namespace shell::win32::webview2
