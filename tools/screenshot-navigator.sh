#!/bin/sh
# Takes the screenshot of the main window with the navigator: two connections in their colours,
# a project and three module windows. Needs a debug build in build/debug. Run as:
# xvfb-run -a -s "-screen 0 1280x800x24" tools/screenshot-navigator.sh [output folder]
exec "$(dirname "$0")/screenshot-tool.sh" navigator "$@"
