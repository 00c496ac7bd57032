#!/usr/bin/env bash
# Screenshot of the search dialog showing a clipboard found in another set,
# its match highlighted, drawn on a private virtual display.
# Usage: scripts/screenshot-search.sh [output.png]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
out="${1:-$root/docs/screenshots/search-dialog.png}"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target search_screenshot >/dev/null
unset DISPLAY
# shellcheck source=display.sh
source "$root/scripts/display.sh"
quillbox_ensure_display 2>/dev/null
trap 'kill "${QUILLBOX_WM_PID:-}" "${QUILLBOX_XVFB_PID:-}" 2>/dev/null || true' EXIT
mkdir -p "$(dirname "$out")"
"$build/tests/ui/search_screenshot" "$out"
