#!/usr/bin/env bash
# Packs the Windows build into dist/Trelvane-<version>-setup.exe with NSIS.
#   scripts/windows/pack.sh <build folder> <library prefix>
# The installed tree: bin/ (the two programs, the Tcl/Tk DLLs, resources/) and lib/ (the Tcl/Tk
# script libraries), the layout in which Tcl finds its library beside its DLL. Without tkdnd the
# window runs without drag and drop and hides the drop hint.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$1
PREFIX=$2
HOST=x86_64-w64-mingw32

version=$(sed -n 's/.*APP_VERSION = "v\([0-9.]*\)".*/\1/p' "$ROOT/app/gui/constants.h")
[ -n "$version" ] || { echo "版本号未找到 (app/gui/constants.h)" >&2; exit 1; }

stage=$BUILD/stage
rm -rf "$stage"
mkdir -p "$stage/bin/resources" "$stage/lib"
for exe in trelvane trelvane-check; do
  $HOST-strip -o "$stage/bin/$exe.exe" "$BUILD/$exe.exe"
done
cp "$ROOT/resources/app_icon.ico" "$ROOT/resources/bulb_icon.png" "$stage/bin/resources/"

# The DLLs the programs import that are not Windows' own: those the library build made.
needed() { $HOST-objdump -p "$@" | sed -n 's/^\s*DLL Name: //p' | sort -u; }
queue=$(needed "$stage"/bin/*.exe)
while [ -n "$queue" ]; do
  next=""
  for dll in $queue; do
    [ -e "$stage/bin/$dll" ] && continue
    found=$(find "$PREFIX/bin" "$PREFIX/lib" -maxdepth 1 -iname "$dll" | head -1)
    [ -n "$found" ] || continue
    $HOST-strip -o "$stage/bin/$dll" "$found"
    next="$next $(needed "$stage/bin/$dll")"
  done
  queue=$next
done

# Tcl's and Tk's script libraries without what the window never loads: demos, time zones.
cp -r "$PREFIX/lib/tcl8.6" "$PREFIX/lib/tk8.6" "$stage/lib/"
[ -d "$PREFIX/lib/tcl8" ] && cp -r "$PREFIX/lib/tcl8" "$stage/lib/"
rm -rf "$stage/lib/tcl8.6/tzdata" "$stage/lib/tk8.6/demos"
find "$stage/lib" \( -name '*.a' -o -name '*.sh' -o -name 'tclConfig.sh' \) -delete
[ -d "$PREFIX/share/licenses" ] && cp -r "$PREFIX/share/licenses" "$stage/"

# The uninstaller removes exactly the files installed, folders deepest first.
filelist=$BUILD/uninstall-files.nsh
(cd "$stage" &&
 find . -type f | sed 's|^\./||; s|/|\\|g; s|^|  Delete "$INSTDIR\\|; s|$|"|' &&
 find . -mindepth 1 -type d | awk '{ print length($0) " " $0 }' | sort -rn | cut -d' ' -f2- |
   sed 's|^\./||; s|/|\\|g; s|^|  RMDir "$INSTDIR\\|; s|$|"|') >"$filelist"

mkdir -p "$ROOT/dist"
out=$ROOT/dist/Trelvane-$version-setup.exe
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$stage" -DICON="$ROOT/resources/app_icon.ico" \
  -DFILELIST="$filelist" -DOUTFILE="$out" "$ROOT/scripts/windows/trelvane.nsi" >/dev/null
echo "安装程序: $out ($(stat -c %s "$out") 字节)"
