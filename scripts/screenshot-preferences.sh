#!/usr/bin/env bash
# Screenshots of the preferences window, one per tab, from the running
# program on a private virtual display in a throw-away home: a second start
# of Quillbox opens the window (the display has no tray), Ctrl+Page Down
# moves from tab to tab. Saves docs/screenshots/preferences-<tab>.png.
# Usage: scripts/screenshot-preferences.sh [output folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
out="${1:-$root/docs/screenshots}"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target quillbox >/dev/null

home=$(mktemp -d)
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache"
export XDG_RUNTIME_DIR="$home/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
unset DISPLAY
# shellcheck source=display.sh
source "$root/scripts/display.sh"
quillbox_ensure_display 2>/dev/null

"$build/src/app/quillbox" --no-first-run-dialog 2>"$home/quillbox.log" &
quillbox_pid=$!
cleanup() {
  kill "$quillbox_pid" 2>/dev/null && wait "$quillbox_pid" 2>/dev/null || true
  kill "${QUILLBOX_WM_PID:-}" "${QUILLBOX_XVFB_PID:-}" 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT

wait_for() {
  for _ in $(seq 100); do
    "$@" && return 0
    sleep 0.1
  done
  echo "screenshot-preferences: gave up waiting for: $*" >&2
  cat "$home/quillbox.log" >&2
  return 1
}
running() { grep -q "running; saving" "$home/quillbox.log"; }
wait_for running
"$build/src/app/quillbox" >/dev/null
window() { xdotool search --onlyvisible --name '^Quillbox Preferences$' 2>/dev/null | head -n1; }
active() { [[ -n $(window) && $(xdotool getactivewindow 2>/dev/null) == "$(window)" ]]; }
wait_for active
wid=$(window)
mkdir -p "$out"
for tab in basic tray pasting hotkeys key-modifiers; do
  # The tab's first paint follows the switch.
  sleep 0.5
  # The focused window with its frame.
  scrot --overwrite --focused --border "$out/preferences-$tab.png"
  echo "saved $out/preferences-$tab.png"
  xdotool key ctrl+Tab
done
