#!/usr/bin/env bash
# Screenshot of the help viewer showing the help book's grid page, as the
# grid's help button opens it: docs/screenshots/help-viewer.png.
# Usage: scripts/screenshot-help.sh [output.png]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
out="${1:-$root/docs/screenshots/help-viewer.png}"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target quillbox-help quillbox_help_book >/dev/null

home=$(mktemp -d)
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache"
unset DISPLAY XDG_RUNTIME_DIR
# shellcheck source=display.sh
source "$root/scripts/display.sh"
quillbox_ensure_display 2>/dev/null

# What the program hands the viewer before starting it.
mkdir -p "$XDG_CONFIG_HOME"
cat >"$XDG_CONFIG_HOME/org.quillbox.HelpViewer.conf" <<CONF
[General]
Help%20Folder%20Path=$build/share/quillbox/QuillboxHelp
Anchor=grid
Help%20Book%20Folder=QuillboxHelp
CONF

"$build/src/app/quillbox-help" 2>"$home/viewer.log" &
viewer_pid=$!
cleanup() {
  kill "$viewer_pid" 2>/dev/null && wait "$viewer_pid" 2>/dev/null || true
  kill "${QUILLBOX_WM_PID:-}" "${QUILLBOX_XVFB_PID:-}" 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT

viewer_window() { xdotool search --onlyvisible --name 'Quillbox Help$' 2>/dev/null | head -n1; }
for _ in $(seq 100); do
  [[ -n $(viewer_window) ]] && break
  sleep 0.1
done
wid=$(viewer_window)
[[ -n $wid ]] || { echo "screenshot-help: no viewer window" >&2; cat "$home/viewer.log" >&2; exit 1; }
# Placed where the whole window, frame aside, is on the screen.
xdotool windowmove --sync "$wid" 20 40 || true
sleep 1
# xwininfo gives the client area's place on the screen; xdotool counts the frame in.
X=$(xwininfo -id "$wid" | awk '/Absolute upper-left X/ {print $4}')
Y=$(xwininfo -id "$wid" | awk '/Absolute upper-left Y/ {print $4}')
WIDTH=$(xwininfo -id "$wid" | awk '/Width:/ {print $2}')
HEIGHT=$(xwininfo -id "$wid" | awk '/Height:/ {print $2}')
mkdir -p "$(dirname "$out")"
scrot --overwrite --autoselect "$X,$Y,$WIDTH,$HEIGHT" "$out"
echo "saved $out"
