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
};

// EdgeUpdate's ClientState keys of the stable runtime, per machine then per user, both read in the 32-bit
// registry view where the updater writes.
std::span<const RuntimeRecordKey> runtime_record_keys();

// One candidate per key that holds the value as text, in the order of `keys`.
std::vector<RuntimeCandidate> read_runtime_candidates(std::span<const RuntimeRecordKey> keys = runtime_record_keys());

struct RuntimeEntry {
  HMODULE library = nullptr;  // stays loaded for the life of the process once an environment was asked for
  CreateEnvironmentEntry create_environment = nullptr;
};

// Loads the library and finds its entry point; a library without it is unloaded again.
std::expected<RuntimeEntry, LoaderError> load_runtime_entry(const std::wstring& library_path);

}  // namespace shell::win32::webview2
