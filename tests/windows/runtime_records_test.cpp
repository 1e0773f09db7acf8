// Runs under Wine: reading where the runtime's installer recorded its version folder, against registry
// keys that the test writes itself in place of the installer's (which a test must not touch), and the
// choice the loader then makes. Keys are written in the 32-bit view, where the installer writes.

#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "win32/runtime_loader.hpp"
#include "win32/webview2/runtime_library.hpp"

namespace {

using shell::win32::LoaderError;
using shell::win32::RuntimeScope;
using shell::win32::select_runtime;
using shell::win32::webview2::read_runtime_candidates;
using shell::win32::webview2::RuntimeRecordKey;

// The name differs from the root that the loader path test uses, so neither test deletes the
// other's keys.
const std::wstring test_root = L"Software\\LumetraTest\\RuntimeRecords";
const std::wstring machine_key = test_root + L"\\machine";
const std::wstring user_key = test_root + L"\\user";

int failed = 0;

// Counts a failure and carries on, so the remaining cases still run and the keys are still cleaned
// up at the end.
void check(bool condition, const std::string& what) {
  if (condition) return;
  ++failed;
  std::printf("FAILED: %s\n", what.c_str());
}

// What one key holds as its "EBWebView" value.
struct Recorded {
  // no_value is a key that exists without the "EBWebView" value; number is that value stored as a
  // REG_DWORD instead of text. The reader has to get past both without taking them for a folder.
  enum class Kind { no_key, no_value, text, number };
  Kind kind = Kind::no_key;
  std::wstring text;
};

Recorded no_key() { return {}; }
Recorded no_value() { return {Recorded::Kind::no_value, {}}; }
Recorded text(std::wstring value) { return {Recorded::Kind::text, std::move(value)}; }
Recorded number() { return {Recorded::Kind::number, {}}; }

void record(const std::wstring& subkey, const Recorded& recorded) {
  // Deletes and creates in the same 32-bit view, so the key removed is the one written by the
  // previous case. Since no_key returns right after this, record(key, no_key()) also serves as the
  // clean-up.
  RegDeleteKeyExW(HKEY_CURRENT_USER, subkey.c_str(), KEY_WOW64_32KEY, 0);
  if (recorded.kind == Recorded::Kind::no_key) return;
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_CURRENT_USER, subkey.c_str(), 0, nullptr, 0, KEY_WRITE | KEY_WOW64_32KEY, nullptr, &key,
                  nullptr);
  if (recorded.kind == Recorded::Kind::text) {
    RegSetValueExW(key, L"EBWebView", 0, REG_SZ, reinterpret_cast<const BYTE*>(recorded.text.c_str()),
                   static_cast<DWORD>((recorded.text.size() + 1) * sizeof(wchar_t)));
  } else if (recorded.kind == Recorded::Kind::number) {
    // Any number would do: what counts is the type REG_DWORD, which must not be taken for a folder
    // name.
    const DWORD value = 120;
    RegSetValueExW(key, L"EBWebView", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
  }
  RegCloseKey(key);
}

// Keeps only the low byte of each unit, enough for the ASCII paths in failure messages.
std::string narrow(const std::wstring& wide) { return std::string(wide.begin(), wide.end()); }

const std::wstring machine_folder = L"C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\\120.0.2210.91";
const std::wstring user_folder = L"C:\\Users\\a\\AppData\\Local\\Microsoft\\EdgeWebView\\Application\\121.0.2277.83";

void records_lead_to_the_library() {
  struct Case {
    const char* name;
    Recorded machine;
    Recorded user;
    std::optional<std::wstring> library;  // nothing: `error`
    LoaderError error = LoaderError::runtime_not_found;
  };
  // The expected paths are spelled out, x64 folder included, rather than built with the loader's
  // own function, so a mistake in that function cannot hide here. "a folder that is not text"
  // expects the user's library, which shows that an unusable machine record does not end the
  // search.
  const std::vector<Case> cases{
      {"nothing recorded", no_key(), no_key(), std::nullopt},
      {"keys without a folder", no_value(), no_value(), std::nullopt},
      {"per machine", text(machine_folder), no_key(), machine_folder + L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll"},
      {"per user only", no_key(), text(user_folder), user_folder + L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll"},
      {"machine before user", text(machine_folder), text(user_folder),
       machine_folder + L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll"},
      {"a folder that is not text", number(), text(user_folder),
       user_folder + L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll"},
      {"empty folder", text(L""), no_key(), std::nullopt},
      {"too old", text(L"C:\\rt\\85.0.564.44"), no_key(), std::nullopt, LoaderError::runtime_too_old},
  };
  const std::vector<RuntimeRecordKey> keys{{HKEY_CURRENT_USER, machine_key, RuntimeScope::per_machine},
                                           {HKEY_CURRENT_USER, user_key, RuntimeScope::per_user}};
  // Follows the loader's own path from end to end: registry keys, then candidates, then the chosen
  // library. Both keys are rewritten for each case, so the order of the cases does not matter.
  for (const auto& c : cases) {
    record(machine_key, c.machine);
    record(user_key, c.user);
    const auto candidates = read_runtime_candidates(keys);
    const auto selected = select_runtime(candidates);
    if (!c.library) {
      check(!selected && selected.error() == c.error, std::string(c.name) + ": no runtime");
    } else {
      // The message is built even when the check passes, so it has to test `selected` before
      // reading the path.
      check(selected && selected->library_path == *c.library,
            std::string(c.name) + ": selected " + (selected ? narrow(selected->library_path) : "nothing"));
    }
  }
  // RegDeleteKeyExW refuses a key that still has subkeys, so the order runs from the innermost key
  // outwards. For the same reason the last call leaves the shared parent in place while another
  // test's key is still under it.
  record(machine_key, no_key());
  record(user_key, no_key());
  RegDeleteKeyExW(HKEY_CURRENT_USER, test_root.c_str(), KEY_WOW64_32KEY, 0);
  RegDeleteKeyExW(HKEY_CURRENT_USER, L"Software\\LumetraTest", KEY_WOW64_32KEY, 0);
}

// The administrator's policy values: the program's own name before "*", text or number alike. Written
// under HKCU in a test key of their own; the program's real policy key is never touched.
void policy_values_are_read() {
  const std::wstring policy_root = test_root + L"\\Policy";
  // Writes one value under the key named after the setting, creating missing keys on the way. A
  // null `text` selects REG_DWORD with `number`; otherwise REG_SZ is written and `number` is
  // ignored.
  const auto set = [&](const wchar_t* setting, const wchar_t* name, const std::wstring* text, DWORD number) {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, (policy_root + L"\\" + setting).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                    nullptr);
    if (text) {
      RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text->c_str()),
                     static_cast<DWORD>((text->size() + 1) * sizeof(wchar_t)));
    } else {
      RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof(number));
    }
    RegCloseKey(key);
  };
  // The texts all differ, so a wrong pick shows in the checks. `ours` is stored under this test's
  // own file name, runtime_records_test.exe; built under another name, the test would no longer
  // find it as its own value.
  const std::wstring everyone = L"D:\\everyone";
  const std::wstring ours = L"D:\\ours";
  const std::wstring channels = L"1,2";
  const std::wstring other = L"0";
  set(L"BrowserExecutableFolder", L"*", &everyone, 0);
  set(L"BrowserExecutableFolder", L"runtime_records_test.exe", &ours, 0);
  set(L"ReleaseChannels", L"*", &channels, 0);
  set(L"ReleaseChannels", L"another_program.exe", &other, 0);
  set(L"ChannelSearchKind", L"*", nullptr, 1);
  const auto read = shell::win32::webview2::read_runtime_policy(policy_root);
  check(read.browser_executable_folder == ours, "the program's own policy value wins over \"*\"");
  // Here only "*" and a foreign program have values, so "1,2" must come back and not "0".
  check(read.release_channels == channels, "another program's value is not this program's");
  // The setting was stored as the REG_DWORD 1 and must arrive as the text L"1", the same form a
  // REG_SZ value would have.
  check(read.channel_search_kind == std::wstring(L"1"), "a number is read as its text");
  check(!read.release_channel_preference, "a setting nobody set");
  // The settings are subkeys of the policy root, so the whole tree has to be deleted, not just one
  // key.
  RegDeleteTreeW(HKEY_CURRENT_USER, policy_root.c_str());
}

}  // namespace

int main() {
  records_lead_to_the_library();
  policy_values_are_read();
  return failed == 0 ? 0 : 1;
}
