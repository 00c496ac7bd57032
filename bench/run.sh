#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs every one of them.
# Usage: bench/run.sh [name-filter]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
"$root/scripts/ensure-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLBOX_BUILD_BENCH=ON -DQUILLBOX_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
source "$root/scripts/display.sh"
quillbox_ensure_display
for program in "$build"/bench/bench_*; do
  [[ -f "$program" && -x "$program" ]] || continue
  name=$(basename "$program")
  [[ -z "${1:-}" || "$name" == *"$1"* ]] || continue
  echo "# $name"
  "$program"
done
