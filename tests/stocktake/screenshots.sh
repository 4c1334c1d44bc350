#!/usr/bin/env bash
# A whole stock-take of a small shop driven by keyboard and scanner under Xvfb, with
# pictures of the counting and differences tabs and the two PDFs:
# screenshots.sh BUILD_DIR [OUTPUT_DIR]
set -euo pipefail
build=${1:?build directory}
out=${2:-$(cd "$(dirname "$0")/../.." && pwd)/docs/screenshots}
ninja -C "$build" stocktake_screenshots >/dev/null
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$build/tests/stocktake_screenshots" "$out"
