#include "win32/runtime_loader.hpp"

#include <algorithm>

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
    case LoaderError::pinned_runtime_unusable:
      return "The WebView2 Runtime folder chosen for this computer (WEBVIEW2_BROWSER_EXECUTABLE_FOLDER or the "
             "BrowserExecutableFolder policy) holds no runtime or is not a full path; ask the administrator "
             "to correct it.";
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

bool is_absolute_folder(std::wstring_view folder) {
  const bool drive = folder.size() >= 3 && ((folder[0] >= L'A' && folder[0] <= L'Z') || (folder[0] >= L'a' && folder[0] <= L'z')) &&
                     folder[1] == L':' && is_separator(folder[2]);
  const bool share = folder.size() >= 3 && is_separator(folder[0]) && is_separator(folder[1]) && !is_separator(folder[2]) &&
                     folder[2] != L'?' && folder[2] != L'.';
  return drive || share;
}

// A plain relative folder: no drive, no leading separator.
bool is_plainly_relative(std::wstring_view folder) {
  return !folder.empty() && !is_separator(folder[0]) && folder.find(L':') == std::wstring_view::npos;
}

bool names_edge_browser(std::wstring_view folder) {
  std::wstring lower(folder);
  for (wchar_t& c : lower) c = (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
  return lower.find(L"\\edge\\application") != std::wstring::npos;
}

RuntimeOverrides resolve_runtime_overrides(const RuntimeOverrideTexts& environment, const RuntimeOverrideTexts& policy,
                                           std::wstring_view program_folder) {
  const auto pick = [](const std::optional<std::wstring>& first, const std::optional<std::wstring>& second) {
    return first && !first->empty() ? first : second && !second->empty() ? second : std::nullopt;
  };
  RuntimeOverrides overrides;
  if (const auto folder = pick(environment.browser_executable_folder, policy.browser_executable_folder)) {
    const auto trimmed = without_trailing_separators(*folder);
    const std::wstring full = is_plainly_relative(trimmed) && is_absolute_folder(program_folder)
                                  ? std::wstring(without_trailing_separators(program_folder)) + L"\\" + std::wstring(trimmed)
                                  : std::wstring(trimmed);
    // The browser's own folder is refused by the official loader too: it is not a runtime.
    if (is_absolute_folder(full) && !names_edge_browser(full)) {
      overrides.browser_executable_folder = full;
    } else {
      overrides.refused_folder = *folder;
    }
  }
  if (const auto channels = pick(environment.release_channels, policy.release_channels)) {
    std::array<bool, 4> allowed{};
    bool any = false;
    std::size_t start = 0;
    while (start <= channels->size()) {
      const auto end = std::min(channels->find(L',', start), channels->size());
      std::wstring_view item = std::wstring_view(*channels).substr(start, end - start);
      while (!item.empty() && item.front() == L' ') item.remove_prefix(1);
      while (!item.empty() && item.back() == L' ') item.remove_suffix(1);
      if (item.size() == 1 && item[0] >= L'0' && item[0] <= L'3') {
        allowed[static_cast<std::size_t>(item[0] - L'0')] = true;
        any = true;
      }
      start = end + 1;
    }
    if (any) overrides.allowed_channels = allowed;
  }
  // The newer name wins over the older wherever it is set.
  const auto kind = pick(pick(environment.channel_search_kind, environment.release_channel_preference),
                         pick(policy.channel_search_kind, policy.release_channel_preference));
  overrides.least_stable_first = kind && *kind == L"1";
  return overrides;
}

std::vector<RuntimeChannel> channel_search_order(const RuntimeOverrides& overrides) {
  std::vector<RuntimeChannel> order;
  for (const auto channel : all_runtime_channels) {
    if (overrides.allowed_channels[static_cast<std::size_t>(channel)]) order.push_back(channel);
  }
  if (overrides.least_stable_first) std::reverse(order.begin(), order.end());
  return order;
}

std::expected<SelectedRuntime, LoaderError> select_runtime(std::span<const RuntimeCandidate> candidates,
                                                           const RuntimeOverrides& overrides, const FileExists& exists,
                                                           RuntimeArchitecture architecture, RuntimeVersion oldest) {
  if (!overrides.refused_folder.empty()) return std::unexpected(LoaderError::pinned_runtime_unusable);
  if (!overrides.browser_executable_folder.empty()) {
    const auto& folder = overrides.browser_executable_folder;
    auto library = embedded_browser_library_path(folder, architecture);
    if (!exists(library)) return std::unexpected(LoaderError::pinned_runtime_unusable);
    const auto version = parse_runtime_version(last_component(folder));
    return SelectedRuntime{RuntimeScope::per_machine, true, version.value_or(RuntimeVersion{}), folder,
                           std::move(library)};
  }
  bool only_too_old = false;
  for (const auto channel : channel_search_order(overrides)) {
    for (const auto scope : {RuntimeScope::per_machine, RuntimeScope::per_user}) {
      for (const auto& candidate : candidates) {
        if (candidate.scope != scope || candidate.channel != channel) continue;
        const auto folder = without_trailing_separators(candidate.version_folder);
        const auto version = parse_runtime_version(last_component(folder));
        if (!version || *version == RuntimeVersion{}) continue;
        if (*version < oldest) {
          only_too_old = true;
          continue;
        }
        auto library = embedded_browser_library_path(folder, architecture);
        // A record left behind by an uninstall or an update: the next one may still be good.
        if (!exists(library)) continue;
        return SelectedRuntime{scope, false, *version, std::wstring(folder), std::move(library)};
      }
    }
  }
  return std::unexpected(only_too_old ? LoaderError::runtime_too_old : LoaderError::runtime_not_found);
}

std::expected<SelectedRuntime, LoaderError> select_runtime(std::span<const RuntimeCandidate> candidates,
                                                           RuntimeArchitecture architecture, RuntimeVersion oldest) {
  return select_runtime(candidates, RuntimeOverrides{}, [](const std::wstring&) { return true; }, architecture, oldest);
}

}  // namespace shell::win32
