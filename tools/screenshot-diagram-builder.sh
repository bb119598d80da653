#!/bin/sh
# Takes the diagram builder screenshot under a bare X server: DEMO's tables with their keys and
# connectors. Needs a debug build in build/debug. Run as:
# xvfb-run -a -s "-screen 0 1280x800x24" tools/screenshot-diagram-builder.sh [output folder]
exec "$(dirname "$0")/screenshot-tool.sh" diagram-builder "$@"
