#!/usr/bin/env bash
# Installs the Debian package of a build on a fresh, minimal Debian 12 as a
# user does (`apt-get install ./norv_*.deb`, from the mirror this machine
# uses) and starts what it installed, inside a chroot: --version, --help and
# the window itself for a few seconds, with no sound server, on the offscreen
# platform and, during a full test run, on its X server. Fails when the
# package lacks anything it needs at run time: a library or Qt plugin that
# does not resolve, a program that does not start, quits by itself, complains
# of a missing library or plugin, or does not end on SIGTERM; or when its
# desktop entry and icon are not where menus look.
# Only the package's Depends are installed (no Recommends): they alone must
# be enough.
# The bare system is made with debootstrap once per build folder and kept
# there as a tarball; every run unpacks it anew, so each run is a fresh
# machine. Downloaded packages are kept beside it for the next run.
# Needs root, debootstrap and the Debian mirror: without them it is skipped
# (exit 77) with the reason.
# Usage: fresh_install_test.sh BUILD_DIR [PACKAGE.deb]
set -euo pipefail
suite=bookworm

skip() { echo "SKIPPED: $*"; exit 77; }
failed=0
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }

# Runs a command in the fresh system as a user's login shell would, with a
# UTF-8 locale and nothing of this machine's environment.
in_root() {
  chroot "$root" env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}

