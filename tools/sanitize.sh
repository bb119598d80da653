#!/usr/bin/env bash
# Builds the program and its tests with AddressSanitizer and UndefinedBehaviorSanitizer (clang,
# build/sanitize) and runs the whole test suite offscreen there. A sanitizer report ends its test
# with a failure, so a green run means no report. Takes about four times the plain build's CPU time,
# so CI does not run it; tools/fuzz.sh builds its targets in the same folder.
#   tools/sanitize.sh [ctest arguments...]     e.g. tools/sanitize.sh -R engine/
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/deps.sh --sanitize
BUILD=build/sanitize
JOBS=${JOBS:-$(nproc)}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DBRENVO_SANITIZE=ON -DBRENVO_BUILD_TESTS=ON >/dev/null
cmake --build "$BUILD" -j "$JOBS"
. tools/sanitizer_env.sh
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR"
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" "$@" 2>&1 | tee "$BUILD/ctest.log"
exit "${PIPESTATUS[0]}"
