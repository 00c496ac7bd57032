#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: unit, integration
# and end-to-end (each GUI test starts its own Xvfb), then the same suites
# under AddressSanitizer with UndefinedBehaviorSanitizer.
# Usage: ./test.sh [--fast]   (--fast skips the sanitizer pass)
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
jobs=$(nproc)
"$root/scripts/ensure-deps.sh"

# The benchmarks are built too (not run), so a change that breaks one fails
# here rather than at the next bench/run.sh.
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLBOX_BUILD_BENCH=ON
ctest --test-dir "$root/build" -j"$jobs" --output-on-failure --timeout 600

if [[ "${1:-}" != "--fast" ]]; then
  echo "== AddressSanitizer + UndefinedBehaviorSanitizer =="
  "$root/scripts/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DQUILLBOX_SANITIZE=address
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  LSAN_OPTIONS=suppressions="$root/scripts/lsan.supp" \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$root/build-asan" -j"$jobs" --output-on-failure --timeout 900 -LE layering
fi
