#!/usr/bin/env bash
# usage: missing_runtime_test.sh <Lumetra.exe> <wine prefix> <artifacts dir>
# Starts the program under Wine, on a virtual display of its own, where no WebView2 runtime is installed.
# It must show the task dialog titled "Error" (a screenshot is kept in the artifacts folder), keep its
# hidden main window hidden, and once the dialog is dismissed end with status 101 and
# "Failed to setup app: " followed by the lookup's error on stderr.
#
# The dialog is dismissed with Enter (its one button, OK). Windows also closes it on Esc, as the dialog
# allows cancellation, but Wine 8's task dialog ignores Esc when the dialog has no Cancel button.
set -euo pipefail
exe=$1 prefix=$2 artifacts=$3
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$artifacts"
stderr_file="$artifacts/missing-runtime-stderr.txt"

app="" xvfb=""
cleanup() {
  if [ -n "$app" ]; then kill "$app" 2>/dev/null || true; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; [ -f "$stderr_file" ] && sed 's/^/  stderr: /' "$stderr_file"; exit 1; }

. "$(dirname "$0")/virtual_display.sh"
start_virtual_display

started=$(date +%s%N)
wine "$exe" 2>"$stderr_file" &
app=$!

dialog=""
for _ in $(seq 600); do
  dialog=$(xdotool search --onlyvisible --name '^Error$' 2>/dev/null | head -n 1 || true)
  [ -n "$dialog" ] && break
  kill -0 "$app" 2>/dev/null || fail "the program ended before showing the dialog"
  sleep 0.1
done
[ -n "$dialog" ] || fail "no window titled \"Error\" appeared within 60 s"
echo "dialog shown after $(( ($(date +%s%N) - started) / 1000000 )) ms"
sleep 1  # let Wine finish painting it
import -window root "$artifacts/missing-runtime-dialog.png"

if xdotool search --onlyvisible --name 'Lumetrium' >/dev/null 2>&1; then
  fail "a window of the program is visible besides the dialog"
fi

xdotool windowfocus "$dialog" 2>/dev/null || true
sleep 0.3
xdotool key Return
for _ in $(seq 300); do
  kill -0 "$app" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$app" 2>/dev/null && fail "the program still runs 30 s after the dialog was dismissed"
status=0
wait "$app" || status=$?
app=""
echo "program ended after $(( ($(date +%s%N) - started) / 1000000 )) ms with status $status"

[ "$status" -eq 101 ] || fail "exit status $status, expected 101"
grep -qxF "Failed to setup app: Could not find the WebView2 Runtime." <(tr -d '\r' <"$stderr_file") ||
  fail "stderr lacks \"Failed to setup app: Could not find the WebView2 Runtime.\""
