# Sourced by the Wine checks: start_virtual_display starts Xvfb on the first free display number from 90
# on, exports DISPLAY and sets `xvfb` to its process id for the caller's clean-up.
start_virtual_display() {
  local display=90
  while [ -e /tmp/.X11-unix/X$display ] || [ -e /tmp/.X$display-lock ]; do display=$((display + 1)); done
  Xvfb :$display -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  export DISPLAY=:$display
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "FAILED: Xvfb did not start on $DISPLAY"
  return 1
}
