#!/usr/bin/env bash
# Builds Trelvane for 64-bit Windows on Debian and packs the installer.
#
#   scripts/build-windows.sh            libraries (cached), both programs, dist/Trelvane-<version>-setup.exe
#   scripts/build-windows.sh --libs     only the libraries
#   scripts/build-windows.sh --no-installer
#   scripts/build-windows.sh --if-cached  all of it, but only when every library is cached already
#
# The libraries (ICU, libxml2, libzip, Tcl, Tk) are built from Debian's own source packages with
# the mingw-w64 cross compiler (POSIX threads) and cached outside the checkout in
# ${TRELVANE_MINGW_CACHE:-~/.cache/trelvane-mingw}/<key>, the key naming the source versions, the compiler
# and this recipe, so only a cold machine pays for them. The programs are built into build-windows/.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

libs_only=0
installer=1
if_cached=0
for arg in "$@"; do
  case $arg in
    --libs) libs_only=1 ;;
    --no-installer) installer=0 ;;
    --if-cached) if_cached=1 ;;
    *) echo "用法: $0 [--libs] [--no-installer] [--if-cached]" >&2; exit 2 ;;
  esac
done

HOST=x86_64-w64-mingw32
JOBS=${JOBS:-$(nproc)}
# Bump when the way the libraries are built changes, so the cache is rebuilt.
RECIPE=3
SOURCES=(icu libxml2 libzip tcl8.6 tk8.6 libpng1.6 expat exiv2)

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
apt_install() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "== 安装 ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq -o DPkg::Lock::Timeout=900 \
    --no-install-recommends "${missing[@]}" >/dev/null
}

# ---- tools -------------------------------------------------------------------------------------
apt_install g++ make cmake pkg-config python3 dpkg-dev xz-utils \
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev icu-devtools \
  nlohmann-json3-dev nsis wine wine64 \
  xvfb xdotool imagemagick locales  # the tests under Wine: the `wine` command (package wine), a display, clicks, screenshots, zh_CN

# The tests under Wine run the programs under a Chinese system locale (code page 936).
if ! locale -a 2>/dev/null | grep -ci '^zh_CN\.utf-\?8$' >/dev/null; then
  $SUDO sed -i 's/^# *zh_CN.UTF-8 UTF-8/zh_CN.UTF-8 UTF-8/' /etc/locale.gen
  $SUDO locale-gen >/dev/null
fi

# `apt-get source` needs the deb-src entries, which a default Debian installation leaves out.
if ! apt-cache showsrc --only-source icu 2>/dev/null | grep -c "^Version:" >/dev/null; then
  echo "== 启用 Debian 源码包 (deb-src)"
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  $SUDO tee /etc/apt/sources.list.d/trelvane-deb-src.sources >/dev/null <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $codename $codename-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: $codename-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  $SUDO apt-get update -qq
fi

CC=$HOST-gcc-posix
CXX=$HOST-g++-posix

# ---- the library cache ---------------------------------------------------------------------------
source_versions=$(apt-cache showsrc --only-source "${SOURCES[@]}" | grep -E '^(Package|Version):')
key=$( { echo "recipe $RECIPE"; echo "$source_versions"; $CXX --version | head -1; } | sha256sum | cut -c1-16)
CACHE=${TRELVANE_MINGW_CACHE:-$HOME/.cache/trelvane-mingw}/$key
PREFIX=$CACHE/prefix
WORK=$CACHE/work
# ICU installs its static data library into bin/, which it does not create itself.
mkdir -p "$PREFIX/bin" "$PREFIX/lib" "$WORK"
echo "== 库缓存: $CACHE"

stamp() { echo "$CACHE/.$1.done"; }
if [ $if_cached -eq 1 ]; then
  # The steps whose stamps make a complete cache; the test command reads the same list.
  for step in $(cat "$ROOT/scripts/windows_library_steps"); do
    if [ ! -e "$(stamp $step)" ]; then
      echo "Windows 库尚未缓存（缺 $step），跳过 Windows 构建"
      exit 0
    fi
  done
