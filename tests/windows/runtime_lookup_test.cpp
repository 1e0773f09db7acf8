// Runs under Wine: the WebView2 runtime lookup against registry keys that the test writes itself, in
// place of the installer's keys (which a test must not touch).

#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "win32/runtime_lookup.hpp"

namespace {

using shell::win32::find_installed_runtime;
using shell::win32::InstalledRuntime;
using shell::win32::is_installed_version;
using shell::win32::RuntimeError;
using shell::win32::RuntimeRegistryKey;
using Scope = InstalledRuntime::Scope;

const std::wstring test_root = L"Software\\LumetraTest\\RuntimeLookup";
const std::wstring machine_key = test_root + L"\\machine";
const std::wstring user_key = test_root + L"\\user";

// Both counters are printed at the end; only the failures decide the exit status.
int passed = 0;
int failed = 0;

void check(bool condition, const std::string& what) {
  if (condition) {
    ++passed;
  } else {
    ++failed;
    std::printf("FAILED: %s\n", what.c_str());
  }
}

// What one key holds as its "pv" value.
struct Recorded {
  // The text matters only for the kind text. no_key and no_value differ in whether the key itself
  // exists, so the lookup is tested on a key that fails to open and on one that opens without
  // "pv".
  enum class Kind { no_key, no_value, text, number };
  Kind kind = Kind::no_key;
  std::wstring text;
};

// Empty braces leave the default kind, which is no_key.
Recorded no_key() { return {}; }
Recorded no_value() { return {Recorded::Kind::no_value, {}}; }
Recorded text(std::wstring value) { return {Recorded::Kind::text, std::move(value)}; }
Recorded number() { return {Recorded::Kind::number, {}}; }

void record(const std::wstring& subkey, const Recorded& recorded) {
  // Each case starts from a deleted key; otherwise a "pv" from the case before would still be
  // found by a no_value case.
  RegDeleteTreeW(HKEY_CURRENT_USER, subkey.c_str());
  if (recorded.kind == Recorded::Kind::no_key) return;
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_CURRENT_USER, subkey.c_str(), 0, nullptr, 0, KEY_WRITE | KEY_WOW64_32KEY, nullptr, &key,
                  nullptr);
  // For no_value neither branch runs, but the key has already been created above and stays empty.
  if (recorded.kind == Recorded::Kind::text) {
    RegSetValueExW(key, L"pv", 0, REG_SZ, reinterpret_cast<const BYTE*>(recorded.text.c_str()),
                   static_cast<DWORD>((recorded.text.size() + 1) * sizeof(wchar_t)));
  } else if (recorded.kind == Recorded::Kind::number) {
    // The value has the right name and the wrong type. A lookup that read the bytes without asking
    // for text would stumble here.
    const DWORD value = 120;
    RegSetValueExW(key, L"pv", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
  }
  RegCloseKey(key);
}

std::string narrow(const std::wstring& wide) { return std::string(wide.begin(), wide.end()); }

void lookup_takes_the_first_usable_key() {
  struct Case {
    const char* name;
    Recorded machine;
    Recorded user;
    // When this is empty, the version below is not compared.
    std::optional<Scope> scope;  // nothing: not installed
    std::wstring version;
  };
  const std::vector<Case> cases{
      {"nothing recorded", no_key(), no_key(), std::nullopt, L""},
      {"keys without a version", no_value(), no_value(), std::nullopt, L""},
      {"per machine", text(L"120.0.2210.91"), no_key(), Scope::per_machine, L"120.0.2210.91"},
      {"per user only", no_key(), text(L"121.0.2277.83"), Scope::per_user, L"121.0.2277.83"},
      {"machine before user", text(L"120.0.2210.91"), text(L"121.0.2277.83"), Scope::per_machine, L"120.0.2210.91"},
      {"0.0.0.0 means uninstalled", text(L"0.0.0.0"), text(L"121.0.2277.83"), Scope::per_user, L"121.0.2277.83"},
      {"empty version", text(L""), no_key(), std::nullopt, L""},
      {"version that is not text", number(), no_key(), std::nullopt, L""},
      {"malformed versions", text(L"120.0.2210"), text(L"12a.0.0.1"), std::nullopt, L""},
  };
  // The lookup must try the keys in this order. Both are under the current user, so the scope of a
  // result can only come from the third member.
  const std::vector<RuntimeRegistryKey> keys{{HKEY_CURRENT_USER, machine_key, Scope::per_machine},
                                             {HKEY_CURRENT_USER, user_key, Scope::per_user}};
  for (const auto& c : cases) {
    record(machine_key, c.machine);
    record(user_key, c.user);
    const auto found = find_installed_runtime(keys);
    if (!c.scope) {
      // An absent result is not enough: the error must be not_installed too, and it is read only
      // once the result is known to hold no value.
      check(!found && found.error() == RuntimeError::not_installed, std::string(c.name) + ": not installed");
    } else {
      // The message is built even when the check passes, so it has to test found before reading
      // the version.
      check(found && found->scope == *c.scope && found->version == c.version,
            std::string(c.name) + ": found " + (found ? narrow(found->version) : "nothing"));
    }
  }
  // Removes the root together with both subkeys, so a later run starts with nothing recorded.
  RegDeleteTreeW(HKEY_CURRENT_USER, test_root.c_str());
}

void installed_versions_are_four_numbers_above_zero() {
  const std::vector<std::pair<std::wstring, bool>> cases{
      {L"120.0.2210.91", true}, {L"0.0.0.1", true},    {L"1.0.0.0", true},     {L"0.0.0.0", false},
      {L"00.0.000.0", false},   {L"", false},          {L"1.2.3", false},      {L"1.2.3.4.5", false},
      {L"1..3.4", false},       {L".1.2.3", false},    {L"1.2.3.4.", false},   {L" 1.2.3.4", false},
      {L"1.2.3.4 beta", false}, {L"-1.2.3.4", false},
  };
  for (const auto& [version, installed] : cases)
    check(is_installed_version(version) == installed, "is_installed_version(\"" + narrow(version) + "\")");
}

}  // namespace

// The second group runs even if the first had failures, so the totals cover both.
int main() {
  lookup_takes_the_first_usable_key();
  installed_versions_are_four_numbers_above_zero();
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
