#pragma once

#include <windows.h>

#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace shell::win32 {

// An installed WebView2 runtime (the Evergreen runtime, stable channel). The program never configures a
// fixed-version runtime, so only an installed one can serve it.
struct InstalledRuntime {
  enum class Scope { per_machine, per_user };
  std::wstring version;  // as the installer recorded it, e.g. "120.0.2210.91"
  Scope scope = Scope::per_machine;
};

enum class RuntimeError {
  not_installed,
};

// The text a person sees for `error`.
std::string_view describe(RuntimeError error);

// A registry key in which the runtime's installer records the installed version as the value "pv".
struct RuntimeRegistryKey {
  HKEY hive;
  std::wstring_view subkey;
  InstalledRuntime::Scope scope;
};

// The documented places, in the order they are consulted: per machine in the 32-bit registry view
// (WOW6432Node on 64-bit Windows, where the installer writes it), then per user.
std::span<const RuntimeRegistryKey> installed_runtime_keys();

// The runtime recorded in the first of `keys` whose "pv" is a version above 0.0.0.0. A missing key or
// value, a value that is not text, an empty or malformed version and 0.0.0.0 all mean: not installed there.
std::expected<InstalledRuntime, RuntimeError> find_installed_runtime(
    std::span<const RuntimeRegistryKey> keys = installed_runtime_keys());

// True for four dot-separated decimal numbers that are not all zero.
bool is_installed_version(std::wstring_view version);

}  // namespace shell::win32
