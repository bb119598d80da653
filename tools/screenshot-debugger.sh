#!/bin/sh
# Takes the PL/SQL debugger screenshot under a bare X server: a package body stopped at a
# breakpoint, with its watches and call stack. Needs a debug build in build/debug. Run as:
# xvfb-run -a -s "-screen 0 1280x800x24" tools/screenshot-debugger.sh [output folder]
exec "$(dirname "$0")/screenshot-tool.sh" debugger "$@"
