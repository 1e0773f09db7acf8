/*
 * Tables of inputs and expected answers for the steps by which a browser runtime is found: reading
 * a version from text, ordering versions, building the path of the DLL, turning override texts
 * into settings, and choosing one runtime from the recorded ones. Small helpers build records and
 * overrides, so that a row states only what matters to it. Rows are plain data, and a test is
 * expected to walk a table and compare. Across the selection tables the channel is weighed first,
 * then the scope, then the order in the list; a newer version alone never wins.
 */
#pragma once

// Cases of the runtime loader's choices, shared by the native unit test and the cross-built test that
// runs under Wine, so that both builds are held to the same answers.

#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "win32/runtime_loader.hpp"

namespace loader_cases {

using shell::win32::LoaderError;
using shell::win32::RuntimeArchitecture;
using shell::win32::RuntimeCandidate;
using shell::win32::RuntimeChannel;
using shell::win32::RuntimeScope;
using shell::win32::RuntimeVersion;

struct VersionCase {
  std::wstring_view text;
  std::optional<RuntimeVersion> version;  // nothing: rejected
};

inline const std::vector<VersionCase> version_cases{
    {L"120.0.2210.91", RuntimeVersion{{120, 0, 2210, 91}}},
    {L"0.0.0.0", RuntimeVersion{{0, 0, 0, 0}}},
    {L"86.0.616.0", RuntimeVersion{{86, 0, 616, 0}}},
    {L"007.0.0.1", RuntimeVersion{{7, 0, 0, 1}}},
    {L"4294967295.0.0.0", RuntimeVersion{{4294967295u, 0, 0, 0}}},
    {L"4294967296.0.0.0", std::nullopt},
    {L"", std::nullopt},
    {L"120", std::nullopt},
    {L"120.0.2210", std::nullopt},
    {L"120.0.2210.91.1", std::nullopt},
    {L"120.0..91", std::nullopt},
    {L".0.2210.91", std::nullopt},
    {L"120.0.2210.", std::nullopt},
    {L"120.0.2210.91 beta", std::nullopt},
    {L" 120.0.2210.91", std::nullopt},
    {L"120.-1.2210.91", std::nullopt},
    {L"120.0.2210.9a", std::nullopt},
};

// Pairs whose first is ordered below the second.
struct OrderCase {
  RuntimeVersion lower;
  RuntimeVersion higher;
};

inline const std::vector<OrderCase> order_cases{
    {{{119, 9, 9999, 9999}}, {{120, 0, 0, 0}}}, {{{120, 0, 2210, 91}}, {{120, 0, 2210, 92}}},
    {{{120, 0, 999, 0}}, {{120, 0, 1000, 0}}},  // numbers, not text
    {{{120, 1, 0, 0}}, {{120, 2, 0, 0}}},       {{{0, 0, 0, 0}}, {{0, 0, 0, 1}}},
};

// A runtime folder, a processor architecture and the full path of the DLL expected for them.
struct PathCase {
  std::wstring_view folder;
  RuntimeArchitecture architecture;
  std::wstring_view path;
};

// The architecture only changes the folder below EBWebView. One or two trailing separators on the
// input give the same path as none, because the result must hold a single separator at the join.
inline const std::vector<PathCase> path_cases{
    {L"C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\\120.0.2210.91", RuntimeArchitecture::x64,
     L"C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\\120.0.2210.91\\EBWebView\\x64\\"
     L"EmbeddedBrowserWebView.dll"},
    {L"C:\\rt\\120.0.2210.91\\", RuntimeArchitecture::x64,
     L"C:\\rt\\120.0.2210.91\\EBWebView\\x64\\EmbeddedBrowserWebView.dll"},
    {L"C:\\rt\\120.0.2210.91\\\\", RuntimeArchitecture::x64,
     L"C:\\rt\\120.0.2210.91\\EBWebView\\x64\\EmbeddedBrowserWebView.dll"},
    {L"C:\\rt\\120.0.2210.91", RuntimeArchitecture::x86,
     L"C:\\rt\\120.0.2210.91\\EBWebView\\x86\\EmbeddedBrowserWebView.dll"},
    {L"C:\\rt\\120.0.2210.91", RuntimeArchitecture::arm64,
     L"C:\\rt\\120.0.2210.91\\EBWebView\\arm64\\EmbeddedBrowserWebView.dll"},
};

// The version here, 120, is deliberately lower than the 121 of the per-user folder: where both are
// stable and this one is still expected, the scope has decided and not the version.
inline constexpr std::wstring_view machine_folder =
    L"C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\\120.0.2210.91";
inline constexpr std::wstring_view user_folder =
    L"C:\\Users\\a\\AppData\\Local\\Microsoft\\EdgeWebView\\Application\\121.0.2277.83";

// What a successful choice must report. The version is the one read from the folder's last
// component, or all zeros for a pinned folder that is not named by a version.
struct Chosen {
  RuntimeScope scope;
  std::wstring_view folder;  // as selected, without a trailing separator
  RuntimeVersion version;
};

// One set of recorded runtimes and its outcome; the variant makes a row expect either a complete
// choice or one error, never both.
struct SelectionCase {
  std::string_view name;
  std::vector<RuntimeCandidate> candidates;
  std::variant<Chosen, LoaderError> expected;
};

// Builds a per-machine record, stable unless a row says otherwise. An empty folder stands for a
// record that exists but names nothing.
inline RuntimeCandidate machine(std::wstring_view folder, RuntimeChannel channel = RuntimeChannel::stable) {
  return {RuntimeScope::per_machine, channel, std::wstring(folder)};
}
inline RuntimeCandidate user(std::wstring_view folder, RuntimeChannel channel = RuntimeChannel::stable) {
  return {RuntimeScope::per_user, channel, std::wstring(folder)};
}

inline const std::vector<SelectionCase> selection_cases{
    {"nothing recorded", {}, LoaderError::runtime_not_found},
    {"per machine only",
     {machine(machine_folder)},
     Chosen{RuntimeScope::per_machine, machine_folder, {{120, 0, 2210, 91}}}},
    {"per user only", {user(user_folder)}, Chosen{RuntimeScope::per_user, user_folder, {{121, 0, 2277, 83}}}},
    {"per machine wins over a newer per user",
     {machine(machine_folder), user(user_folder)},
     Chosen{RuntimeScope::per_machine, machine_folder, {{120, 0, 2210, 91}}}},
    {"per machine wins even when listed last",
     {user(user_folder), machine(machine_folder)},
     Chosen{RuntimeScope::per_machine, machine_folder, {{120, 0, 2210, 91}}}},
    {"empty per machine record falls through to per user",
     {machine(L""), user(user_folder)},
     Chosen{RuntimeScope::per_user, user_folder, {{121, 0, 2277, 83}}}},
    {"0.0.0.0 per machine falls through to per user",
     {machine(L"C:\\rt\\0.0.0.0"), user(user_folder)},
     Chosen{RuntimeScope::per_user, user_folder, {{121, 0, 2277, 83}}}},
    {"folder not ending in a version is passed over",
     {machine(L"C:\\rt\\Application"), user(user_folder)},
     Chosen{RuntimeScope::per_user, user_folder, {{121, 0, 2277, 83}}}},
    {"a version alone is not a folder path", {machine(L"C:\\rt\\120.0.2210")}, LoaderError::runtime_not_found},
    {"trailing separator is dropped",
     {machine(L"C:\\rt\\120.0.2210.91\\")},
     Chosen{RuntimeScope::per_machine, L"C:\\rt\\120.0.2210.91", {{120, 0, 2210, 91}}}},
    {"first usable per machine record in order",
     {machine(L"C:\\a\\110.0.1587.40"), machine(L"C:\\b\\120.0.2210.91")},
     Chosen{RuntimeScope::per_machine, L"C:\\a\\110.0.1587.40", {{110, 0, 1587, 40}}}},
    {"without stable, the next channel in order",
     {user(L"C:\\canary\\123.0.1.1", RuntimeChannel::canary), machine(L"C:\\beta\\122.0.1.1", RuntimeChannel::beta)},
     Chosen{RuntimeScope::per_machine, L"C:\\beta\\122.0.1.1", {{122, 0, 1, 1}}}},
    {"stable chosen beside a preview channel",
     {machine(L"C:\\dev\\122.0.1.1", RuntimeChannel::dev), user(user_folder)},
     Chosen{RuntimeScope::per_user, user_folder, {{121, 0, 2277, 83}}}},
    {"only too old", {machine(L"C:\\rt\\86.0.615.99")}, LoaderError::runtime_too_old},
    {"the oldest accepted itself",
     {machine(L"C:\\rt\\86.0.616.0")},
     Chosen{RuntimeScope::per_machine, L"C:\\rt\\86.0.616.0", {{86, 0, 616, 0}}}},
    {"too old per machine falls through to per user",
     {machine(L"C:\\rt\\85.0.564.70"), user(user_folder)},
     Chosen{RuntimeScope::per_user, user_folder, {{121, 0, 2277, 83}}}},
    {"too old beside an unusable record", {machine(L""), user(L"C:\\rt\\80.0.1.1")}, LoaderError::runtime_too_old},
};

using shell::win32::RuntimeOverrides;
using shell::win32::RuntimeOverrideTexts;

// How the environment's and the policy's texts become the overrides in force.
struct OverrideCase {
  std::string_view name;
  RuntimeOverrideTexts environment;
  RuntimeOverrideTexts policy;
  RuntimeOverrides expected;
};

// Position in the array is the number used in the channel list text: "1, 3" allows the second and
// fourth entries, giving {false, true, false, true}. Fields not set here keep their defaults.
inline RuntimeOverrides channels(std::array<bool, 4> allowed, bool least_stable_first = false) {
  RuntimeOverrides overrides;
  overrides.allowed_channels = allowed;
  overrides.least_stable_first = least_stable_first;
  return overrides;
}
// Expected overrides that pin a folder. Rows pass the path in its final form, absolute and without
// a trailing separator, even where the input text was relative or ended in one.
inline RuntimeOverrides folder(std::wstring_view path) {
  RuntimeOverrides overrides;
  overrides.browser_executable_folder = path;
  return overrides;
}
// Expected overrides for a folder that was given but may not be used. The path is the text as it
// was written, with its case kept, and no pinned folder is set beside it.
inline RuntimeOverrides refused(std::wstring_view path) {
  RuntimeOverrides overrides;
  overrides.refused_folder = path;
  return overrides;
}
inline constexpr std::array<bool, 4> every_channel{true, true, true, true};
// The folder of the program's EXE that the cases are read for.
inline constexpr std::wstring_view program_folder = L"C:\\Program Files\\Lumetra";

// The environment is asked before the policy for each setting, and an empty text counts as not
// set. A plain relative folder is joined to the program's folder, while root-relative,
// drive-relative and device paths are refused. In channel lists unknown items are skipped, so
// "2,9" allows only channel 2, but a list with no known item, such as "7,x,", is dropped whole
// instead of forbidding every channel. A search kind of "0" under the newer name still overrides a
// "1" under the older name or in the policy.
inline const std::vector<OverrideCase> override_cases{
    {"nothing set", {}, {}, {}},
    {"folder from the environment", {.browser_executable_folder = L"D:\\rt\\120.0.2210.91\\"}, {},
     folder(L"D:\\rt\\120.0.2210.91")},
    {"folder from the policy", {}, {.browser_executable_folder = L"\\\\server\\share\\rt"},
     folder(L"\\\\server\\share\\rt")},
    {"the environment's folder wins over the policy's", {.browser_executable_folder = L"D:\\env"},
     {.browser_executable_folder = L"D:\\policy"}, folder(L"D:\\env")},
    {"an empty variable leaves the policy in force", {.browser_executable_folder = L""},
     {.browser_executable_folder = L"D:\\policy"}, folder(L"D:\\policy")},
    {"a relative folder is taken from the program's folder", {.browser_executable_folder = L"runtime\\120.0.2210.91\\"},
     {}, folder(std::wstring(program_folder) + L"\\runtime\\120.0.2210.91")},
    {"a root-relative folder is refused", {.browser_executable_folder = L"\\runtime"}, {}, refused(L"\\runtime")},
    {"a drive-relative folder is refused", {.browser_executable_folder = L"D:runtime"}, {}, refused(L"D:runtime")},
    {"a device path is refused", {.browser_executable_folder = L"\\\\?\\D:\\rt"}, {}, refused(L"\\\\?\\D:\\rt")},
    {"the browser's own folder is refused, whatever its case",
     {.browser_executable_folder = L"c:\\program files\\microsoft\\edge\\application\\120.0.2210.91"}, {},
     refused(L"c:\\program files\\microsoft\\edge\\application\\120.0.2210.91")},
    {"the browser's own folder is refused",
     {}, {.browser_executable_folder = L"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\120.0.2210.91"},
     refused(L"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\120.0.2210.91")},
    {"channels restricted", {.release_channels = L"1, 3"}, {}, channels({false, true, false, true})},
    {"channels from the policy", {}, {.release_channels = L"0"}, channels({true, false, false, false})},
    {"a channel list naming none is ignored", {.release_channels = L"7,x,"}, {}, {}},
    {"unknown items among known ones are skipped", {.release_channels = L"2,9"}, {},
     channels({false, false, true, false})},
    {"least stable first", {.channel_search_kind = L"1"}, {}, channels(every_channel, true)},
    {"least stable first by the older name", {.release_channel_preference = L"1"}, {}, channels(every_channel, true)},
    {"the newer name wins over the older", {.channel_search_kind = L"0", .release_channel_preference = L"1"}, {}, {}},
    {"search kind from the policy", {}, {.channel_search_kind = L"1"}, channels(every_channel, true)},
    {"the environment's search kind wins", {.channel_search_kind = L"0"}, {.channel_search_kind = L"1"}, {}},
};

// The choice under overrides, with the DLLs that exist on disk.
struct OverriddenSelectionCase {
  std::string_view name;
  std::vector<RuntimeCandidate> candidates;
  RuntimeOverrides overrides;
  std::vector<std::wstring_view> existing_folders;  // whose DLL is on disk
  std::variant<Chosen, LoaderError> expected;
  // True only where a pinned folder was chosen; rows that expect an error leave it false.
  bool fixed_version = false;
};

// Only the DLLs of the case's existing folders are on disk.
inline shell::win32::FileExists files_of(const OverriddenSelectionCase& c) {
  // The returned function holds a reference to the case, so the case must outlive it. Rows of the
  // table do; a temporary passed in would not.
  return [&c](const std::wstring& path) {
    for (const auto folder : c.existing_folders) {
      // The path is compared as exact text with the one the loader's own path function builds, so
      // any other spelling of it counts as a missing file.
      if (path == shell::win32::embedded_browser_library_path(folder)) return true;
    }
    return false;
  };
}

// Together with the stable 121 of the per-user folder, versions rise as stability falls (122 beta,
// 124 canary), so a default choice of 121 shows that the channel outranks the version.
inline constexpr std::wstring_view beta_folder = L"C:\\beta\\122.0.2365.8";
inline constexpr std::wstring_view canary_folder = L"C:\\canary\\124.0.2400.1";

// A record whose folder is absent from the existing folders is stale and is passed over like an
// unusable one. A pinned folder is different: it wins over every record, is reported as per
// machine, and when its DLL is missing or the folder was refused the result is
// pinned_runtime_unusable, even though an installed runtime is on disk.
inline const std::vector<OverriddenSelectionCase> overridden_selection_cases{
    {"stable first by default",
     {machine(canary_folder, RuntimeChannel::canary), machine(beta_folder, RuntimeChannel::beta), user(user_folder)},
     {}, {canary_folder, beta_folder, user_folder},
     Chosen{RuntimeScope::per_user, user_folder, {{121, 0, 2277, 83}}}},
    {"least stable first",
     {machine(beta_folder, RuntimeChannel::beta), user(user_folder), machine(canary_folder, RuntimeChannel::canary)},
     channels(every_channel, true), {canary_folder, beta_folder, user_folder},
     Chosen{RuntimeScope::per_machine, canary_folder, {{124, 0, 2400, 1}}}},
    {"only the allowed channels",
     {machine(machine_folder), machine(beta_folder, RuntimeChannel::beta)},
     channels({false, true, false, false}), {machine_folder, beta_folder},
     Chosen{RuntimeScope::per_machine, beta_folder, {{122, 0, 2365, 8}}}},
    {"no allowed channel installed",
     {machine(machine_folder)}, channels({false, false, true, true}), {machine_folder}, LoaderError::runtime_not_found},
    {"a stale per machine record gives way to the per user one",
     {machine(machine_folder), user(user_folder)}, {}, {user_folder},
     Chosen{RuntimeScope::per_user, user_folder, {{121, 0, 2277, 83}}}},
    {"a stale stable record gives way to the next channel",
     {machine(machine_folder), machine(beta_folder, RuntimeChannel::beta)}, {}, {beta_folder},
     Chosen{RuntimeScope::per_machine, beta_folder, {{122, 0, 2365, 8}}}},
    {"every record stale", {machine(machine_folder), user(user_folder)}, {}, {}, LoaderError::runtime_not_found},
    {"a pinned folder wins over every record",
     {machine(machine_folder)}, folder(L"D:\\pinned\\118.0.2088.76"), {machine_folder, L"D:\\pinned\\118.0.2088.76"},
     Chosen{RuntimeScope::per_machine, L"D:\\pinned\\118.0.2088.76", {{118, 0, 2088, 76}}}, true},
    {"a pinned folder not named by version",
     {}, folder(L"D:\\pinned"), {L"D:\\pinned"}, Chosen{RuntimeScope::per_machine, L"D:\\pinned", {}}, true},
    {"a pinned folder without the DLL is not passed over",
     {machine(machine_folder)}, folder(L"D:\\empty"), {machine_folder}, LoaderError::pinned_runtime_unusable},
    {"a refused folder is not passed over",
     {machine(machine_folder)}, refused(L"runtime"), {machine_folder}, LoaderError::pinned_runtime_unusable},
};

}  // namespace loader_cases
