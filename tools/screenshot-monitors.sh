#!/bin/sh
# Takes the screenshots of the session manager, the SQL monitor and the event monitor under a bare
# X server, after some work of two sessions on an embedded database (one waiting for the other's
# row lock). Needs a debug build in build/debug. Run as:
# xvfb-run -a -s "-screen 0 1280x800x24" tools/screenshot-monitors.sh [output folder]
exec "$(dirname "$0")/screenshot-tool.sh" monitors "$@"
