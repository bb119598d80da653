#!/bin/sh
# Takes the screenshot of the synonym browser under a bare X server: a synonym's Details page
# with the frame of the table it refers to. Needs a debug build in build/debug. Run as:
# xvfb-run -a -s "-screen 0 1280x800x24" tools/screenshot-misc-browsers.sh [output folder]
exec "$(dirname "$0")/screenshot-tool.sh" misc-browsers "$@"
