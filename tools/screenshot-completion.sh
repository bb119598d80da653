#!/bin/sh
# Takes the code completion screenshots under a bare X server: the Auto complete dialog over an
# SQL editor and the pop-up with EMP's column list at the caret of a code frame. Needs a debug
# build in build/debug. Run as:
# xvfb-run -a -s "-screen 0 1280x800x24" tools/screenshot-completion.sh [output folder]
exec "$(dirname "$0")/screenshot-tool.sh" completion "$@"
