# Sourced by the Wine checks: start_virtual_display starts an X server of its own, exports DISPLAY and sets
# `xvfb` to its process id for the caller's clean-up. As in the end-to-end harness (tests/e2e/harness/x11.py)
# the server picks a free number itself and listens on an abstract socket only: no socket file that a server
# beside it could replace or remove; and it never starts afresh when its last client leaves, which would
# turn away a client that connects at that moment.
start_virtual_display() {
  local fifo number=""
  fifo=$(mktemp -u) && mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -nolisten unix -noreset 3>"$fifo" >/dev/null 2>&1 &
  xvfb=$!
  read -r -t 60 number <"$fifo" || true
  rm -f "$fifo"
  if [ -z "$number" ]; then
    echo "FAILED: Xvfb did not start"
    return 1
  fi
  export DISPLAY=:$number
}
