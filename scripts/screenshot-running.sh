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

script_name=screenshot-running
# shellcheck source=screenshot-support.sh
source "$root/scripts/screenshot-support.sh"
start_quillbox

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
