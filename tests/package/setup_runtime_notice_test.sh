#!/usr/bin/env bash
# usage: setup_runtime_notice_test.sh <setup.exe> <wine prefix> <artifacts dir>
# The setup clicked through as a person would (Next, Install) in a prefix without the WebView2 runtime:
# once the files are in place it says that the runtime is missing and offers its download page (a message
# box with Yes and No; a picture is kept in the artifacts folder). No is chosen, so that nothing is opened,
# and the finish page is left without starting the program. The installation is removed at the end.
set -euo pipefail
setup=$1 prefix=$2 artifacts=$3
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumetra'
mkdir -p "$artifacts"
wineserver -p10 2>/dev/null || true

app="" xvfb=""
cleanup() {
  if [ -n "$app" ]; then kill "$app" 2>/dev/null || true; fi
  local installed
  installed=$(wine winepath -u "$(wine cmd /c echo '%LOCALAPPDATA%\Programs\Lumetra' | tr -d '\r')" | tr -d '\r')
  rm -rf "$installed" "$(wine winepath -u "$(wine cmd /c echo '%APPDATA%' | tr -d '\r')" | tr -d '\r')/Microsoft/Windows/Start Menu/Programs/Lumetra.lnk"
  rmdir "$(dirname "$installed")" 2>/dev/null || true
  wine reg delete "$key" /f >/dev/null 2>&1 || true
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; exit 1; }

. "$(dirname "$0")/../windows/virtual_display.sh"
start_virtual_display

# The setup's windows, newest last: its pages share one window (whose title Wine gives a trailing space once
# past the first page), a message box comes as a second one.
setup_windows() { xdotool search --onlyvisible --name '^Lumetra Setup ?$' 2>/dev/null || true; }
wait_for_windows() {  # <count> <what>
  for _ in $(seq 1200); do
    [ "$(setup_windows | wc -l)" -ge "$1" ] && return 0
    kill -0 "$app" 2>/dev/null || fail "the setup ended while waiting for $2"
    sleep 0.1
  done
  fail "no $2 within 120 s"
}
press() {  # <keys...>: to the newest window of the setup
  local window
  window=$(setup_windows | tail -n 1)
  xdotool windowfocus "$window" 2>/dev/null || true
  sleep 0.5
  xdotool key "$@"
}

wine "$setup" &
app=$!
wait_for_windows 1 "welcome page"
# A page takes a while to come up under Wine on a busy machine, and a key sent meanwhile is lost.
sleep 3
press alt+n  # Next
sleep 5
press alt+i  # Install
wait_for_windows 2 "message about the missing runtime"
sleep 1  # let Wine finish painting it
import -window root "$artifacts/setup-runtime-notice.png"
echo "message shown: $artifacts/setup-runtime-notice.png"
press n  # No: the download page is not opened
for _ in $(seq 300); do [ "$(setup_windows | wc -l)" -eq 1 ] && break; sleep 0.1; done
[ "$(setup_windows | wc -l)" -eq 1 ] || fail "the message did not close on No"
sleep 5
press alt+r Return  # the finish page: untick "Run Lumetra", then Finish
for _ in $(seq 300); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "the setup did not finish"
status=0
wait "$app" || status=$?
app=""
[ "$status" -eq 0 ] || fail "the setup ended with status $status"
echo "setup: told of the missing runtime and finished"
