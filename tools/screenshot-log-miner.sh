#!/bin/sh
# Takes the screenshot of the log miner with mined rows under a bare X server, on an embedded
# database with a few committed transactions made for the run. Needs a debug build in
# build/debug. Run as:
# xvfb-run -a -s "-screen 0 1280x800x24" tools/screenshot-log-miner.sh [output folder]
exec "$(dirname "$0")/screenshot-tool.sh" log-miner "$@"
