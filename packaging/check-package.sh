#!/usr/bin/env bash
# Makes the Debian package from the build, unpacks it into a scratch root
# (dpkg-deb -x, no root needed) and checks it as installed: each program
# answers --version through its /usr/bin link, the data files and the guide
# sit beside the console, the desktop entry and its icon are in place, and
# the dependencies name the Qt runtime and the CJK font.
#
#   check-package.sh BUILD_DIR SOURCE_DIR VERSION GUIDE_NAME "PROGRAMS" QT_MAJOR
set -euo pipefail
BUILD_DIR=$1 SOURCE_DIR=$2 VERSION=$3 GUIDE=$4 PROGRAMS=$5 QT_MAJOR=${6:-5}

if ! command -v dpkg-deb >/dev/null; then
  echo "SKIPPED: dpkg-deb is not installed, so no Debian package can be made or unpacked here"
  exit 77
fi

SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ! cpack --config "$BUILD_DIR/CPackConfig.cmake" -G DEB -B "$SCRATCH/out" >"$SCRATCH/cpack.log" 2>&1; then
  cat "$SCRATCH/cpack.log"
  echo "FAIL: cpack could not make the package"
  exit 1
fi
shopt -s nullglob
debs=("$SCRATCH"/out/hearing-aid-console_"$VERSION"_*.deb)
if [ ${#debs[@]} -ne 1 ]; then
  cat "$SCRATCH/cpack.log"
  echo "FAIL: expected one hearing-aid-console_${VERSION}_*.deb, found ${#debs[@]}"
  exit 1
fi
DEB=${debs[0]}
echo "package: $(basename "$DEB"), $(stat -c %s "$DEB") bytes"

ROOT=$SCRATCH/root
dpkg-deb -x "$DEB" "$ROOT"
LIB=$ROOT/usr/lib/hearing-aid-console

# Each program through its link in /usr/bin, as a user starts it.
for program in $PROGRAMS; do
  link=$ROOT/usr/bin/$program
  if [ ! -L "$link" ]; then fail "/usr/bin/$program is not a link"; continue; fi
  [ "$(readlink -f "$link")" = "$LIB/$program" ] || fail "/usr/bin/$program points to $(readlink "$link")"
  out=$(QT_QPA_PLATFORM=offscreen timeout 20 "$link" --version 2>&1) || fail "$program --version exited with $?: $out"
  case "$out" in
    *"$VERSION"*) echo "$program --version: $out" ;;
    *) fail "$program --version printed \"$out\", not the version $VERSION" ;;
  esac
done

# Everything data/ holds, byte for byte, beside the console.
while IFS= read -r -d '' file; do
  rel=${file#"$SOURCE_DIR/data/"}
  cmp -s "$file" "$LIB/$rel" || fail "data file $rel is missing or differs beside the console"
done < <(find "$SOURCE_DIR/data" -type f -print0)
# The marker that sends an installed console's logs and settings to the
# user's data folder, even when run as root.
[ -f "$LIB/installed-copy" ] || fail "installed-copy is missing beside the console"
if [ "$(head -c 5 "$LIB/$GUIDE" 2>/dev/null)" != "%PDF-" ]; then
  fail "the user guide $GUIDE is not a PDF beside the console"
fi

DESKTOP=$ROOT/usr/share/applications/hearing-aid-console.desktop
if [ -f "$DESKTOP" ]; then
  exec_line=$(sed -n 's/^Exec=//p' "$DESKTOP")
  [ -L "$ROOT/usr/bin/${exec_line%% *}" ] || fail "the desktop entry starts \"$exec_line\", not a program in /usr/bin"
  icon=$(sed -n 's/^Icon=//p' "$DESKTOP")
  [ -f "$ROOT/usr/share/icons/hicolor/64x64/apps/$icon.png" ] || fail "the desktop entry's icon $icon is not installed"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$DESKTOP" || fail "desktop-file-validate refuses the desktop entry"
  fi
else
  fail "no desktop entry in /usr/share/applications"
fi

depends=$(dpkg-deb -f "$DEB" Depends)
echo "Depends: $depends"
if [ "$QT_MAJOR" = 6 ]; then
  qt_runtime="libqt6widgets6 libqt6serialport6 libqt6charts6"
else
  qt_runtime="libqt5widgets5 libqt5serialport5 libqt5charts5"
fi
for needed in $qt_runtime fonts-noto-cjk; do
  [[ "$depends" == *"$needed"* ]] || fail "Depends does not name $needed"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "package installs and runs"
