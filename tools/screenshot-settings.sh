#!/bin/sh
# Takes the screenshot of the settings dialog on its Formatter page with the preview. Needs a
# debug build in build/debug. Run as:
# xvfb-run -a -s "-screen 0 1280x800x24" tools/screenshot-settings.sh [output folder]
exec "$(dirname "$0")/screenshot-tool.sh" settings "$@"
