/*
 * Constant tables that pair inputs of the runtime loader with the answers expected for version
 * parsing, version order, library paths and the choice of a runtime. Nothing here calls the
 * loader: a test includes the tables, loops over them and does the comparing. Most texts are views
 * of string literals, so they stay valid for the whole run, while the candidates own their folder
 * strings. The selection table builds its candidates with two small helpers and reuses two sample
 * folders.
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

// A version is exactly four decimal fields with single dots between them and nothing around them.
// Leading zeros are accepted, so 007 reads as 7. A field must fit in 32 bits: 4294967295 is the
// largest, and 4294967296 is rejected instead of wrapping to 0.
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

struct PathCase {
  std::wstring_view folder;
  RuntimeArchitecture architecture;
  std::wstring_view path;
};

// Trailing separators, one or two, are dropped before the fixed tail is added, so the result has
// no doubled backslash. The architecture changes only the folder between EBWebView and the file
// name.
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

// Older than user_folder (120 against 121), so a case that offers both shows that scope outranks
// version.
inline constexpr std::wstring_view machine_folder =
    L"C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\\120.0.2210.91";
inline constexpr std::wstring_view user_folder =
    L"C:\\Users\\a\\AppData\\Local\\Microsoft\\EdgeWebView\\Application\\121.0.2277.83";

struct Chosen {
  RuntimeScope scope;
  std::wstring_view folder;  // as selected, without a trailing separator
  // Expected to match the last component of `folder`, which is where the version is read from.
  RuntimeVersion version;
};

struct SelectionCase {
  std::string_view name;
  std::vector<RuntimeCandidate> candidates;
  // Either the runtime that must be picked or the error that must come back, never both.
  std::variant<Chosen, LoaderError> expected;
};

// Copies the folder into the candidate and takes the stable channel unless told otherwise, since
// other channels are passed over.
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
    {"preview channels are not used",
     {machine(L"C:\\beta\\122.0.1.1", RuntimeChannel::beta), user(L"C:\\canary\\123.0.1.1", RuntimeChannel::canary)},
     LoaderError::runtime_not_found},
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

}  // namespace loader_cases
