#!/bin/sh
# Takes the project folder dialog and the project properties dialog screenshots under a bare X
# server. Needs a debug build in build/debug. Run as:
# xvfb-run -a -s "-screen 0 1280x800x24" tools/screenshot-projects.sh [output folder]
exec "$(dirname "$0")/screenshot-tool.sh" projects "$@"
