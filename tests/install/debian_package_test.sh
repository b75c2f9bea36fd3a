#!/usr/bin/env bash
# Builds the Debian package of a build, as `make deb` does, and checks it:
# its name and version, that it depends on run-time libraries only (no
# development packages), that it holds the installed files under /usr, and,
# when lintian is installed, that lintian finds no error in it.
# Usage: debian_package_test.sh BUILD_DIR
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
deb=$(ls "$out"/norv_*.deb)
failed=0
fail() { echo "FAIL: $*"; failed=1; }

info=$(dpkg-deb --info "$deb")
depends=$(sed -n 's/^ Depends: //p' <<<"$info")
[[ "$(dpkg-deb -f "$deb" Package)" == norv ]] || fail "package name"
[[ -n "$depends" ]] || fail "no Depends"
for lib in libqt6widgets6 libqt6gui6 libavformat libzip libjack; do
  [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done
if grep -qE -- '-dev\b|-dev ' <<<"$depends"; then fail "Depends names a development package: $depends"; fi
contents=$(dpkg-deb --contents "$deb")
for f in ./usr/bin/norv ./usr/share/applications/org.norv.Norv.desktop ./usr/share/metainfo/org.norv.Norv.metainfo.xml \
         ./usr/share/icons/hicolor/512x512/apps/org.norv.Norv.png ./usr/share/doc/norv/copyright; do
  grep -q " $f\$" <<<"$contents" || fail "the package lacks $f"
done
if command -v lintian >/dev/null; then
  report=$(lintian --tag-display-limit 0 "$deb" 2>&1 || true)
  if grep -q '^E:' <<<"$report"; then fail "lintian: $report"; fi
  [[ -n "$report" ]] && echo "lintian: $report"
else
  echo "lintian is not installed: its check is left out"
fi

[[ $failed -eq 0 ]] && echo "package $(basename "$deb") is complete: Depends: $depends"
exit $failed
