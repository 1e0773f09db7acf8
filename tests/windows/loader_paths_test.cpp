// Runs under Wine: the runtime loader's choices as the cross compiler builds them, on the same cases as
// the native unit test; then reading the records from keys the test writes itself (in place of the
// updater's, which a test must not touch) and loading a library for the entry point.

#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>

#include "loader_cases.hpp"
#include "win32/webview2/runtime_library.hpp"

namespace {

using namespace loader_cases;
using shell::win32::embedded_browser_library_path;
using shell::win32::parse_runtime_version;
using shell::win32::select_runtime;

// Shared by all the test functions; main turns it into the exit status.
int failed = 0;

// A failure is printed and counted but does not stop the run, so one run reports every failing
// case.
void check(bool condition, const std::string& what) {
  if (condition) return;
  ++failed;
  std::printf("FAILED: %s\n", what.c_str());
}

// Cuts each UTF-16 unit down to one char, which keeps ASCII intact. It is used only for the labels
// of failures, not for comparisons.
std::string narrow(std::wstring_view wide) { return {wide.begin(), wide.end()}; }

void versions() {
  for (const auto& c : version_cases) check(parse_runtime_version(c.text) == c.version, "version " + narrow(c.text));
  // Tests both directions, so an operator< that called two versions less than each other would
  // fail.
  for (const auto& c : order_cases) check(c.lower < c.higher && !(c.higher < c.lower), "order");
}

void paths() {
  for (const auto& c : path_cases)
    check(embedded_browser_library_path(c.folder, c.architecture) == c.path, "path " + narrow(c.path));
}

void selection() {
  for (const auto& c : selection_cases) {
    const auto selected = select_runtime(c.candidates);
    const std::string name(c.name);
    // The expected value holds either an error or a choice. For an error, the selection must be
    // empty and carry exactly that error; for a choice, scope, folder, version and library path
    // must all agree. The expected library path comes from embedded_browser_library_path, which
    // paths() tests against fixed results.
    if (const auto* error = std::get_if<LoaderError>(&c.expected)) {
      check(!selected && selected.error() == *error, name);
    } else {
      const auto& chosen = std::get<Chosen>(c.expected);
      check(selected && selected->scope == chosen.scope && selected->version_folder == chosen.folder &&
                selected->version == chosen.version &&
                selected->library_path == embedded_browser_library_path(chosen.folder),
            name);
    }
  }
}

// Tests the two stages apart. The first loop turns environment and policy into overrides; the
// second passes ready-made overrides to select_runtime, with files_of(c) standing in for the files
// on disk. A mistake in resolving them therefore shows up in the first loop only.
void overrides() {
  for (const auto& c : override_cases) {
    const auto got = shell::win32::resolve_runtime_overrides(c.environment, c.policy, program_folder);
    check(got.browser_executable_folder == c.expected.browser_executable_folder &&
              got.refused_folder == c.expected.refused_folder && got.allowed_channels == c.expected.allowed_channels &&
              got.least_stable_first == c.expected.least_stable_first,
          std::string(c.name));
  }
  for (const auto& c : overridden_selection_cases) {
    const auto selected = select_runtime(c.candidates, c.overrides, files_of(c));
    if (const auto* error = std::get_if<LoaderError>(&c.expected)) {
      check(!selected && selected.error() == *error, std::string(c.name));
    } else {
      const auto& chosen = std::get<Chosen>(c.expected);
      check(selected && selected->version_folder == chosen.folder && selected->fixed_version == c.fixed_version,
            std::string(c.name));
    }
  }
}

const std::wstring test_root = L"Software\\LumetraTest\\RuntimeLoader";
const std::wstring machine_key = test_root + L"\\machine";
const std::wstring user_key = test_root + L"\\user";

// Nothing: no key at all; otherwise the key with that "EBWebView" text.
void record(const std::wstring& subkey, const std::optional<std::wstring>& folder) {
  // Each case starts from an absent key, so a value left by the previous case cannot be read as
  // this one's.
  RegDeleteTreeW(HKEY_CURRENT_USER, subkey.c_str());
  if (!folder) return;
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_CURRENT_USER, subkey.c_str(), 0, nullptr, 0, KEY_WRITE | KEY_WOW64_32KEY, nullptr, &key,
                  nullptr);
  // The registry counts bytes and wants the terminator included, so an empty folder is written as
  // 2 bytes, not 0.
  RegSetValueExW(key, L"EBWebView", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder->c_str()),
                 static_cast<DWORD>((folder->size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}

void records() {
  using shell::win32::webview2::read_runtime_candidates;
  using shell::win32::webview2::RuntimeRecordKey;
  // Both keys lie under HKEY_CURRENT_USER, so the test needs no administrator rights; the scope
  // beside each is just the label its candidate is to carry. The array's order is the order in
  // which the candidates are expected.
  const RuntimeRecordKey keys[] = {{HKEY_CURRENT_USER, machine_key, RuntimeScope::per_machine},
                                   {HKEY_CURRENT_USER, user_key, RuntimeScope::per_user}};
  struct Case {
    const char* name;
    std::optional<std::wstring> machine;
    std::optional<std::wstring> user;
    std::size_t count;
    // The folder of the first candidate, compared only when count is not 0, since front() needs an
    // element. With both keys written, this is what proves that the machine's record comes first.
    std::wstring first;
  };
  const Case cases[] = {
      {"no keys", std::nullopt, std::nullopt, 0, L""},
      {"per machine only", std::wstring(machine_folder), std::nullopt, 1, std::wstring(machine_folder)},
      {"both, in key order", std::wstring(machine_folder), std::wstring(user_folder), 2, std::wstring(machine_folder)},
      {"per user only", std::nullopt, std::wstring(user_folder), 1, std::wstring(user_folder)},
      {"empty text is still a record", std::wstring(), std::nullopt, 1, L""},
  };
  for (const auto& c : cases) {
    record(machine_key, c.machine);
    record(user_key, c.user);
    const auto candidates = read_runtime_candidates(keys);
    check(candidates.size() == c.count && (c.count == 0 || candidates.front().version_folder == c.first),
          std::string("records: ") + c.name);
  }
  // Removes the whole test tree, including the two subkeys that the last case left behind.
  RegDeleteTreeW(HKEY_CURRENT_USER, test_root.c_str());
}

// Covers the two ways of failing, each with its own error. The first path leads to a folder that
// is not expected to exist, so loading fails. The second is kernel32.dll, which does load but has
// no runtime entry point, so the failure must come from the lookup after loading.
void libraries() {
  using shell::win32::webview2::load_runtime_entry;
  wchar_t system[MAX_PATH] = {};
  GetSystemDirectoryW(system, MAX_PATH);
  struct Case {
    const char* name;
    std::wstring path;
    LoaderError error;
  };
  const Case cases[] = {
      {"missing library", embedded_browser_library_path(L"C:\\nowhere\\120.0.2210.91"),
       LoaderError::library_not_loaded},
      {"library without the entry point", std::wstring(system) + L"\\kernel32.dll", LoaderError::entry_point_missing},
  };
  for (const auto& c : cases) {
    const auto entry = load_runtime_entry(c.path);
    check(!entry && entry.error() == c.error, std::string("library: ") + c.name);
  }
}

}  // namespace

int main() {
  versions();
  paths();
  selection();
  overrides();
  records();
  libraries();
  if (failed == 0) std::printf("all runtime loader cases passed\n");
  // The exit status is 0 only if no check failed, so a test runner need not read the output.
  return failed == 0 ? 0 : 1;
}
