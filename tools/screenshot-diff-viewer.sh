#!/bin/sh
# Takes the screenshot of the diff window on a changed package under a bare X server. Needs a
# debug build in build/debug. Run as:
# xvfb-run -a -s "-screen 0 1280x800x24" tools/screenshot-diff-viewer.sh [output folder]
exec "$(dirname "$0")/screenshot-tool.sh" diff-viewer "$@"
