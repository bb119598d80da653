#!/bin/sh
# Takes the record edit dialog screenshot under a bare X server: one row of a table with a
# two-column foreign key, a CHECK list, a sequence-bound column and columns of every kind.
# Needs a debug build in build/debug. Run as:
# xvfb-run -a -s "-screen 0 1280x800x24" tools/screenshot-record-edit.sh [output folder]
exec "$(dirname "$0")/screenshot-tool.sh" record-edit "$@"
