#!/usr/bin/env bash
# Renders every dialog the main window's menus open (on real widgets,
# offscreen, QWidget::grab), the dialogs the gui tests build, the main window
# with the example case, the View page of every object kind, a result window
# with a plot, the graph scaling dialog,
# a picture of every graph kind and a result window with graphs (and its
# printed PDF page), into PNG files of one
# folder a person can page through.
# Usage: scripts/dialog-screenshots.sh [BUILD_DIR] [OUTPUT_DIR]
#        scripts/dialog-screenshots.sh --release [OUTPUT_DIR]
# With --release the pictures come from an optimised build with the tests
# (build/release-tests, configured and built here), as the program runs for a
# user; without it from the test build (default build/test).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
if [[ ${1:-} == --release ]]; then
  build="$here/build/release-tests"
  out=${2:-screenshots/release}
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVAN_TESTS=ON >/dev/null
  cmake --build "$build" --target korvan_gui_tests korvan_results_tests korvan_macro_tests -- -j3 >/dev/null
else
  build=${1:-build/test}
  out=${2:-screenshots}
fi
mkdir -p "$out"
shots=$(cd "$out" && pwd)
run() {
  KORVAN_SCREENSHOT_DIR="$shots" QT_QPA_PLATFORM=offscreen "$build/bin/$1" --gtest_filter="$2" >/dev/null
}
run korvan_gui_tests 'QtDialogTest.TheTemplate*:SpecDialogQtTest.*:DeleteConfirmQtTest.TheTemplate*'
run korvan_gui_tests 'QtSpecDialogTest.TheTemplate*:QtOptionDialogTest.*:QtEditorTest.*'
run korvan_gui_tests 'QtJointDialogTest.TheTemplate*'
run korvan_gui_tests 'QtBeamDialogTest.TheTemplate*'
run korvan_gui_tests 'QtBondedJointDialogTest.TheTemplate*'
run korvan_gui_tests 'QtDesignDialogTest.*'
run korvan_gui_tests 'QtMechJointDialogTest.TheTemplate*'
run korvan_gui_tests 'CaseCopyQtTest.TheTemplate*'
run korvan_gui_tests 'QtPlyEnvDialogTest.*'
run korvan_gui_tests 'EnvelopeDialogQtTest.*'
run korvan_gui_tests 'QtPlyDialogTest.*'
run korvan_gui_tests 'QtSearchViewTest.ASearchListsTheMatchingObjects*'
run korvan_gui_tests 'QtLoadLaminateEditorTest.*'
run korvan_gui_tests 'QtFeExchangeDialogTest.TheTemplate*'
run korvan_gui_tests 'QtFeExportParamsTest.TheTemplate*'
run korvan_gui_tests 'QtTextExportsTest.TheTemplate*'
run korvan_gui_tests 'QtAnsysParamsTest.TheTemplate*'
run korvan_gui_tests 'QtAskaIdeasDialogTest.TheTemplate*'
run korvan_gui_tests 'QtProbSpecDialogTest.*'
run korvan_gui_tests 'QtMainWindowUseTest.TheExampleCaseOpensAndEveryMenuEntry*:QtMainWindowUseTest.ViewOf*'
run korvan_gui_tests 'QtSweepDialogTest.TheTemplate*'
run korvan_gui_tests 'QtSweepDialogTest.ThePlyPropertyReports*'
run korvan_gui_tests 'QtMicroSpecDialogTest.*'
run korvan_gui_tests 'QtCaseBrowserTest.TheDatabaseList*:QtCaseBrowserTest.TheStoreBrowser*'
run korvan_gui_tests 'QtCaseBrowserTest.TheTreeMenu*'
run korvan_results_tests 'ResultWindowTest.APlotPage*:GraphWindowTest.TheScalingDialogOnScreen:GraphWindowTest.EveryGraphKind*'
run korvan_macro_tests 'GraphDataTest.APolarAndALayerGraph*'
ls "$shots"/*.png
