#!/usr/bin/env bash
# usage: installed_runtime_test.sh <Lumetra.exe> <wine prefix>
# A runtime that is recorded per machine (in the 32-bit registry view, where its installer writes) and whose
# library is there but cannot be loaded is not a missing runtime: no dialog, so the program ends by itself with
# the loader's error. (A record whose library is gone is passed over, as the official loader does: with no
# other, that runtime is missing.)
set -euo pipefail
exe=$1 prefix=$2
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
key='HKLM\Software\Microsoft\EdgeUpdate\ClientState\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}'

xvfb=""
version='C:\broken-runtime\Application\120.0.2210.91'
library="$prefix/drive_c/broken-runtime/Application/120.0.2210.91/EBWebView/x64/EmbeddedBrowserWebView.dll"
cleanup() {
  wine reg delete "$key" /reg:32 /f >/dev/null 2>&1 || true
  rm -rf "$prefix/drive_c/broken-runtime"
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
}
trap cleanup EXIT

. "$(dirname "$0")/virtual_display.sh"
start_virtual_display
mkdir -p "$(dirname "$library")"
echo "not a library" >"$library"
wine reg add "$key" /v EBWebView /t REG_SZ /d "$version" /reg:32 /f >/dev/null

status=0
stderr=$(timeout 60 wine "$exe" 2>&1 >/dev/null) || status=$?
stderr=$(tr -d '\r' <<<"$stderr")
[ "$status" -ne 124 ] || { echo "FAILED: the program did not end by itself (a dialog waiting?)"; exit 1; }
[ "$status" -eq 101 ] || { echo "FAILED: exit status $status, expected 101"; exit 1; }
grep -qx 'Failed to setup app: Could not load the WebView2 Runtime.' <<<"$stderr" ||
  { echo "FAILED: stderr was: $stderr"; exit 1; }
exit 0
