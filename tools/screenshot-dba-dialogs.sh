#!/bin/sh
# Takes the new-constraint dialog screenshots (its Details page and its Source page preview) under
# a bare X server. Needs a debug build in build/debug. Run as:
# xvfb-run -a -s "-screen 0 1280x800x24" tools/screenshot-dba-dialogs.sh [output folder]
exec "$(dirname "$0")/screenshot-tool.sh" dba-dialogs "$@"
