/*
 * Chooses which installed runtime to use and works out the path of its library. select_runtime
 * filters the candidates it is given, reads each version from the last part of the folder name and
 * returns the first that qualifies, or the reason none did. All of it is work on strings and
 * values: no folder is opened and no library loaded here.
 */
#include "win32/runtime_loader.hpp"

namespace shell::win32 {
namespace {

constexpr bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Without this, a folder ending in a separator would have an empty last component and no version
// to parse.
std::wstring_view without_trailing_separators(std::wstring_view folder) {
  while (!folder.empty() && is_separator(folder.back())) folder.remove_suffix(1);
  return folder;
}

std::wstring_view last_component(std::wstring_view folder) {
  const auto at = folder.find_last_of(L"\\/");
  return at == std::wstring_view::npos ? folder : folder.substr(at + 1);
}

std::wstring_view architecture_folder(RuntimeArchitecture architecture) {
  switch (architecture) {
    case RuntimeArchitecture::x64:
      return L"x64";
    case RuntimeArchitecture::x86:
      return L"x86";
    case RuntimeArchitecture::arm64:
      return L"arm64";
  }
  // Any value without a case above is treated as x64.
  return L"x64";
}

}  // namespace

std::optional<RuntimeVersion> parse_runtime_version(std::wstring_view text) {
  RuntimeVersion version;
  std::size_t field = 0;
  bool digit_seen = false;
  std::uint64_t value = 0;
  for (const wchar_t c : text) {
    if (c == L'.') {
      // Refuses an empty field, and a fourth dot before it could move the index past the last
      // field.
      if (!digit_seen || field == 3) return std::nullopt;
      version.fields[field++] = static_cast<std::uint32_t>(value);
      value = 0;
      digit_seen = false;
    } else if (c >= L'0' && c <= L'9') {
      value = value * 10 + static_cast<std::uint64_t>(c - L'0');
      // Checked after each digit, so the 64-bit value stays far from overflowing and the later
      // casts to 32 bits lose nothing.
      if (value > UINT32_MAX) return std::nullopt;
      digit_seen = true;
    } else {
      return std::nullopt;
    }
  }
  // No dot follows the last field, so it is checked and stored after the loop. Empty text stops
  // here too.
  if (field != 3 || !digit_seen) return std::nullopt;
  version.fields[3] = static_cast<std::uint32_t>(value);
  return version;
}

std::wstring format_runtime_version(const RuntimeVersion& version) {
  std::wstring text;
  for (const auto field : version.fields) {
    if (!text.empty()) text += L'.';
    // Through the narrow digits: std::to_wstring formats with swprintf, which links in a whole formatter.
    const std::string digits = std::to_string(field);
    text.append(digits.begin(), digits.end());
  }
  return text;
}

std::string_view describe(LoaderError error) {
  switch (error) {
    case LoaderError::runtime_not_found:
      return "Could not find the WebView2 Runtime.";
    case LoaderError::runtime_too_old:
      return "The installed WebView2 Runtime is too old.";
    case LoaderError::library_not_loaded:
      return "Could not load the WebView2 Runtime.";
    case LoaderError::entry_point_missing:
      return "The installed WebView2 Runtime cannot be used by this program.";
  }
  return "Could not use the WebView2 Runtime.";
}

std::wstring embedded_browser_library_path(std::wstring_view version_folder, RuntimeArchitecture architecture) {
  std::wstring path(without_trailing_separators(version_folder));
  path += L"\\EBWebView\\";
  path += architecture_folder(architecture);
  path += L"\\EmbeddedBrowserWebView.dll";
  return path;
}

std::expected<SelectedRuntime, LoaderError> select_runtime(std::span<const RuntimeCandidate> candidates,
                                                           RuntimeArchitecture architecture, RuntimeVersion oldest) {
  bool only_too_old = false;
  // Scope outranks version: a usable per-machine runtime wins over a newer per-user one. Within a
  // scope the caller's order decides.
  for (const auto scope : {RuntimeScope::per_machine, RuntimeScope::per_user}) {
    for (const auto& candidate : candidates) {
      if (candidate.scope != scope || candidate.channel != RuntimeChannel::stable) continue;
      const auto folder = without_trailing_separators(candidate.version_folder);
      const auto version = parse_runtime_version(last_component(folder));
      // A folder not named after a version, or one whose version equals the default value, is
      // passed over without counting as too old.
      if (!version || *version == RuntimeVersion{}) continue;
      if (*version < oldest) {
        // The search goes on; this only changes the error reported when nothing else qualifies.
        only_too_old = true;
        continue;
      }
      return SelectedRuntime{scope, *version, std::wstring(folder),
                             embedded_browser_library_path(folder, architecture)};
    }
  }
  return std::unexpected(only_too_old ? LoaderError::runtime_too_old : LoaderError::runtime_not_found);
}

}  // namespace shell::win32
