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
status=0
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" || status=$?
done_at=$(date +%s)
echo "Build: $((built - start)) s, tests: $((done_at - built)) s"
exit $status
