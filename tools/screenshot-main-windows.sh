#!/bin/sh
# Takes the screenshots of the SQL editor, the PL/SQL editor and the schema browser with their
# icons, in the program as a user starts it, under a bare X server. Needs a debug build in
# build/debug. Run as:
# xvfb-run -a -s "-screen 0 1280x800x24" tools/screenshot-main-windows.sh [output folder]
exec "$(dirname "$0")/screenshot-tool.sh" main-windows "$@"
