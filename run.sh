#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quillbox on $DISPLAY (or on
# a virtual display when there is none). Arguments go to quillbox.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/ensure-deps.sh"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
source "$root/scripts/display.sh"
quillbox_ensure_display
"$root/build/src/app/quillbox" "$@"
