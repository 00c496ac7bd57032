#!/usr/bin/env bash
# Renders the program's icon (data/icons/org.quillbox.Quillbox.svg) into the
# PNG sizes that are installed beside it. Run it after changing the SVG and
# commit the PNGs: the build itself needs no SVG renderer.
set -euo pipefail
cd "$(dirname "$0")/../data/icons"
command -v rsvg-convert >/dev/null || { echo "render-icons: rsvg-convert (librsvg2-bin) is missing" >&2; exit 1; }
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "${size}x${size}"
  rsvg-convert -w "$size" -h "$size" org.quillbox.Quillbox.svg -o "${size}x${size}/org.quillbox.Quillbox.png"
done
