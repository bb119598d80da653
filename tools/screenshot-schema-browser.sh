#!/bin/sh
# Takes the schema browser screenshots under a bare X server: a table's Columns and Constraints
# pages, and the describe window on the table. Needs a debug build in build/debug. Run as:
# xvfb-run -a -s "-screen 0 1280x800x24" tools/screenshot-schema-browser.sh [output folder]
exec "$(dirname "$0")/screenshot-tool.sh" schema-browser "$@"
