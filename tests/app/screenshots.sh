#!/usr/bin/env bash
# Pictures of the login, accounts and company windows under Xvfb, with a window manager
# drawing the titles: screenshots.sh BUILD_DIR [OUTPUT_DIR]. Needs openbox.
set -euo pipefail
build=${1:?build directory}
out=${2:-$(cd "$(dirname "$0")/../.." && pwd)/docs/screenshots}
ninja -C "$build" app_screenshots >/dev/null
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" \
  sh -c 'openbox & wm=$!; sleep 1; "$0" "$1"; rc=$?; kill $wm; exit $rc' "$build/tests/app_screenshots" "$out"
