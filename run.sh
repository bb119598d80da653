#!/usr/bin/env bash
# Installs what is missing, builds a release build and starts Brenvo.
set -euo pipefail
cd "$(dirname "$0")"
./tools/deps.sh
BUILD=build/release
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRENVO_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD"
exec "$BUILD/src/app/brenvo" "$@"
