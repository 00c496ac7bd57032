#!/usr/bin/env bash
# Renders the grid, sets editor and rules screenshots in docs/screenshots from samples.
# Usage: scripts/screenshots.sh [scale]   (scale 2 gives high-DPI pictures)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target grid_screenshot sets_screenshot >/dev/null
mkdir -p "$root/docs/screenshots"
QT_QPA_PLATFORM=offscreen "$build/tests/ui/grid_screenshot" "$root/docs/screenshots" "${1:-1}"
QT_QPA_PLATFORM=offscreen "$build/tests/ui/sets_screenshot" "$root/docs/screenshots"
