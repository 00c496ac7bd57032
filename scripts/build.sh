#!/usr/bin/env bash
# Configures (once) and builds a tree with every core. Quiet when up to date.
# Usage: scripts/build.sh [--target NAME] [--progress] BUILD_DIR [extra cmake -D options...]
#   --target NAME  builds NAME and what it needs, not the whole tree
#   --progress     shows the build's steps as they go instead of only its errors
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=()
progress=0
while [[ $# -gt 0 ]]; do
  case "$1" in
    --target) target=(--target "$2"); shift 2 ;;
    --progress) progress=1; shift ;;
    *) break ;;
  esac
done
build=$1; shift
if [[ ! -f "$build/build.ninja" ]]; then
  ((progress)) && echo "Configuring the build in $build"
  cmake -S "$root" -B "$build" -G Ninja "$@" >/dev/null
fi
if ((progress)); then
  # A dry run tells whether anything is left to do, so an up-to-date tree
  # stays quiet; otherwise ninja's own [done/total] status shows the way.
  pending=$(cmake --build "$build" "${target[@]}" -- -n | grep -c '^\[' || true)
  if ((pending > 0)); then
    echo "Building${target[1]:+ ${target[1]}} with $(nproc) jobs (a first build takes several minutes)"
    cmake --build "$build" -j"$(nproc)" "${target[@]}"
  fi
  exit 0
fi
log=$(mktemp)
if ! cmake --build "$build" -j"$(nproc)" "${target[@]}" >"$log" 2>&1; then
  cat "$log"; rm -f "$log"; exit 1
fi
rm -f "$log"
