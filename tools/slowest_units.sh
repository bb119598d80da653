#!/usr/bin/env bash
# Prints the translation units (and other build steps) that took longest in the last build.
#   tools/slowest_units.sh [BUILD_DIR] [COUNT]     (defaults: build/debug, 20)
# Reads Ninja's log; a step built again later counts with its latest time only. Steps served from
# ccache show their short time of that build, so run it after a build that really compiled.
set -euo pipefail
build=${1:-"$(cd "$(dirname "$0")/.." && pwd)/build/debug"}
count=${2:-20}
log="$build/.ninja_log"
if [ ! -f "$log" ]; then
  echo "slowest_units: no Ninja log at $log (build first)" >&2
  exit 1
fi
# Columns of a log line: start ms, end ms, mtime, output, command hash.
awk -F '\t' 'NR > 1 && !/^#/ { ms[$4] = $2 - $1 }
  END { for (o in ms) printf "%8.1f s  %s\n", ms[o] / 1000, o }' "$log" | sort -rn | head -n "$count"
