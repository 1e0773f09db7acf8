#!/usr/bin/env bash
# usage: setup_test.sh <setup.exe> <Lumetra.exe as built> <wine prefix> <artifacts dir>
# The Windows setup under Wine, used silently as an administrator of many machines would: `/S` installs for
# the current user (program, uninstaller, Start-menu shortcut, Uninstall registry entry, the lumetra: scheme),
# the installed program starts from there (and, with no WebView2 runtime in the prefix, shows its
# missing-runtime dialog), and the registered quiet uninstall removes all of it but the browser data the
# program keeps.
set -euo pipefail
setup=$1 built=$2 prefix=$3 artifacts=$4
here=$(cd "$(dirname "$0")" && pwd)
# Without the menu builder Wine would turn the shortcut into a desktop entry in this machine's home folder.
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumetra'
scheme_key='HKCU\Software\Classes\lumetra'
mkdir -p "$artifacts"

fail() { echo "FAILED: $*"; exit 1; }
millis() { echo $(( ($(date +%s%N) - $1) / 1000000 )); }
# Every Wine command starts the prefix's server, which is slow on a busy machine: keep one running for the
# test's length and a few seconds after (not killed at the end: other checks may share the prefix).
wineserver -p10 2>/dev/null || true

# The user's folders as Windows names them, and where they lie here.
mapfile -t windows_dirs < <(wine cmd /c 'echo %LOCALAPPDATA%& echo %APPDATA%' | tr -d '\r')
mapfile -t unix_dirs < <(wine winepath -u "${windows_dirs[@]}" | tr -d '\r')
local_app_data=${unix_dirs[0]}
installed=$local_app_data/Programs/Lumetra
shortcut="${unix_dirs[1]}/Microsoft/Windows/Start Menu/Programs/Lumetra.lnk"
browser_data=$local_app_data/com.lumetra.client
windows_installed="${windows_dirs[0]}\\Programs\\Lumetra"
# The values of the Uninstall entry as "name<TAB>data" lines; nothing when there is no entry.
uninstall_entry() {
  wine reg query "$key" 2>/dev/null | tr -d '\r' |
    awk '$2 ~ /^REG_/ { name = $1; $1 = ""; $2 = ""; sub(/^  /, ""); print name "\t" $0 }'
}

# The values of one key, without those of its subkeys, as "name<TAB>type<TAB>data" lines (Wine's `reg query`
# puts four spaces between them, and a name may hold one); nothing when there is no key.
key_values() {
  { wine reg query "$1" 2>/dev/null || true; } | tr -d '\r' | sed -nE 's/^    (.*)    (REG_[A-Z_]+)    (.*)$/\1\t\2\t\3/p'
}

cleanup() {
  rm -rf "$installed" "$shortcut" "$browser_data"
  rmdir "$local_app_data/Programs" 2>/dev/null || true
  wine reg delete "$key" /f >/dev/null 2>&1 || true
  wine reg delete "$scheme_key" /f >/dev/null 2>&1 || true
}
trap cleanup EXIT
cleanup
# The browser data of an earlier use of the program, which must outlive the program.
mkdir -p "$browser_data/EBWebView/Default"
echo kept >"$browser_data/EBWebView/Default/Preferences"

echo "setup: $(stat -c %s "$setup") bytes"
/usr/bin/python3 - "$setup" <<'PY' || fail "the setup's version resource"
import sys, pefile
pe = pefile.PE(sys.argv[1])
strings = {k.decode(): v.decode() for info in pe.FileInfo[0] if info.Key == b"StringFileInfo"
           for table in info.StringTable for k, v in table.entries.items()}
fixed = pe.VS_FIXEDFILEINFO[0]
version = (fixed.ProductVersionMS >> 16, fixed.ProductVersionMS & 0xFFFF, fixed.ProductVersionLS >> 16, fixed.ProductVersionLS & 0xFFFF)
print("setup version resource:", strings, version)
assert strings["ProductName"] == "Lumetra" and strings["ProductVersion"] == "1.0.0", strings
assert strings["FileDescription"] == "Lumetra Setup" and strings["CompanyName"], strings
assert version == (1, 0, 0, 0), version
PY

started=$(date +%s%N)
wine "$setup" /S || fail "the silent install ended with status $?"
echo "installed in $(millis "$started") ms"

cmp -s "$built" "$installed/Lumetra.exe" || fail "Lumetra.exe is not in $installed"
[ -f "$installed/Uninstall Lumetra.exe" ] || fail "no uninstaller in $installed"
[ -f "$shortcut" ] || fail "no Start-menu shortcut at $shortcut"
grep -qa 'Programs\\Lumetra\\Lumetra.exe' "$shortcut" || fail "the shortcut does not point at the installed program"

entry=$(uninstall_entry)
value() { awk -F '\t' -v name="$1" '$1 == name { print $2 }' <<<"$entry"; }
expect() { [ "$(value "$1")" = "$2" ] || fail "$1 is \"$(value "$1")\", expected \"$2\""; }
expect DisplayName Lumetra
expect DisplayVersion 1.0.0
expect Publisher Lumetra
expect DisplayIcon "$windows_installed\\Lumetra.exe,0"
expect InstallLocation "$windows_installed"
expect QuietUninstallString "\"$windows_installed\\Uninstall Lumetra.exe\" /S"
size_kib=$(( $(value EstimatedSize) ))
files_kib=$(( ($(stat -c %s "$installed/Lumetra.exe") + $(stat -c %s "$installed/Uninstall Lumetra.exe")) / 1024 ))
(( size_kib >= files_kib && size_kib <= files_kib + 8 )) || fail "EstimatedSize is $size_kib KiB, the files take $files_kib KiB"

# The lumetra: scheme for the current user: the system starts the installed program with the address quoted.
program="\"$windows_installed\\Lumetra.exe\""
expect_values() {
  local actual expected
  actual=$(key_values "$scheme_key$1")
  expected=$(shift; printf '%s\tREG_SZ\t%s\n' "$@")
  [ "$actual" = "$expected" ] || fail "the values of $scheme_key$1 are:
$actual
expected:
$expected"
}
expect_values '' '(Default)' 'URL:Lumetra' 'URL Protocol' ''
expect_values '\DefaultIcon' '(Default)' "$program,0"
expect_values '\shell\open\command' '(Default)' "$program \"%1\""

# Started from where it was installed; with no runtime in the prefix it says so and ends. The install ran
# without a display, and a program started while that Wine session lives on would join its desktop, which has
# no display either, and could not make a window: the session ends first.
wineserver -w
"$here/../windows/missing_runtime_test.sh" "$installed/Lumetra.exe" "$prefix" "$artifacts" ||
  fail "the installed program did not show the missing-runtime dialog"

# The quiet uninstall as registered; the uninstaller runs on from a copy of itself, so wait for the folder.
started=$(date +%s%N)
wine "$installed/Uninstall Lumetra.exe" /S || fail "the silent uninstall ended with status $?"
for _ in $(seq 600); do [ -e "$installed" ] || break; sleep 0.1; done
echo "uninstalled in $(millis "$started") ms"
[ ! -e "$installed" ] || fail "$installed is still there: $(ls -A "$installed")"
[ ! -e "$shortcut" ] || fail "the shortcut is still there"
[ -z "$(uninstall_entry)" ] || fail "the Uninstall entry is still there"
! wine reg query "$scheme_key" >/dev/null 2>&1 || fail "the lumetra: scheme is still registered"
[ "$(cat "$browser_data/EBWebView/Default/Preferences" 2>/dev/null)" = kept ] || fail "the browser data went with the program"
echo "setup: installed, started and removed"
