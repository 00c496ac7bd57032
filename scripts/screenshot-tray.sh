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

home=$(mktemp -d)
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache"
# Never the user's own display: the copies would land on their clipboard.
unset DISPLAY
# shellcheck source=display.sh
source "$root/scripts/display.sh"
quillbox_ensure_display 2>/dev/null
# A bus of our own with no StatusNotifierWatcher: the icon goes into trayer.
eval "$(dbus-launch --sh-syntax)"
trayer --edge top --align right --widthtype request --height 24 --transparent false --tint 0x3a3a3a \
  >/dev/null 2>&1 &
trayer_pid=$!

mkfifo "$home/control"
"$build/src/app/quillbox" --no-first-run-dialog --debug-control "$home/control" 2>"$home/quillbox.log" &
quillbox_pid=$!
cleanup() {
  kill "$quillbox_pid" 2>/dev/null && wait "$quillbox_pid" 2>/dev/null || true
  kill "$trayer_pid" "${DBUS_SESSION_BUS_PID:-}" 2>/dev/null || true
  kill "${QUILLBOX_WM_PID:-}" "${QUILLBOX_XVFB_PID:-}" 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT

wait_for() {
  for _ in $(seq 100); do
    "$@" && return 0
    sleep 0.1
  done
  echo "screenshot-tray: gave up waiting for: $*" >&2
  cat "$home/quillbox.log" >&2
  return 1
}
store_files() { find "$XDG_DATA_HOME/Quillbox" -type f 2>/dev/null | wc -l; }
running() { grep -q "running; saving on" "$home/quillbox.log"; }
wait_for running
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
scrot --overwrite --autoselect "$((screen_width - 420)),0,420,380" "$out/tray-menu.png"
echo "saved $out/tray-menu.png"

read -r entry_x entry_y <<<"$(locate "4711-0815-2342")"
xdotool mousemove "$entry_x" "$entry_y"
wait_for on_screen "4711-0815-2342>Paste As Separate Fields"
read -r function_x function_y <<<"$(locate "4711-0815-2342>Paste As Separate Fields")"
xdotool mousemove "$function_x" "$entry_y" mousemove "$function_x" "$function_y"
sleep 0.5
scrot --overwrite --autoselect "$((screen_width - 660)),0,660,470" "$out/tray-function-menu.png"
echo "saved $out/tray-function-menu.png"
