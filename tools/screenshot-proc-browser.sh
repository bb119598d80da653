#!/bin/sh
# Takes the procedures browser screenshot under a bare X server: the schema browser's Procs tab on
# a package body with its compile errors. Needs a debug build in build/debug. Run as:
# xvfb-run -a -s "-screen 0 1280x800x24" tools/screenshot-proc-browser.sh [output folder]
exec "$(dirname "$0")/screenshot-tool.sh" proc-browser "$@"
