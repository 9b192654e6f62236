#!/usr/bin/env bash
# Renders the main window maximised on a 1600 x 1000 desktop (Xvfb with the
# openbox window manager) with the example case examples/quickstart.kdf open
# in the laminates scenario into docs/main-window.png, and its Database tab
# with the case expanded from the recent cases into docs/database-tab.png.
# Usage: scripts/main-window-screenshot.sh [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build=${1:-$here/build/test}
cmake --build "$build" -- -j3 korvan_gui_tests >/dev/null
mkdir -p "$here/docs"
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
"$here/scripts/walk-under-wm.sh" "$build/bin/korvan_gui_tests" "$shots" >/dev/null
cp "$shots/main-window.png" "$here/docs/main-window.png"
cp "$shots/main-window-database-tab.png" "$here/docs/database-tab.png"
ls "$here/docs/main-window.png" "$here/docs/database-tab.png"
