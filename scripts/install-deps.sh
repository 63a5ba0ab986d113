#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Trelvane needs.
# Idempotent: when everything is already installed it does nothing.
set -euo pipefail

packages=(
  # build
  g++ cmake make pkg-config
  libxml2-dev libzip-dev libicu-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # the window
  tcl8.6-dev tk8.6-dev tkdnd fonts-noto-cjk fonts-arphic-uming
  # the status line's marks (✓ ✗), which the CJK fonts do not draw
  fonts-dejavu-core
  # tests with real clients: a display, an office suite, python-docx, a browser, a Windows cross compiler
  xvfb xauth libreoffice-writer-nogui python3-docx chromium g++-mingw-w64-x86-64-posix
  zip unzip
  # LibreOffice on Linux: its Python bridge, and faces with the metrics of the usual bid fonts
  python3-uno fonts-arphic-ukai fonts-wqy-zenhei fonts-liberation2 fonts-crosextra-carlito
  # fuzzing (scripts/fuzz.sh): clang with libFuzzer and the sanitizers
  clang libclang-rt-14-dev
  # the Linux desktop entry and the Debian package (scripts/build-deb.sh) and their test
  desktop-file-utils lintian x11-utils
  # picture metadata for the anonymity audit (EXIF/XMP/IPTC and PNG text)
  libexiv2-dev libpng-dev
  # the text layer of PDF tenders, for reading their format requirements
  libpoppler-cpp-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
