#!/bin/sh
# Takes the tables picker screenshot under a bare X server: the picker beside a SQL editor after a
# pasted join. Needs a debug build in build/debug. Run as:
# xvfb-run -a -s "-screen 0 1280x800x24" tools/screenshot-picker.sh [output folder]
exec "$(dirname "$0")/screenshot-tool.sh" picker "$@"
