#!/bin/sh
# Takes the screenshots of the Oracle information window (on its Data files and Shared pool
# pages) and of the local Oracle configuration window under a bare X server, on an embedded
# database with a few tablespaces and a client home made for the run. Needs a debug build in
# build/debug. Run as:
# xvfb-run -a -s "-screen 0 1280x800x24" tools/screenshot-oracle-info.sh [output folder]
exec "$(dirname "$0")/screenshot-tool.sh" oracle-info "$@"
