#!/usr/bin/env bash
# Runs every test under CTest with what the tests need around them:
# a virtual display and a JACK server with the dummy driver (its own server
# name, so it never touches a server the user runs). Both are stopped by PID.
set -u
build=$1
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
}
trap cleanup EXIT

# Virtual display for the tests that open real windows.
for n in $(seq 90 140); do
  [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
  Xvfb ":$n" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  export NORV_TEST_DISPLAY=":$n"
  break
done

# JACK server with the dummy driver at 48 kHz, 256-frame periods.
# Servers that were killed leave their entries in JACK's shared-memory
# registry, which holds only a few servers; with no server running, start clean.
if ! pgrep -x jackd >/dev/null; then
  rm -f /dev/shm/jack-shm-registry /dev/shm/jack_sem.* /dev/shm/jack_db-* 2>/dev/null
fi
export JACK_DEFAULT_SERVER="norvtest$$"
export JACK_NO_AUDIO_RESERVATION=1
export JACK_NO_START_SERVER=1
jackd -n "$JACK_DEFAULT_SERVER" -r -d dummy -r 48000 -p 256 >"$build/jackd.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 50); do
  jack_lsp -s "$JACK_DEFAULT_SERVER" >/dev/null 2>&1 && break
  sleep 0.1
done
if ! jack_lsp -s "$JACK_DEFAULT_SERVER" >/dev/null 2>&1; then
  echo "JACK test server did not start:"; cat "$build/jackd.log"; exit 1
fi
export NORV_TEST_JACK=1

cd "$build" && ctest --output-on-failure -j "$(nproc)" --timeout 600
