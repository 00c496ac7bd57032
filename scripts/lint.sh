#!/usr/bin/env bash
# clang-format check and clang-tidy over the project's own sources.
# Usage: scripts/lint.sh [--fix]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mapfile -t sources < <(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h')
if [[ "${1:-}" == "--fix" ]]; then
  clang-format -i "${sources[@]}"
else
  clang-format --dry-run -Werror "${sources[@]}"
fi
"$root/scripts/build.sh" "$root/build" >/dev/null
mapfile -t units < <(git ls-files 'src/*.cpp')
run-clang-tidy -quiet -p "$root/build" -j"$(nproc)" "${units[@]/#/$root/}" >/tmp/quillbox-tidy.log 2>&1 || {
  grep -E 'warning:|error:' /tmp/quillbox-tidy.log | sort -u; exit 1; }
echo "lint: clean"
