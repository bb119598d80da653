#!/bin/sh
# Takes the About box, Credits and update dialog screenshots under a bare X server; the update
# dialog is offered by a loopback server the program starts itself. Needs a debug build in
# build/debug. Run as:
# xvfb-run -a -s "-screen 0 1280x800x24" tools/screenshot-about.sh [output folder]
exec "$(dirname "$0")/screenshot-tool.sh" about "$@"
