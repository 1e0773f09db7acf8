#pragma once

// Choosing the WebView2 runtime to load without Microsoft's loader DLL: which installation, and where its
// EmbeddedBrowserWebView.dll lies. Only plain text goes in and out, so that the choice is the same on every
// platform the code is built for; reading the registry and loading the library live in
// webview2/runtime_library.hpp.

#include <array>
#include <compare>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace shell::win32 {

// Four dot-separated decimal numbers, compared field by field.
struct RuntimeVersion {
  std::array<std::uint32_t, 4> fields{};
  friend auto operator<=>(const RuntimeVersion&, const RuntimeVersion&) = default;
};

// Nothing for anything but exactly four fields of decimal digits, each within 32 bits.
std::optional<RuntimeVersion> parse_runtime_version(std::wstring_view text);

std::wstring format_runtime_version(const RuntimeVersion& version);

// The oldest runtime accepted: the first release of the runtime (86.0.616.0), below which the
// controller interface is missing. Microsoft states no such floor.
inline constexpr RuntimeVersion oldest_runtime_version{{86, 0, 616, 0}};

enum class RuntimeScope { per_machine, per_user };

enum class RuntimeChannel { stable, beta, dev, canary };

// What one EdgeUpdate record says: the folder of an installed version, as its installer wrote it, e.g.
// "C:\Program Files (x86)\Microsoft\EdgeWebView\Application\120.0.2210.91". Empty when nothing is recorded.
struct RuntimeCandidate {
  RuntimeScope scope = RuntimeScope::per_machine;
  RuntimeChannel channel = RuntimeChannel::stable;
  std::wstring version_folder;
};

// The process architecture whose DLL is loaded: a process can only load its own kind.
enum class RuntimeArchitecture { x64, x86, arm64 };

struct SelectedRuntime {
  RuntimeScope scope = RuntimeScope::per_machine;
  RuntimeVersion version;
  std::wstring version_folder;  // without a trailing separator
  std::wstring library_path;    // the EmbeddedBrowserWebView.dll to load
};

enum class LoaderError {
  runtime_not_found,    // no usable record
  runtime_too_old,      // only records of versions below the oldest accepted
  library_not_loaded,   // the DLL is missing or would not load
  entry_point_missing,  // the DLL lacks the export that creates an environment
};

// The text a person sees for `error`.
std::string_view describe(LoaderError error);

// The DLL inside an installed version's folder.
std::wstring embedded_browser_library_path(std::wstring_view version_folder,
                                           RuntimeArchitecture architecture = RuntimeArchitecture::x64);

// The stable runtime to load: per-machine records before per-user ones, each in the order given; the first
// whose folder ends in a version no older than `oldest` wins. Records of other channels, empty folders and
// folders not ending in a version (or in 0.0.0.0) are passed over.
std::expected<SelectedRuntime, LoaderError> select_runtime(std::span<const RuntimeCandidate> candidates,
                                                           RuntimeArchitecture architecture = RuntimeArchitecture::x64,
                                                           RuntimeVersion oldest = oldest_runtime_version);

}  // namespace shell::win32
