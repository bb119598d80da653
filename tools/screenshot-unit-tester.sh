#!/bin/sh
# Takes the PL/SQL unit tester screenshot under a bare X server: a group run with one failed and
# two successful tests, the failed test's results page in front. Needs a debug build in
# build/debug. Run as:
# xvfb-run -a -s "-screen 0 1280x800x24" tools/screenshot-unit-tester.sh [output folder]
exec "$(dirname "$0")/screenshot-tool.sh" unit-tester "$@"
