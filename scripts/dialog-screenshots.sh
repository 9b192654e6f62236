#!/usr/bin/env bash
# Renders the dialogs that the gui tests build offscreen (QWidget::grab), a
# result window with a plot, the graph scaling dialog, a picture of every graph
# kind and a result window with graphs (and their printed PDF page) into PNG
# files, for a look at their layout.
# Usage: scripts/dialog-screenshots.sh [BUILD_DIR] [OUTPUT_DIR]
set -euo pipefail
build=${1:-build/test}
out=${2:-screenshots}
mkdir -p "$out"
KORVAN_SCREENSHOT_DIR=$(cd "$out" && pwd) QT_QPA_PLATFORM=offscreen \
  "$build/bin/korvan_gui_tests" --gtest_filter='QtDialogTest.TheTemplate*' >/dev/null
KORVAN_SCREENSHOT_DIR=$(cd "$out" && pwd) QT_QPA_PLATFORM=offscreen \
  "$build/bin/korvan_results_tests" \
  --gtest_filter='ResultWindowTest.APlotPage*:GraphWindowTest.TheScalingDialogOnScreen:GraphWindowTest.EveryGraphKind*' \
  >/dev/null
ls "$out"/*.png
