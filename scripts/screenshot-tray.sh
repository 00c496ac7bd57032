#!/usr/bin/env bash
# Screenshots of the tray menu in the running program: starts Quillbox on a
# private virtual display with trayer (an XEmbed tray) in a throw-away home,
# copies texts and pictures from other programs, opens the tray menu with a
# click and saves docs/screenshots/tray-menu.png, then opens a clipboard's
# function menu and saves docs/screenshots/tray-function-menu.png.
# Usage: scripts/screenshot-tray.sh [output folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
out="${1:-$root/docs/screenshots}"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target quillbox >/dev/null

script_name=screenshot-tray
# shellcheck source=screenshot-support.sh
source "$root/scripts/screenshot-support.sh"
# A bus of our own with no StatusNotifierWatcher: the icon goes into trayer.
eval "$(dbus-launch --sh-syntax)"
trayer --edge top --align right --widthtype request --height 24 --transparent false --tint 0x3a3a3a \
  >/dev/null 2>&1 &
trayer_pid=$!
extra_cleanup() { kill "$trayer_pid" "${DBUS_SESSION_BUS_PID:-}" 2>/dev/null || true; }
start_quillbox
copy image/png "$root/src/core/capture/resources/FinderItems.png"
copy_text UTF8_STRING 'https://example.org/quillbox'
copy_text UTF8_STRING $'Jane Roe\n1 Elm Street\nSpringfield, IL 62704'
copy image/png "$root/docs/screenshots/grid-modern.png"
copy_text UTF8_STRING '4711-0815-2342'
copy_text UTF8_STRING 'Quillbox keeps every clipboard you copy.'

exec 3>"$home/control"
# Where the program puts the icon (no argument) or an entry of the open menu
# (titles joined by ">"), as "x y"; fails while it is not on screen.
locate() {
  local answer="$home/where.$RANDOM"
  echo "menu $answer $*" >&3
  wait_for test -s "$answer" || return 1
  local where
  where=$(cat "$answer")
  [[ $where != none ]] && echo "$where"
}
on_screen() { locate "$@" >/dev/null; }
wait_for on_screen
read -r icon_x icon_y <<<"$(locate)"
xdotool mousemove "$icon_x" "$icon_y" click 1
wait_for on_screen "4711-0815-2342"
sleep 0.5
mkdir -p "$out"
screen_width=$(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1] }')
scrot --overwrite --autoselect "$((screen_width - 420)),0,420,470" "$out/tray-menu.png"
echo "saved $out/tray-menu.png"

read -r entry_x entry_y <<<"$(locate "4711-0815-2342")"
xdotool mousemove "$entry_x" "$entry_y"
wait_for on_screen "4711-0815-2342>Paste As Separate Fields"
read -r function_x function_y <<<"$(locate "4711-0815-2342>Paste As Separate Fields")"
xdotool mousemove "$function_x" "$entry_y" mousemove "$function_x" "$function_y"
sleep 0.5
scrot --overwrite --autoselect "$((screen_width - 660)),0,660,600" "$out/tray-function-menu.png"
echo "saved $out/tray-function-menu.png"
