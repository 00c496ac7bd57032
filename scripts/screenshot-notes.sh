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

script_name=screenshot-notes
# shellcheck source=screenshot-support.sh
source "$root/scripts/screenshot-support.sh"
start_quillbox
copy_text text/html '<p>Meeting moved to <b>Thursday 10:30</b>, room <i>Ravel</i>.</p>'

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
