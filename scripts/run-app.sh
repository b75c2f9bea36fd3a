#!/usr/bin/env bash
# Starts Norv, or says in one line why it cannot.
set -u
app=$1
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "Norv needs a graphical display (no DISPLAY or WAYLAND_DISPLAY is set); try: xvfb-run -a $app"
  exit 1
fi
exec "$app"
