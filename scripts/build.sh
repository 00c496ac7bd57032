#!/usr/bin/env bash
# Configures (once) and builds a tree with every core. Quiet when up to date.
# Usage: scripts/build.sh BUILD_DIR [extra cmake -D options...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1; shift
if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S "$root" -B "$build" -G Ninja "$@" >/dev/null
fi
log=$(mktemp)
if ! cmake --build "$build" -j"$(nproc)" >"$log" 2>&1; then
  cat "$log"; rm -f "$log"; exit 1
fi
rm -f "$log"
