#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quillbox on $DISPLAY (or on
# a virtual display when there is none). Arguments go to quillbox.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/ensure-deps.sh"
# Only the program: the tests and benchmarks are test.sh's and bench/run.sh's.
"$root/scripts/build.sh" --target quillbox --progress "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
source "$root/scripts/display.sh"
quillbox_ensure_display
# Run it as a child and pass INT/TERM on, so it quits in order (saving)
# before a virtual display started above is taken down.
"$root/build/src/app/quillbox" "$@" &
pid=$!
trap 'kill -TERM "$pid" 2>/dev/null || true' INT TERM
while true; do
  status=0
  wait "$pid" || status=$?
  kill -0 "$pid" 2>/dev/null || break
done
exit "$status"
