#!/bin/sh
# Takes the screenshot of the tablespace browser under a bare X server: a tablespace of two files
# on its Map page. Needs a debug build in build/debug. Run as:
# xvfb-run -a -s "-screen 0 1280x800x24" tools/screenshot-tablespaces.sh [output folder]
exec "$(dirname "$0")/screenshot-tool.sh" tablespaces "$@"
