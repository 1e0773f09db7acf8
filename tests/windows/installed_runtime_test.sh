#!/usr/bin/env bash
# usage: installed_runtime_test.sh <Lumetra.exe> <wine prefix>
# With the runtime recorded per machine (in the 32-bit registry view, where its installer writes), the
# lookup finds it: no missing-runtime dialog, so the program ends by itself. Until the web view is
# hosted, that end is a start-up failure naming the runtime's version.
set -euo pipefail
exe=$1 prefix=$2
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
key='HKLM\Software\Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}'

xvfb=""
cleanup() {
  wine reg delete "$key" /reg:32 /f >/dev/null 2>&1 || true
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
}
trap cleanup EXIT

. "$(dirname "$0")/virtual_display.sh"
start_virtual_display
wine reg add "$key" /v pv /t REG_SZ /d 120.0.2210.91 /reg:32 /f >/dev/null

status=0
stderr=$(timeout 60 wine "$exe" 2>&1 >/dev/null) || status=$?
stderr=$(tr -d '\r' <<<"$stderr")
[ "$status" -ne 124 ] || { echo "FAILED: the program did not end by itself (a dialog waiting?)"; exit 1; }
[ "$status" -eq 101 ] || { echo "FAILED: exit status $status, expected 101"; exit 1; }
grep -q '^Failed to setup app: .*120\.0\.2210\.91' <<<"$stderr" || { echo "FAILED: stderr was: $stderr"; exit 1; }
grep -q 'Could not find the WebView2 Runtime' <<<"$stderr" && { echo "FAILED: the runtime was not found"; exit 1; }
exit 0
