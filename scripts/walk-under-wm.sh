#!/usr/bin/env bash
# Runs the main-window walk (open the example case, maximise, every menu entry,
# View, print to PDF, close with a changed case) on a real X server: Xvfb with
# a 1600 x 1000 screen and the openbox window manager, as a user's desktop
# would have it. With a folder as second argument the window and the dialogs
# are drawn into it (docs/main-window.png comes from there).
# Usage: scripts/walk-under-wm.sh GUI_TEST_PROGRAM [SCREENSHOT_DIR]
set -euo pipefail
program=$(realpath "$1")
shots=${2:-}
for tool in xvfb-run openbox; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is missing: run scripts/install-deps.sh" >&2
    exit 1
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo 1 >"$work/status"
# The X platform plugin's D-Bus connection keeps a block of libdbus until the
# process ends: not ours, so the leak check of sanitised builds passes it over.
echo "leak:libdbus-1.so" >"$work/lsan.supp"
export LSAN_OPTIONS="suppressions=$work/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# openbox runs the walk once it manages the screen, then is told to exit.
cat >"$work/walk.sh" <<WALK
QT_QPA_PLATFORM=xcb KORVAN_SCREENSHOT_DIR="$shots" "$program" \\
  --gtest_filter='QtMainWindowUseTest.TheExampleCaseOpensAndEveryMenuEntry*' --gtest_brief=1
echo \$? >"$work/status"
openbox --exit
WALK
xvfb-run -a -s "-screen 0 1600x1000x24" openbox --sm-disable --startup "bash $work/walk.sh"
exit "$(cat "$work/status")"