fi
fetch() {  # fetch <source package>: unpacked into $WORK/src/<package>, printed
  local pkg=$1 dir=$WORK/src/$1
  if [ ! -d "$dir" ]; then
    mkdir -p "$WORK/dl/$pkg" "$WORK/src"
    # The newest version first; a mirror may list a version whose files it no longer serves.
    local version ok=0
    for version in $(apt-cache showsrc --only-source "$pkg" | sed -n 's/^Version: //p' | sort -r -V); do
      rm -f "$WORK/dl/$pkg"/*
      if (cd "$WORK/dl/$pkg" && apt-get source -qq --download-only "$pkg=$version" >/dev/null 2>&1); then
        ok=1; break
      fi
    done
    [ $ok -eq 1 ] || { echo "无法下载 $pkg 的源码包" >&2; return 1; }
    (cd "$WORK/dl/$pkg" && dpkg-source -x --no-check ./*.dsc "$dir" >/dev/null)
  fi
  echo "$dir"
}
timed() {  # timed <name> <function>: runs once per cache, reports the time
  local name=$1; shift
  [ -e "$(stamp "$name")" ] && return 0
  # TRELVANE_WIN_STEPS="tcl tk" builds only those libraries (to build several at once by hand).
  [ -n "${TRELVANE_WIN_STEPS:-}" ] && [[ " $TRELVANE_WIN_STEPS " != *" $name "* ]] && return 0
  echo "== 构建 $name"
  local start=$SECONDS
  # A subshell of its own, so that the first failing command of a step ends it.
  set +e
  (set -e; "$@") >"$WORK/$name.log" 2>&1
  local status=$?
  set -e
  if [ $status -ne 0 ]; then
    echo "构建 $name 失败, 见 $WORK/$name.log" >&2
    tail -30 "$WORK/$name.log" >&2
    exit 1
  fi
  echo "   $name: $((SECONDS - start)) s"
  touch "$(stamp "$name")"
}

build_icu_host() {
  local src; src=$(fetch icu)
  # ICU's cross build runs the data tools of a native ICU of the same version. Debian's own
  # icu-devtools are those tools when their version matches the source (building them takes
  # half an hour on a busy machine); otherwise they are built from the source.
  rm -rf "$WORK/icu-host"; mkdir -p "$WORK/icu-host"
  local want have
  want=$(sed -n 's/^#define U_ICU_VERSION "\(.*\)"/\1/p' "$src/source/common/unicode/uvernum.h")
  have=$(dpkg-query -W -f='${Version}' icu-devtools 2>/dev/null | cut -d- -f1)
  if [ "$want" = "$have" ]; then
    mkdir -p "$WORK/icu-host/bin" "$WORK/icu-host/lib" "$WORK/icu-host/config"
    for tool in /usr/bin/{derb,genbrk,gencfu,gencnval,gendict,genrb,makeconv,pkgdata} \
                /usr/sbin/{escapesrc,genccode,gencmn,gennorm2,gensprep,icupkg}; do
      ln -s "$tool" "$WORK/icu-host/bin/"
    done
    printf '%s\n' "CROSS_ICU_VERSION=$want" 'TOOLEXEEXT=' 'TOOLBINDIR=$(cross_buildroot)/bin' \
      'TOOLLIBDIR=$(cross_buildroot)/lib' 'INVOKE=' 'PKGDATA_INVOKE=' >"$WORK/icu-host/config/icucross.mk"
    printf '%s\n' "CURR_FULL_DIR?=\$(shell pwd | sed 's/ /\\\\ /g')" >"$WORK/icu-host/config/icucross.inc"
  else
    (cd "$WORK/icu-host" && "$src/source/configure" --disable-tests --disable-samples --disable-extras \
       --disable-icuio --disable-layoutex >/dev/null && make -j"$JOBS" >/dev/null)
  fi
}

build_icu() {
  local src; src=$(fetch icu)
  rm -rf "$WORK/icu-cross"; mkdir -p "$WORK/icu-cross"
  # Only the data the program reads: the property and normalisation data the regular expressions
  # and case mapping load beyond what is built into the library, and the root, Chinese and English
  # locales. Collation, conversion tables, break rules and dictionaries, transliteration, time
  # zones and units stay out (about 30 MB; the program uses no break iterator).
  local in=$src/source/data/in dat full
  dat=$(basename "$in"/icudt*l.dat)
  # icupkg wants a package's file named as the package.
  full=$WORK/icu-full/$dat
  [ -e "$full" ] || { mkdir -p "$WORK/icu-full" && cp "$in/$dat" "$full"; }
  local icupkg="env LD_LIBRARY_PATH=$WORK/icu-host/lib:${LD_LIBRARY_PATH:-} $WORK/icu-host/bin/icupkg"
  $icupkg -l "$full" | grep -E '^(cnvalias\.icu|nfkc(_cf)?\.nrm|uemoji\.icu|ulayout\.icu|unames\.icu|(root|en|en_US|zh|zh_CN|zh_Hans|zh_Hans_CN|res_index|pool|likelySubtags|metadata)\.res)$' \
    >"$WORK/icu-items.txt"
  sort -u -o "$WORK/icu-items.txt" "$WORK/icu-items.txt"
  rm -rf "$WORK/icu-extract"; mkdir -p "$WORK/icu-extract"
  $icupkg -x "$WORK/icu-items.txt" -d "$WORK/icu-extract" "$full"
  rm -f "$in/$dat"
  $icupkg -tl -a "$WORK/icu-items.txt" -s "$WORK/icu-extract" new "$in/$dat"
  echo "ICU 数据: $(wc -l <"$WORK/icu-items.txt") 项, $(stat -c %s "$in/$dat") 字节"
  # Only the services the program calls (regular expressions, character properties, case mapping):
  # collation, formatting, transliteration, IDNA and legacy code pages are compiled out, in the
  # installed header too, so that the program sees the same configuration.
  local uconfig=$src/source/common/unicode/uconfig.h
  grep -q 'Trelvane' "$uconfig" || sed -i '/^#define __UCONFIG_H__/a\
/* Trelvane: only the services the program uses. */\
#define UCONFIG_NO_COLLATION 1\
#define UCONFIG_NO_FORMATTING 1\
#define UCONFIG_NO_TRANSLITERATION 1\
#define UCONFIG_NO_IDNA 1\
#define UCONFIG_NO_LEGACY_CONVERSION 1\
#define UCONFIG_NO_FILTERED_BREAK_ITERATION 1' "$uconfig"
  (cd "$WORK/icu-cross" && "$src/source/configure" --host=$HOST --with-cross-build="$WORK/icu-host" \
     --prefix="$PREFIX" --enable-static --disable-shared --disable-tests --disable-samples \
     --disable-extras --disable-tools --disable-icuio --disable-layoutex --with-data-packaging=static \
     CC=$CC CXX=$CXX CFLAGS=-O2 CXXFLAGS="-O2 -std=c++17" >/dev/null &&
   make -j"$JOBS" >/dev/null && make install >/dev/null)
  # mingw builds of ICU name their static libraries libsicu*.a; CMake's FindICU knows them as libicu*.a.
  for lib in uc in dt; do ln -sf "libsicu$lib.a" "$PREFIX/lib/libicu$lib.a"; done
  rm -rf "$WORK/icu-host" "$WORK/icu-cross" "$WORK/icu-extract"
}

