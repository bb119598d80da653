#!/bin/sh
# Takes the PL/SQL editor screenshot under a bare X server: a package and its body beside the
# outline, with the error list of a failed compile. Needs a debug
# build in build/debug. Run as:
# xvfb-run -a -s "-screen 0 1280x800x24" tools/screenshot-plsql-editor.sh [output folder]
set -e
OUT=${1:-docs/screenshots}
B=${BUILD:-build/debug}
TMP=$(mktemp -d)
export HOME="$TMP" XDG_CONFIG_HOME="$TMP/cfg" XDG_RUNTIME_DIR="$TMP"
chmod 700 "$TMP"
Q=/usr/include/x86_64-linux-gnu/qt6
c++ -std=c++20 -fPIC -DQSCINTILLA_DLL -Isrc -I"$B/src/generated" -isystem $Q -isystem $Q/QtCore -isystem $Q/QtGui \
  -isystem $Q/QtWidgets -isystem $Q/QtTest -isystem $Q/QtPrintSupport -isystem $Q/QtXml \
  tools/screenshot-plsql-editor.cpp -o "$TMP/screenshot-plsql-editor" \
  -Wl,-rpath,"$PWD/$B/src:$PWD/$B/src/dac:$PWD/$B/src/engine:$PWD/$B/src/platform" \
  "$B/src/libbrenvo.so" "$B/src/dac/libbrenvo_dac.so" "$B/src/engine/libbrenvo_engine.so" \
  "$B/src/platform/libbrenvo_platform.so" -lqscintilla2_qt6 -lQt6Test -lQt6PrintSupport -lQt6Widgets -lQt6Gui -lQt6Core
mkdir -p "$OUT"
"$TMP/screenshot-plsql-editor" "$OUT"
rm -rf "$TMP"
