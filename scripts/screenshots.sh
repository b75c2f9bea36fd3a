#!/usr/bin/env bash
# Saves pictures of Norv's window (both themes, all three views, the credits
# dialog, the narrow layout) to build/screenshots, drawn on a virtual display.
# Usage: scripts/screenshots.sh BUILD/norv   (norv_screenshots sits beside it)
set -eu
app=$1
shooter="$(dirname "$app")/norv_screenshots"
out=${SCREENSHOT_DIR:-build/screenshots}
[[ -x "$shooter" ]] || { echo "missing $shooter (build the test tree first)"; exit 1; }
mkdir -p "$out"
xvfb-run -a -s "-screen 0 1600x1000x24" "$shooter" "$out"
echo "screenshots in $out"