build_libxml2() {
  local src; src=$(fetch libxml2)
  # Its CMake build: the autotools one wants automake again after Debian's patches.
  rm -rf "$WORK/libxml2-build"
  cmake -S "$src" -B "$WORK/libxml2-build" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" \
    -DTRELVANE_MINGW_PREFIX="$PREFIX" -DTRELVANE_MINGW_LIBRARY_BUILD=ON -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF -DLIBXML2_WITH_PYTHON=OFF -DLIBXML2_WITH_PROGRAMS=OFF -DLIBXML2_WITH_TESTS=OFF \
    -DLIBXML2_WITH_ICONV=OFF -DLIBXML2_WITH_LZMA=OFF -DLIBXML2_WITH_ZLIB=OFF -DLIBXML2_WITH_HTTP=OFF \
    -DLIBXML2_WITH_FTP=OFF -DLIBXML2_WITH_MODULES=OFF -DLIBXML2_WITH_DEBUG=OFF >/dev/null
  cmake --build "$WORK/libxml2-build" -j"$JOBS" >/dev/null
  cmake --install "$WORK/libxml2-build" >/dev/null
  rm -rf "$WORK/libxml2-build"
}

build_libzip() {
  local src; src=$(fetch libzip)
  rm -rf "$WORK/libzip-build"
  cmake -S "$src" -B "$WORK/libzip-build" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" \
    -DTRELVANE_MINGW_PREFIX="$PREFIX" -DTRELVANE_MINGW_LIBRARY_BUILD=ON -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF \
    -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_OPENSSL=OFF -DENABLE_GNUTLS=OFF \
    -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF >/dev/null
  cmake --build "$WORK/libzip-build" -j"$JOBS" >/dev/null
  cmake --install "$WORK/libzip-build" >/dev/null
  rm -rf "$WORK/libzip-build"
}

build_tcl() {
  local src; src=$(fetch tcl8.6)
  rm -rf "$WORK/tcl-build"; mkdir -p "$WORK/tcl-build"
  (cd "$WORK/tcl-build" && "$src/win/configure" --host=$HOST --prefix="$PREFIX" --enable-64bit \
     --enable-threads CC=$CC >/dev/null && make -j"$JOBS" >/dev/null && make install >/dev/null)
  rm -rf "$WORK/tcl-build"
}

