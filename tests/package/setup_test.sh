#!/usr/bin/env bash
# usage: setup_test.sh <setup.exe> <Lumetra.exe as built> <wine prefix> <artifacts dir>
# The Windows setup under Wine, used silently as an administrator of many machines would: `/S` installs for
# the current user (program, uninstaller, Start-menu shortcut, Uninstall registry entry), the installed
# program starts from there (and, with no WebView2 runtime in the prefix, shows its missing-runtime
# dialog), and the registered quiet uninstall removes all of it but the browser data the program keeps.
set -euo pipefail
setup=$1 built=$2 prefix=$3 artifacts=$4
here=$(cd "$(dirname "$0")" && pwd)
# Without the menu builder Wine would turn the shortcut into a desktop entry in this machine's home folder.
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumetra'
mkdir -p "$artifacts"

fail() { echo "FAILED: $*"; exit 1; }
unix_path() { wine winepath -u "$(wine cmd /c echo "$1" | tr -d '\r')" | tr -d '\r'; }
value() { wine reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | awk -v name="$1" '$1 == name { $1 = ""; $2 = ""; sub(/^  /, ""); print }'; }
millis() { echo $(( ($(date +%s%N) - $1) / 1000000 )); }

local_app_data=$(unix_path '%LOCALAPPDATA%')
programs_menu=$(unix_path '%APPDATA%')/Microsoft/Windows/Start\ Menu/Programs
installed=$local_app_data/Programs/Lumetra
shortcut=$programs_menu/Lumetra.lnk
browser_data=$local_app_data/com.lumetra.client

cleanup() {
  rm -rf "$installed" "$shortcut" "$browser_data"
  wine reg delete "$key" /f >/dev/null 2>&1 || true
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

windows_dir=$(wine cmd /c echo '%LOCALAPPDATA%' | tr -d '\r')\\Programs\\Lumetra
expect() { [ "$(value "$1")" = "$2" ] || fail "$1 is \"$(value "$1")\", expected \"$2\""; }
expect DisplayName Lumetra
expect DisplayVersion 1.0.0
expect Publisher Lumetra
expect DisplayIcon "$windows_dir\\Lumetra.exe,0"
expect InstallLocation "$windows_dir"
expect QuietUninstallString "\"$windows_dir\\Uninstall Lumetra.exe\" /S"
size_kib=$(( $(value EstimatedSize) ))
files_kib=$(( ($(stat -c %s "$installed/Lumetra.exe") + $(stat -c %s "$installed/Uninstall Lumetra.exe")) / 1024 ))
(( size_kib >= files_kib && size_kib <= files_kib + 8 )) || fail "EstimatedSize is $size_kib KiB, the files take $files_kib KiB"

# Started from where it was installed; with no runtime in the prefix it says so and ends.
"$here/../windows/missing_runtime_test.sh" "$installed/Lumetra.exe" "$prefix" "$artifacts" ||
  fail "the installed program did not show the missing-runtime dialog"

# The quiet uninstall as registered; the uninstaller runs on from a copy of itself, so wait for the folder.
started=$(date +%s%N)
eval "set -- $(value QuietUninstallString | sed 's/\\/\\\\/g')"
wine "$@" || fail "the silent uninstall ended with status $?"
for _ in $(seq 600); do [ -e "$installed" ] || break; sleep 0.1; done
echo "uninstalled in $(millis "$started") ms"
[ ! -e "$installed" ] || fail "$installed is still there: $(ls -A "$installed")"
[ ! -e "$shortcut" ] || fail "the shortcut is still there"
wine reg query "$key" >/dev/null 2>&1 && fail "the Uninstall entry is still there"
[ "$(cat "$browser_data/EBWebView/Default/Preferences" 2>/dev/null)" = kept ] || fail "the browser data went with the program"
echo "setup: installed, started and removed"
