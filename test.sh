#!/usr/bin/env bash
# Installs what is missing, makes a debug build and runs the whole test suite offscreen.
set -euo pipefail
cd "$(dirname "$0")"
./tools/deps.sh
BUILD=build/debug
JOBS=$(nproc)
# Warnings fail the build here as they do in CI, so a green local run means a green CI build.
extra=(-DBRENVO_WERROR=ON)
start=$(date +%s)
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRENVO_BUILD_TESTS=ON "${extra[@]}" >/dev/null
cmake --build "$BUILD" -j "$JOBS"
built=$(date +%s)
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR"
set +e
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" 2>&1 | tee "$BUILD/ctest.log"
status=${PIPESTATUS[0]}
set -e
done_at=$(date +%s)
# The ten slowest tests, so that the next slow one is seen (ctest's own lines: "... name ... 12.34 sec").
# awk reads the whole list: a reader that stops early would fail the run with the writer's SIGPIPE.
echo "Slowest tests:"
sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) .* ([0-9]+\.[0-9]+) sec$/\2 \1/p' "$BUILD/ctest.log" |
  sort -rn | awk 'NR <= 10 { printf "  %8.1f s  %s\n", $1, $2 }'
echo "Build: $((built - start)) s, tests: $((done_at - built)) s"
exit $status
