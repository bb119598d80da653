#!/bin/sh
# Takes the data export screenshot under a bare X server: the Export dialog on its CSV page.
# Needs a debug build in build/debug. Run as:
# xvfb-run -a -s "-screen 0 1280x800x24" tools/screenshot-export.sh [output folder]
exec "$(dirname "$0")/screenshot-tool.sh" export "$@"
