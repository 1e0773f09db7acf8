#!/usr/bin/env bash
# usage: wine_prefix.sh <prefix> [stop]
# Makes the Wine prefix that the Windows checks share. `wineboot -i` takes a while, so a prefix that was
# finished before is kept; one that was not is made afresh. With "stop": ends the prefix's Wine server,
# which otherwise lingers for a few seconds after the last program.
set -euo pipefail
prefix=$1
export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all
# Without Mono and Gecko: the program needs neither, and Wine would offer to download them. Without the menu
# builder, which would write menu folders and desktop entries into this machine's home folder.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
if [ "${2:-}" = stop ]; then
  wineserver -k 2>/dev/null || true  # fails only when no server runs
  exit 0
fi
[ -f "$prefix/.lumetra-ready" ] && exit 0
rm -rf "$prefix"
mkdir -p "$(dirname "$prefix")"
env -u DISPLAY wineboot -i
wineserver -w
touch "$prefix/.lumetra-ready"
