#pragma once

// Choosing the WebView2 runtime to load without Microsoft's loader DLL: which installation, and where its
// EmbeddedBrowserWebView.dll lies. Only plain text goes in and out, so that the choice is the same on every
// platform the code is built for; reading the registry and loading the library live in
// webview2/runtime_library.hpp.

#include <array>
#include <compare>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// In the runtime's own numbering (0 stable … 3 canary), which the overrides use.
enum class RuntimeChannel { stable, beta, dev, canary };

inline constexpr std::array<RuntimeChannel, 4> all_runtime_channels{RuntimeChannel::stable, RuntimeChannel::beta,
                                                                    RuntimeChannel::dev, RuntimeChannel::canary};

// What one EdgeUpdate record says: the folder of an installed version, as its installer wrote it, e.g.
// "C:\Program Files (x86)\Microsoft\EdgeWebView\Application\120.0.2210.91". Empty when nothing is recorded.
struct RuntimeCandidate {
  RuntimeScope scope = RuntimeScope::per_machine;
  RuntimeChannel channel = RuntimeChannel::stable;
  std::wstring version_folder;
};

// The process architecture whose DLL is loaded: a process can only load its own kind.
enum class RuntimeArchitecture { x64, x86, arm64 };

// What an administrator or the person's environment chose, as the official loader reads it: the environment
// variables first, then the policy values (machine, then user). Each field's text is as found; nothing for
// a setting nobody set.
struct RuntimeOverrideTexts {
  std::optional<std::wstring> browser_executable_folder{};
  std::optional<std::wstring> release_channels{};      // "0,1,2,3"
  std::optional<std::wstring> channel_search_kind{};   // "1": least stable first
  std::optional<std::wstring> release_channel_preference{};  // the older name of the search kind
};

// The overrides in force, understood.
struct RuntimeOverrides {
  // An absolute folder holding a runtime of fixed version; when set, no record is consulted.
  std::wstring browser_executable_folder;
  // A folder was named but cannot be used (relative to a drive or a root, a device path, or the Edge
  // browser's own): the runtime is then not looked for elsewhere, since the administrator pinned it.
  std::wstring refused_folder;
  std::array<bool, 4> allowed_channels{true, true, true, true};
  bool least_stable_first = false;
};

// The environment's text wins over the policy's, setting by setting. A channel list that names no
// channel is ignored. A relative folder ("runtime\120.0") is taken from `program_folder`, the folder of the
// program's EXE, as the official loader takes it; one relative to a drive or a root ("D:runtime", "\runtime")
// is refused, as is one that is no folder name at all.
RuntimeOverrides resolve_runtime_overrides(const RuntimeOverrideTexts& environment, const RuntimeOverrideTexts& policy,
                                           std::wstring_view program_folder);

// Only "X:\..." and "\\server\share\..." folders.
bool is_absolute_folder(std::wstring_view folder);

// The channels to look at, in order.
std::vector<RuntimeChannel> channel_search_order(const RuntimeOverrides& overrides);

struct SelectedRuntime {
  RuntimeScope scope = RuntimeScope::per_machine;
  bool fixed_version = false;  // from an override folder, not from a record
  RuntimeVersion version;      // zero for a fixed-version folder whose name is not a version
  std::wstring version_folder;  // without a trailing separator
  std::wstring library_path;    // the EmbeddedBrowserWebView.dll to load
};

enum class LoaderError {
  runtime_not_found,    // no usable record
  runtime_too_old,      // only records of versions below the oldest accepted
  library_not_loaded,   // the DLL is missing or would not load
  entry_point_missing,  // the DLL lacks the export that creates an environment
  pinned_runtime_unusable,  // an override names a folder that holds no runtime or is not absolute
};

// The text a person sees for `error`.
std::string_view describe(LoaderError error);

// The DLL inside an installed version's folder.
std::wstring embedded_browser_library_path(std::wstring_view version_folder,
                                           RuntimeArchitecture architecture = RuntimeArchitecture::x64);

// Whether a file exists; the records are only text, and one may point at a version since removed.
using FileExists = std::function<bool(const std::wstring& path)>;

// The runtime to load. An override folder wins outright. Otherwise channel by channel in the search order
// (stable, beta, dev, canary, or the reverse), per-machine records before per-user ones, each in the order
// given; the first whose folder ends in a version no older than `oldest` and whose DLL exists wins. Records
// of channels left out, empty folders and folders not ending in a version (or in 0.0.0.0) are passed over.
std::expected<SelectedRuntime, LoaderError> select_runtime(std::span<const RuntimeCandidate> candidates,
                                                           const RuntimeOverrides& overrides,
                                                           const FileExists& exists,
                                                           RuntimeArchitecture architecture = RuntimeArchitecture::x64,
                                                           RuntimeVersion oldest = oldest_runtime_version);

// The same with no overrides and every recorded DLL taken to exist.
std::expected<SelectedRuntime, LoaderError> select_runtime(std::span<const RuntimeCandidate> candidates,
                                                           RuntimeArchitecture architecture = RuntimeArchitecture::x64,
                                                           RuntimeVersion oldest = oldest_runtime_version);

}  // namespace shell::win32
