#!/usr/bin/env bash
# Builds the Debian package dist/trelvane_<version>_amd64.deb from the CMake build in build/
# (configured and built here when needed): the window and the batch checker, the window's
# resources, the desktop entry and the theme's icons, the copyright and the changelog. The
# shared libraries the programs link are declared as dependencies (dpkg-shlibdeps); LibreOffice
# and the CJK fonts are recommended, since the checks run without them in the fast mode, and so
# is tkdnd, which brings dropping files on the window.
# The version is APP_VERSION of app/gui/constants.h. An existing package of the same name is
# kept: the script stops with a message instead of overwriting it.
#   scripts/build-deb.sh [build-folder [output-folder]]    (build and dist by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=${2:-dist}

version=$(sed -n 's/.*APP_VERSION = "v\{0,1\}\([0-9][0-9.]*\)".*/\1/p' app/gui/constants.h)
if [ -z "$version" ]; then
  echo "无法从 app/gui/constants.h 读出版本号（APP_VERSION）" >&2
  exit 1
fi
arch=$(dpkg --print-architecture)
package="$out/trelvane_${version}_${arch}.deb"
if [ -e "$package" ]; then
  echo "安装包已存在，未覆盖：$package（如需重建请先移走它）" >&2
  exit 1
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
nice cmake --build "$build" -j2 --target trelvane trelvane-check

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
pkg="$stage/trelvane"
DESTDIR="$pkg" cmake --install "$build" --prefix /usr --strip >/dev/null
python3 resources/make_icons.py --hicolor "$pkg/usr/share/icons/hicolor"

doc="$pkg/usr/share/doc/trelvane"
mkdir -p "$doc"
cat >"$doc/copyright" <<COPYRIGHT
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: trelvane
Upstream-Contact: 墨衡 (Trelvane) maintainers <maintainers@users.noreply.c-seed-05b618fc.example>

Files: *
Copyright: 2025-2026 墨衡 (Trelvane) maintainers
License: proprietary
 All rights reserved. The program is distributed to its users as is, under the terms shown in
 the window's disclaimer and About dialog.
COPYRIGHT
# A native package: its history is the program's own, one entry per released version.
date=$(date -R -d "@$(git log -1 --format=%ct 2>/dev/null || date +%s)")
gzip -9n >"$doc/changelog.gz" <<CHANGELOG
trelvane ($version) unstable; urgency=medium

  * Release $version: the window (trelvane) and the batch checker
    (trelvane-check), with a desktop entry that opens .docx, .doc and .wps
    documents.

 -- 墨衡 (Trelvane) maintainers <maintainers@users.noreply.c-seed-05b618fc.example>  $date
CHANGELOG

# dpkg-shlibdeps reads the package's name from a debian/control beside it.
mkdir -p "$stage/debian"
printf 'Source: trelvane\n\nPackage: trelvane\nArchitecture: any\n' >"$stage/debian/control"
depends=$(cd "$stage" && dpkg-shlibdeps -O -e trelvane/usr/lib/trelvane/trelvane -e trelvane/usr/bin/trelvane-check 2>/dev/null |
          sed -n 's/^shlibs:Depends=//p')
if [ -z "$depends" ]; then
  echo "无法算出程序所需的共享库（dpkg-shlibdeps 失败）" >&2
  exit 1
fi

mkdir -p "$pkg/DEBIAN"
size=$(du -sk --exclude=DEBIAN "$pkg" | cut -f1)
cat >"$pkg/DEBIAN/control" <<CONTROL
Package: trelvane
Version: $version
Architecture: $arch
Maintainer: 墨衡 (Trelvane) maintainers <maintainers@users.noreply.c-seed-05b618fc.example>
Installed-Size: $size
Depends: $depends
Recommends: libreoffice-writer-nogui | libreoffice-writer, python3-uno, tkdnd, fonts-noto-cjk, fonts-arphic-uming, fonts-wqy-zenhei, fonts-liberation2, fonts-crosextra-carlito
Section: text
Priority: optional
Homepage: https://example.invalid/trelvane
Description: checker of anonymous bid documents (墨衡)
 墨衡 (Trelvane) checks Chinese anonymous-bid documents (.docx, .doc, .wps)
 against a tender's format rules (paper, margins, fonts, line spacing,
 colours, headers and footers, pictures) and for words that would reveal
 the bidder, and writes a report and a marked copy.
 .
 The package holds the desktop window (trelvane) and the batch checker
 (trelvane-check). Page numbers are exact with LibreOffice installed.
CONTROL
( cd "$pkg" && find usr -type f -exec md5sum {} + | sort -k2 ) >"$pkg/DEBIAN/md5sums"
find "$pkg" -type d -exec chmod 0755 {} +
find "$pkg/usr/share" -type f -exec chmod 0644 {} +
chmod 0644 "$pkg/DEBIAN/control" "$pkg/DEBIAN/md5sums" "$pkg/usr/lib/trelvane/resources/"*

mkdir -p "$out"
dpkg-deb --root-owner-group -Zxz --build "$pkg" "$package" >/dev/null
echo "$package"
