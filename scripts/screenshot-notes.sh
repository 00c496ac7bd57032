#!/usr/bin/env bash
# Screenshots of the note window and the clipboard editor from the running
# program: starts Quillbox on a private virtual display in a throw-away home,
# opens the note window with the note hotkey (Ctrl+;, the default) and types a
# note, then opens the editor on a formatted clipboard through the test pipe.
# Saves docs/screenshots/note-window.png and edit-clipboard.png.
# Usage: scripts/screenshot-notes.sh [output folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
out="${1:-$root/docs/screenshots}"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target quillbox >/dev/null

home=$(mktemp -d)
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache"
# Never the user's own display: the copies would land on their clipboard.
unset DISPLAY
# shellcheck source=display.sh
source "$root/scripts/display.sh"
quillbox_ensure_display 2>/dev/null

mkfifo "$home/control"
"$build/src/app/quillbox" --no-first-run-dialog --debug-control "$home/control" 2>"$home/quillbox.log" &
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
  echo "screenshot-notes: gave up waiting for: $*" >&2
  cat "$home/quillbox.log" >&2
  return 1
}
running() { grep -q "running; saving on" "$home/quillbox.log"; }
wait_for running

printf '%s' '<p>Meeting moved to <b>Thursday 10:30</b>, room <i>Ravel</i>.</p>' >"$home/copy.html"
xclip -selection clipboard -t text/html -i "$home/copy.html"
store_has_items() { [[ $(find "$XDG_DATA_HOME/Quillbox" -type f | wc -l) -gt 2 ]]; }
wait_for store_has_items

active_is() { [[ $(xdotool getactivewindow getwindowname 2>/dev/null) == "$1" ]]; }
shoot() {
  # The first paint follows the map.
  sleep 0.5
  mkdir -p "$out"
  # The window in front, with its frame and title.
  scrot --overwrite --focused --border "$out/$1"
  echo "saved $out/$1"
}

xdotool key ctrl+semicolon
wait_for active_is "New Note"
xdotool type --delay 20 'Call the printer repair service before Friday.'
xdotool key Tab
xdotool type --delay 20 'Office'
shoot note-window.png
xdotool key Escape

echo "choose 0 Edit..." >"$home/control"
wait_for active_is "Edit Clipboard"
xdotool key Tab
xdotool type --delay 20 'Meeting'
shoot edit-clipboard.png
xdotool key Escape
