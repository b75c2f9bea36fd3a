#!/usr/bin/env bash
# Runs benchmark cases as for a screen-reader user: on a virtual display
# (Qt's accessibility bridge lives in its X11 platform), with a session bus
# of its own on which the accessibility bus is started, and the bridge told
# to stay on. The cases named .../accessible then run; their plain twins are
# skipped (make bench measures those).
#   scripts/bench-accessible.sh build/test/bench/norv_bench [benchmark arguments]
set -eu
bench=$1
shift
exec xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" dbus-run-session -- bash -c '
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null
  export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
  exec "$@"' bench-accessible "$bench" "$@"
