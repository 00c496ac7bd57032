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

script_name=screenshot-preferences
# shellcheck source=screenshot-support.sh
source "$root/scripts/screenshot-support.sh"
start_quillbox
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
