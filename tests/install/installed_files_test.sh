#!/usr/bin/env bash
# Installs a build into a folder of its own as `make install DESTDIR=...`
# does, checks that everything an installation needs is there, and runs the
# desktop-entry and AppStream validators on what was installed: neither may
# report an error or a warning.
# Usage: installed_files_test.sh BUILD_DIR
set -euo pipefail
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR="$root" cmake --install "$build" --prefix /usr/local >/dev/null
share="$root/usr/local/share"
failed=0
fail() { echo "FAIL: $*"; failed=1; }

[[ -x "$root/usr/local/bin/norv" ]] || fail "no bin/norv"
for f in applications/org.norv.Norv.desktop metainfo/org.norv.Norv.metainfo.xml \
         icons/hicolor/scalable/apps/org.norv.Norv.svg man/man1/norv.1.gz doc/norv/copyright doc/norv/changelog.gz; do
  [[ -s "$share/$f" ]] || fail "no share/$f"
done
for size in 16 22 24 32 48 64 128 256 512; do
  png="$share/icons/hicolor/${size}x${size}/apps/org.norv.Norv.png"
  [[ "$(identify -format '%m %wx%h' "$png" 2>/dev/null)" == "PNG ${size}x${size}" ]] || fail "$png is no ${size}x${size} PNG"
done

out=$(desktop-file-validate "$share/applications/org.norv.Norv.desktop" 2>&1) || fail "desktop-file-validate failed"
[[ -z "$out" ]] || fail "desktop-file-validate: $out"
out=$(appstreamcli validate --no-net "$share/metainfo/org.norv.Norv.metainfo.xml" 2>&1) || fail "appstreamcli: $out"
if grep -qE '^(E|W):' <<<"$out"; then fail "appstreamcli: $out"; fi
# The desktop entry offers every type the importer reads.
mime=$(grep '^MimeType=' "$share/applications/org.norv.Norv.desktop")
for type in audio/wav audio/mpeg audio/ogg audio/flac audio/mp4 audio/aac; do
  [[ "$mime;" == *"$type;"* ]] || fail "MimeType lacks $type"
done
# Help and version answer without a display.
norv=("env" "-u" "DISPLAY" "-u" "QT_QPA_PLATFORM" "$root/usr/local/bin/norv")
"${norv[@]}" --version | grep -qx "Norv [0-9.]*" || fail "norv --version"
"${norv[@]}" --help | grep -q "^Usage: norv \[FILE\]" || fail "norv --help"

[[ $failed -eq 0 ]] && echo "installed files are complete and valid"
exit $failed
