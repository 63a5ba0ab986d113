#!/usr/bin/env bash
# The Debian package from build to removal, on this machine: scripts/build-deb.sh builds it into
# a folder of the test's own; lintian finds no error in it (its warnings are printed); apt-get
# installs it; the installed desktop entry is valid and names an installed program and icon;
# the batch checker checks the sample; the window starts under Xvfb and maps a window of class
# Trelvane; apt-get purges it and no file it installed is left.
#
# It installs as root into the system, so it runs only when asked (TRELVANE_TEST_PACKAGE=1), as
# root, and never where a trelvane package is installed already: otherwise it prints SKIPPED.
#   package_round_trip.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$2

skip() { echo "SKIPPED: $*"; exit 0; }
[ "${TRELVANE_TEST_PACKAGE:-}" = 1 ] || skip "installs a package into the system; set TRELVANE_TEST_PACKAGE=1 to run it"
[ "$(id -u)" = 0 ] || skip "installing a package needs root"
if dpkg-query -W -f '${Status}' trelvane 2>/dev/null | grep -q installed; then
  skip "a trelvane package is installed on this machine already; the test leaves it alone"
fi
for tool in lintian desktop-file-validate xvfb-run xwininfo apt-get; do
  command -v "$tool" >/dev/null || skip "$tool is missing (scripts/install-deps.sh installs it)"
done

work=$(mktemp -d)
installed=0
cleanup() {
  [ "$installed" = 1 ] && apt-get purge -y trelvane >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

deb=$("$source_dir/scripts/build-deb.sh" "$build_dir" "$work/dist" | tail -n 1)
[ -f "$deb" ] || fail "build-deb.sh made no package"
echo "== $deb"
dpkg-deb --info "$deb"

echo "== lintian"
lintian --fail-on error --tag-display-limit 0 "$deb" | tee "$work/lintian.txt" || fail "lintian reports errors"

echo "== install"
DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$deb"
installed=1
dpkg-query -L trelvane >"$work/files"

entry=/usr/share/applications/trelvane.desktop
desktop-file-validate "$entry" || fail "the installed desktop entry is not valid"
program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
icon=$(sed -n 's/^Icon=//p' "$entry")
command -v "$program" >/dev/null || fail "the desktop entry starts '$program', which is not on the PATH"
for size in 16 32 48 256; do
  [ -f "/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png" ] || fail "no ${size}px icon named '$icon'"
done

echo "== trelvane-check"
export HOME="$work/home"
mkdir -p "$HOME"
status=0
TRELVANE_OFFICE=none trelvane-check --estimate --out "$work/out" "$source_dir/samples/技术标示例.docx" || status=$?
[ "$status" -le 1 ] || fail "trelvane-check ended with $status"
find "$work/out" -name '*.html' | grep -q . || fail "trelvane-check wrote no report"

echo "== trelvane under Xvfb"
# The disclaimer is the first window; the test sees it mapped with the program's class, the
# program being started through the link in /usr/bin as the desktop entry starts it.
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  trelvane & pid=$!
  for _ in $(seq 100); do
    if xwininfo -root -tree | grep -q "(\"trelvane\" \"Trelvane\")"; then
      kill "$pid"; wait "$pid" 2>/dev/null; exit 0
    fi
    kill -0 "$pid" 2>/dev/null || { echo "trelvane ended before showing a window" >&2; exit 1; }
    sleep 0.1
  done
  kill "$pid"; echo "no window of class Trelvane within 10 s" >&2; exit 1
' || fail "the window did not start"

echo "== purge"
apt-get purge -y trelvane
installed=0
left=0
while IFS= read -r path; do
  [ "$path" = /. ] && continue
  if [ -L "$path" ] || { [ -e "$path" ] && [ ! -d "$path" ]; }; then
    echo "left behind: $path" >&2
    left=1
  fi
done <"$work/files"
for dir in /usr/lib/trelvane /usr/share/doc/trelvane; do
  [ ! -e "$dir" ] || { echo "left behind: $dir" >&2; left=1; }
done
[ "$left" = 0 ] || fail "the purged package left files behind"
echo "== passed"
