#!/usr/bin/env bash
# A picture of the movement history window under Xvfb: screenshots.sh BUILD_DIR [OUTPUT_DIR]
set -euo pipefail
build=${1:?build directory}
out=${2:-$(cd "$(dirname "$0")/../.." && pwd)/docs/screenshots}
ninja -C "$build" history_screenshots >/dev/null
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$build/tests/history_screenshots" "$out"
