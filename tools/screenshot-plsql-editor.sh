#!/bin/sh
# Takes the PL/SQL editor screenshot under a bare X server: a package and its body beside the
# outline, with the error list of a failed compile. Needs a debug
# build in build/debug. Run as:
# xvfb-run -a -s "-screen 0 1280x800x24" tools/screenshot-plsql-editor.sh [output folder]
exec "$(dirname "$0")/screenshot-tool.sh" plsql-editor "$@"
