#!/bin/sh
# Takes the template screenshots under a bare X server: the "Select template" dialog on its
# Database tab, and the trigger wizard on its DML page. Needs a debug build in build/debug. Run as:
# xvfb-run -a -s "-screen 0 1280x800x24" tools/screenshot-templates.sh [output folder]
exec "$(dirname "$0")/screenshot-tool.sh" templates "$@"
