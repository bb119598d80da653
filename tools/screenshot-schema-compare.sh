#!/bin/sh
# Takes the screenshot of the script exporter's Compare page with the result of a comparison under
# a bare X server. Needs a debug build in build/debug. Run as:
# xvfb-run -a -s "-screen 0 1280x800x24" tools/screenshot-schema-compare.sh [output folder]
exec "$(dirname "$0")/screenshot-tool.sh" schema-compare "$@"
