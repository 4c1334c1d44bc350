#!/usr/bin/env bash
# Pictures of the chart window under Xvfb on a copy of a generated shop:
#   screenshots.sh BUILD_DIR SHOP_FOLDER [OUTPUT_DIR]
# The shop is copied to a temporary folder first; the original is never written.
set -euo pipefail
build=${1:?build directory}
shop=${2:?folder with TARVELO.GDB and CONFIG.GDB}
out=${3:-$(cd "$(dirname "$0")/../.." && pwd)/docs/screenshots}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$shop"/TARVELO.GDB "$shop"/CONFIG.GDB "$work"/
ninja -C "$build" charts_screenshots >/dev/null
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$build/tests/charts_screenshots" "$work" "$out" \
  "${PICTURE:-$work/movimentacoes}"
# The chart as "Salvar" writes it (PNG when no extension is given).
if [ -n "${PICTURE_COPY:-}" ]; then cp "$work/movimentacoes.png" "$PICTURE_COPY"; fi