build_tk() {
  local src tclsrc; src=$(fetch tk8.6); tclsrc=$(fetch tcl8.6)
  rm -rf "$WORK/tk-build"; mkdir -p "$WORK/tk-build"
  (cd "$WORK/tk-build" && "$src/win/configure" --host=$HOST --prefix="$PREFIX" --enable-64bit \
     --enable-threads --with-tcl="$PREFIX/lib" CC=$CC >/dev/null && make -j"$JOBS" >/dev/null &&
   make install >/dev/null)
  rm -rf "$WORK/tk-build"
}

copy_json() {
  mkdir -p "$PREFIX/include" "$PREFIX/share/cmake"
  cp -r /usr/include/nlohmann "$PREFIX/include/"
  cp -r /usr/share/cmake/nlohmann_json "$PREFIX/share/cmake/"
}

# The picture metadata of the anonymity audit: libpng for PNG text chunks, Exiv2 (with expat for
# XMP) for EXIF, IPTC and XMP. Static, like the rest; zlib is the compiler's own.
cmake_lib() {  # cmake_lib <name> <source> <options…>: configures, builds and installs into $PREFIX
  local name=$1 src=$2; shift 2
  rm -rf "$WORK/$name-build"
  cmake -S "$src" -B "$WORK/$name-build" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" \
    -DTRELVANE_MINGW_PREFIX="$PREFIX" -DTRELVANE_MINGW_LIBRARY_BUILD=ON -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
  cmake --build "$WORK/$name-build" -j"$JOBS" >/dev/null
  cmake --install "$WORK/$name-build" >/dev/null
  rm -rf "$WORK/$name-build"
}

build_libpng() {
  cmake_lib libpng "$(fetch libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_EXECUTABLES=ON
}

build_expat() {
  cmake_lib expat "$(fetch expat)/expat" -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF \
    -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_FUZZERS=OFF \
    -DEXPAT_DTD=OFF
}

build_exiv2() {
  cmake_lib exiv2 "$(fetch exiv2)" -DEXIV2_ENABLE_XMP=ON -DEXIV2_ENABLE_PNG=ON -DEXIV2_ENABLE_NLS=OFF \
    -DEXIV2_ENABLE_VIDEO=OFF -DEXIV2_ENABLE_WEBREADY=OFF -DEXIV2_ENABLE_CURL=OFF -DEXIV2_ENABLE_SSH=OFF \
    -DEXIV2_ENABLE_BMFF=ON -DEXIV2_BUILD_SAMPLES=OFF -DEXIV2_BUILD_EXIV2_COMMAND=OFF \
    -DEXIV2_BUILD_UNIT_TESTS=OFF -DEXIV2_BUILD_DOC=OFF -DEXIV2_ENABLE_WIN_UNICODE=OFF \
    -DEXPAT_INCLUDE_DIR="$PREFIX/include" -DEXPAT_LIBRARY="$PREFIX/lib/libexpat.a"
}

mkdir -p "$ROOT/cmake"
export PKG_CONFIG_LIBDIR=$PREFIX/lib/pkgconfig:/usr/$HOST/lib/pkgconfig PKG_CONFIG_PATH=
timed icu-host build_icu_host
timed icu build_icu
timed libxml2 build_libxml2
timed libzip build_libzip
timed tcl build_tcl
timed tk build_tk
timed json copy_json
timed libpng build_libpng
timed expat build_expat
timed exiv2 build_exiv2
# The cache may move: pkg-config finds each library relative to its own .pc file.
sed -i 's|^prefix=.*|prefix=${pcfiledir}/../..|' "$PREFIX"/lib/pkgconfig/*.pc
[ $libs_only -eq 1 ] && exit 0

# ---- the programs --------------------------------------------------------------------------------
echo "== 构建 trelvane.exe, trelvane-check.exe"
start=$SECONDS
cmake -S "$ROOT" -B "$ROOT/build-windows" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" \
  -DTRELVANE_MINGW_PREFIX="$PREFIX" -DCMAKE_BUILD_TYPE=Release \
  -DTRELVANE_BUILD_TESTS=OFF -DTRELVANE_BUILD_BENCH=OFF >/dev/null
cmake --build "$ROOT/build-windows" -j"$JOBS" >/dev/null
echo "   程序: $((SECONDS - start)) s"
[ $installer -eq 1 ] || exit 0

# ---- the installer ---------------------------------------------------------------------------------
"$ROOT/scripts/windows/pack.sh" "$ROOT/build-windows" "$PREFIX"
