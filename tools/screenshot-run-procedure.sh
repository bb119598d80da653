#!/bin/sh
# Takes the run-procedure dialog screenshot under a bare X server: the dialog on a packaged
# function with its input values typed. Needs a debug build in build/debug. Run as:
# xvfb-run -a -s "-screen 0 1280x800x24" tools/screenshot-run-procedure.sh [output folder]
exec "$(dirname "$0")/screenshot-tool.sh" run-procedure "$@"
