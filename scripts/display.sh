# Sourced by the run, test and bench scripts.
# quillbox_ensure_display: keeps a working $DISPLAY, or starts a virtual one
# (Xvfb with the openbox window manager) and says so. The virtual display
# stops when the calling shell exits.
quillbox_display_works() {
  [[ -n "${DISPLAY:-}" ]] && xdpyinfo >/dev/null 2>&1
}

quillbox_ensure_display() {
  quillbox_display_works && return 0
  local fifo number
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  # Own sessions: a Ctrl-C or SIGTERM to our process group must reach the
  # program first, so it can quit in order before its display goes away.
  setsid Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  QUILLBOX_XVFB_PID=$!
  read -r number <"$fifo"
  rm -f "$fifo"
  export DISPLAY=":$number"
  unset WAYLAND_DISPLAY
  setsid openbox --sm-disable >/dev/null 2>&1 &
  QUILLBOX_WM_PID=$!
  # Windows mapped before the window manager runs come up unmanaged and
  # without focus: wait (up to 5 s) until openbox has claimed the screen.
  local _
  for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
  trap 'kill $QUILLBOX_WM_PID $QUILLBOX_XVFB_PID 2>/dev/null || true' EXIT
  echo "No usable \$DISPLAY: started a virtual display $DISPLAY (Xvfb with openbox)." >&2
}
