#!/usr/bin/env bash
# Renders the main window offscreen with the example case of examples/ (its
# ply, laminate and load, plus two more plies) into docs/main-window.png.
# Usage: scripts/main-window-screenshot.sh [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build=${1:-$here/build/test}
cmake --build "$build" -- -j3 korvan_gui_tests >/dev/null
mkdir -p "$here/docs"
KORVAN_SCREENSHOT_DIR="$here/docs" QT_QPA_PLATFORM=offscreen \
  "$build/bin/korvan_gui_tests" --gtest_filter='QtMainWindowTest.ShowsTheMenusTabsPanesAndTitle' >/dev/null
ls "$here/docs/main-window.png"
