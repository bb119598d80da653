#!/bin/sh
# Builds tools/screenshot-NAME.cpp against a debug build and runs it under a bare X server, where
# it writes its screenshots into the output folder. Needs a debug build in build/debug (or $BUILD).
# Run as:
# xvfb-run -a -s "-screen 0 1280x800x24" tools/screenshot-tool.sh NAME [output folder]
set -e
NAME=${1:?name of the screenshot program}
OUT=${2:-docs/screenshots}
B=${BUILD:-build/debug}
TMP=$(mktemp -d)
export HOME="$TMP" XDG_CONFIG_HOME="$TMP/cfg" XDG_RUNTIME_DIR="$TMP"
chmod 700 "$TMP"
Q=/usr/include/x86_64-linux-gnu/qt6
c++ -std=c++20 -fPIC -DQSCINTILLA_DLL -Isrc -I"$B/src/generated" -isystem $Q -isystem $Q/QtCore -isystem $Q/QtGui \
  -isystem $Q/QtWidgets -isystem $Q/QtTest -isystem $Q/QtPrintSupport -isystem $Q/QtXml -isystem $Q/QtNetwork \
  "tools/screenshot-$NAME.cpp" -o "$TMP/screenshot-$NAME" \
  -Wl,-rpath,"$PWD/$B/src:$PWD/$B/src/dac:$PWD/$B/src/engine:$PWD/$B/src/platform" \
  "$B/src/app/libbrenvo_startup.a" "$B/src/libbrenvo.so" "$B/src/dac/libbrenvo_dac.so" "$B/src/engine/libbrenvo_engine.so" \
  "$B/src/platform/libbrenvo_platform.so" -lqscintilla2_qt6 -lQt6Test -lQt6PrintSupport -lQt6Widgets -lQt6Network -lQt6Gui -lQt6Core -lsodium
mkdir -p "$OUT"
"$TMP/screenshot-$NAME" "$OUT"
rm -rf "$TMP"
