#!/usr/bin/env bash
# Screenshot of the running program: starts Quillbox on a private virtual
# display in a throw-away home, copies a text, an HTML fragment and a PNG from
# other programs, brings the grid up with the main hotkey (Ctrl-/, the
# default) and saves the panel as docs/screenshots/grid-running.png.
# Usage: scripts/screenshot-running.sh [output.png]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
out="${1:-$root/docs/screenshots/grid-running.png}"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target quillbox >/dev/null

home=$(mktemp -d)
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache"
# Never the user's own display: the copies would land on their clipboard.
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

# Polls a command for up to ten seconds.
wait_for() {
  for _ in $(seq 100); do
    "$@" && return 0
    sleep 0.1
  done
  echo "screenshot-running: gave up waiting for: $*" >&2
  cat "$home/quillbox.log" >&2
  return 1
}
store_files() { find "$XDG_DATA_HOME/Quillbox" -type f 2>/dev/null | wc -l; }
running() { grep -q "running; saving on" "$home/quillbox.log"; }
wait_for running

# Each copy is saved as one more file in the store before the next comes.
copy() {
  local before
  before=$(store_files)
  xclip -selection clipboard -t "$1" -i "$2"
  wait_for store_grew "$before"
}
store_grew() { [[ $(store_files) -gt $1 ]]; }
copy_text() {
  local file="$home/copy.$RANDOM"
  printf '%s' "$2" >"$file"
  copy "$1" "$file"
}
copy image/png "$root/src/core/capture/resources/FinderItems.png"
copy_text text/html '<p>Meeting moved to <b>Thursday 10:30</b>, room <i>Ravel</i>.</p>'
copy_text UTF8_STRING 'https://example.org/quillbox'
copy_text UTF8_STRING $'Jane Roe\n1 Elm Street\nSpringfield, IL 62704'
copy_text UTF8_STRING 'Quillbox keeps every clipboard you copy.'

xdotool key ctrl+slash
grid_window() { xdotool search --onlyvisible --name '^Clipboards$' 2>/dev/null | head -n1; }
grid_active() { [[ -n $(grid_window) && $(xdotool getactivewindow 2>/dev/null) == "$(grid_window)" ]]; }
wait_for grid_active
wid=$(grid_window)
# The first paint follows the map.
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$wid")"
mkdir -p "$(dirname "$out")"
scrot --overwrite --autoselect "$X,$Y,$WIDTH,$HEIGHT" "$out"
echo "saved $out"