# Processes whose root directory is the fresh system (norv, or a daemon a
# package's scripts started), ended by PID.
end_processes_inside() {
  local link pid
  for link in /proc/[0-9]*/root; do
    [[ "$(readlink "$link" 2>/dev/null)" == "$root" ]] || continue
    pid=${link#/proc/}; pid=${pid%/root}
    kill -KILL "$pid" 2>/dev/null || true
  done
}

# The part that needs the kernel's file systems in the fresh system: run in
# a mount namespace of its own, so no mount outlives it even when killed.
if [[ ${1:-} == --inside ]]; then
  root=$2 archives=$3 deb=$4 sources=$5 display=$6 work=$(dirname "$2")
  unmount() {
    end_processes_inside
    for m in tmp/.X11-unix var/cache/apt/archives dev/shm proc; do
      mountpoint -q "$root/$m" && { umount "$root/$m" || umount -l "$root/$m"; }
    done
  }
  trap unmount EXIT
  mount -t proc proc "$root/proc"
  mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
  mount --bind "$archives" "$root/var/cache/apt/archives"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  cp "$sources" "$root/etc/apt/sources.list"
  # No service of an installed package is started in a chroot.
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod +x "$root/usr/sbin/policy-rc.d"
  cp "$deb" "$root/tmp/"
  mkdir -p "$root/tmp/.X11-unix"
  in_root chown -R _apt:root /var/cache/apt/archives/partial

  in_root apt-get update -q >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; echo "FAIL: apt-get update"; exit 1; }
  if ! in_root sh -c 'cd /tmp && apt-get install -y -q --no-install-recommends ./norv_*.deb' >>"$work/apt.log" 2>&1; then
    cat "$work/apt.log"; echo "FAIL: the package does not install"; exit 1
  fi
  in_root apt-get autoclean -q >/dev/null 2>&1 || true
  in_root test -x /usr/bin/norv || { echo "FAIL: the package installs no /usr/bin/norv"; exit 1; }

  # Every library of the binary and of every Qt plugin installed resolves.
  unresolved=$(in_root sh -c 'for f in /usr/bin/norv $(find /usr/lib/*/qt6/plugins -name "*.so"); do
                                ldd "$f" | sed -n "s|^|$f: |; /not found/p"; done')
  [[ -z "$unresolved" ]] || fail "libraries that do not resolve:"$'\n'"$unresolved"
  for platform in offscreen xcb; do
    in_root sh -c "ls /usr/lib/*/qt6/plugins/platforms/libq$platform.so" >/dev/null 2>&1 ||
      fail "Qt's $platform platform plugin is not installed"
  done

  version=$(in_root norv --version 2>&1) && [[ "$version" =~ ^Norv\ [0-9.]+$ ]] || fail "norv --version: $version"
  help=$(in_root norv --help 2>&1) && [[ "$help" == "Usage: norv [FILE]"* ]] || fail "norv --help: $help"

  # The window for a few seconds with no sound server (the silent device):
  # it keeps running, complains of nothing missing and ends on SIGTERM.
  # Usage: run_window NAME ENV... (NAME names its log)
  run_window() {
    local name=$1 log=$work/norv-$1.log status=0 failed_before=$failed
    shift
    in_root sh -c 'mkdir -p -m 700 /run/user/0 && exec env XDG_RUNTIME_DIR=/run/user/0 "$@" norv' sh "$@" >"$log" 2>&1 &
    local norv=$!
    sleep 5
    if kill -0 "$norv" 2>/dev/null; then
      kill -TERM "$norv"
      for _ in $(seq 1 100); do kill -0 "$norv" 2>/dev/null || break; sleep 0.1; done
      if kill -0 "$norv" 2>/dev/null; then
        fail "$name: norv still runs 10 s after SIGTERM"
        kill -KILL "$norv"
      fi
      wait "$norv" || status=$?
      [[ $status -eq 143 ]] || fail "$name: norv ended with status $status on SIGTERM, not by the signal"
    else
      wait "$norv" || status=$?
      fail "$name: norv quit by itself within 5 s, status $status"
    fi
    local complaints
    complaints=$(grep -iE 'error while loading shared|cannot open shared object|cannot load library|could not (load|find) the qt platform plugin|failed to start|undefined symbol|not found|cannot find font|failed to load' "$log" || true)
    [[ -z "$complaints" ]] || fail "$name: norv complained of something missing:"$'\n'"$complaints"
    [[ $failed -eq $failed_before ]] || { echo "norv printed ($name):"; cat "$log"; }
  }
  run_window offscreen QT_QPA_PLATFORM=offscreen
  # On the test run's own X server (scripts/run-tests.sh), when there is one,
  # as a desktop starts it: the xcb plugin and its GL integration loaded.
  if [[ -n "$display" && -S /tmp/.X11-unix/X${display#:} ]]; then
    mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
    run_window xcb QT_QPA_PLATFORM=xcb DISPLAY="$display"
  else
    echo "no X display: the window was started on the offscreen platform only"
  fi

  # What a desktop's menu finds: the entry, the program it starts, its icon.
  share=$root/usr/share
  entry=$share/applications/org.norv.Norv.desktop
  if [[ -s "$entry" ]]; then
    program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
    in_root sh -c "command -v '$program'" >/dev/null || fail "the desktop entry starts '$program', which is not installed"
    icon=$(sed -n 's/^Icon=//p' "$entry")
    [[ -s "$share/icons/hicolor/scalable/apps/$icon.svg" && -s "$share/icons/hicolor/48x48/apps/$icon.png" ]] ||
      fail "the icon '$icon' is not in the hicolor theme"
  else
    fail "no /usr/share/applications/org.norv.Norv.desktop"
  fi
  [[ -s "$share/metainfo/org.norv.Norv.metainfo.xml" ]] || fail "no /usr/share/metainfo/org.norv.Norv.metainfo.xml"
  exit $((failed > 0))
fi

started=$SECONDS
[[ $# -ge 1 ]] || { echo "Usage: $0 BUILD_DIR [PACKAGE.deb]"; exit 2; }
build=$(cd "$1" && pwd)
[[ $(id -u) -eq 0 ]] || skip "a fresh system is made with debootstrap and entered with chroot, which need root"
command -v debootstrap >/dev/null || skip "debootstrap is not installed (it is in scripts/deps.txt: make deps)"
unshare --mount --propagation private sh -c 'mount -t tmpfs tmpfs /mnt' 2>/dev/null ||
  skip "this machine lets us mount nothing in a mount namespace of our own"

# The mirror this machine takes Debian 12 from, and its other suites of it
# (updates, security), which a fresh installation uses as well.
debian_sources() {
  local f apt=${1:-/etc/apt}
  for f in "$apt"/sources.list "$apt"/sources.list.d/*.list; do
    if [[ -f $f ]]; then
      awk '$1 == "deb" { i = 2; if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ } print $i, $(i + 1) }' "$f"
    fi
  done
  for f in "$apt"/sources.list.d/*.sources; do
    [[ -f $f ]] || continue
    awk 'BEGIN { RS = ""; FS = "\n" }
      { types = uris = suites = ""; enabled = 1
        for (n = 1; n <= NF; n++) {
          if ($n ~ /^Types:/) types = substr($n, 7)
          else if ($n ~ /^URIs:/) uris = substr($n, 6)
          else if ($n ~ /^Suites:/) suites = substr($n, 8)
          else if ($n ~ /^Enabled: *no/) enabled = 0
        }
        if (!enabled || types !~ /(^| )deb( |$)/) next
        nu = split(uris, u, " "); ns = split(suites, s, " ")
        for (a = 1; a <= nu; a++) for (b = 1; b <= ns; b++) print u[a], s[b] }' "$f"
  done
}
sources_list=$(debian_sources | awk -v s=$suite '$2 == s || $2 == s "-updates" || $2 == s "-security" { print "deb " $1 " " $2 " main" }' | awk '!seen[$0]++')
mirror=$(awk -v s=$suite '$3 == s { print $2; exit }' <<<"$sources_list")
[[ -n "$mirror" ]] || skip "this machine's apt sources name no mirror of Debian $suite"
wget -q --spider --timeout=20 --tries=2 "$mirror/dists/$suite/InRelease" ||
  skip "the Debian mirror $mirror does not answer (no network?)"

work=$build/fresh-install
mkdir -p "$work/archives/partial"
# One run at a time per build folder.
exec 9>"$work/lock"
flock 9
root=$work/root
out=$(mktemp -d)
# Also what a run that was killed left behind. Its mounts were in its own
# namespace and are gone from ours.
remove_root() {
  end_processes_inside
  if grep -q " $root[/ ]" /proc/self/mountinfo; then
    echo "FAIL: file systems are mounted in $root: it is left in place"; return 1
  fi
  rm -rf "$root"
}
trap 'remove_root; rm -rf "$out"' EXIT
remove_root

if [[ $# -ge 2 ]]; then
  deb=$(realpath "$2")
else
  (cd "$build" && cpack -G DEB -B "$out" >/dev/null)
  deb=$(ls "$out"/norv_*.deb)
fi
echo "$sources_list" >"$out/sources.list"

base=$work/$suite-minbase-$(sha1sum <<<"$mirror" | cut -c1-8).tar.gz
if [[ ! -s "$base" ]]; then
  echo "making a minimal Debian $suite from $mirror (once for this build folder)"
  if ! unshare --mount --propagation private debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$work/debootstrap.log" 2>&1; then
    tail -20 "$work/debootstrap.log"; echo "FAIL: debootstrap"; exit 1
  fi
  rm -f "$root"/var/cache/apt/archives/*.deb
  tar -C "$root" --numeric-owner -czf "$base.part" . && mv "$base.part" "$base"
  remove_root
fi
mkdir "$root"
tar -C "$root" --numeric-owner -xzf "$base"

status=0
unshare --mount --propagation private bash "$0" --inside "$root" "$work/archives" "$deb" "$out/sources.list" \
  "${NORV_TEST_DISPLAY:-}" || status=$?
if [[ $status -eq 0 ]]; then
  echo "$(basename "$deb") installs on a fresh Debian $suite and norv starts there ($((SECONDS - started)) s)"
fi
exit $status
