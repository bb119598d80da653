#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan and UBSan, in build/sanitize) and fuzzes one
# target, or each in turn, for the given seconds (default 60) on FUZZ_JOBS processes (default 1).
#   tools/fuzz.sh [target|all] [seconds]
# Targets: sql_parser plsql script_reader formatter xml_loaders brenvo_sql (tests/fuzz).
# Each run starts from the kept corpus tests/fuzz/corpus/<target> and adds what it finds to
# build/sanitize/fuzz/<target>/corpus; a crash, hang or sanitizer report leaves its input in
# build/sanitize/fuzz/<target>/findings. Copy such an input into tests/fuzz/corpus/<target> when
# the fault is mended: the ctest test fuzz/<target>_corpus then runs it in every build.
set -euo pipefail
cd "$(dirname "$0")/.."
TARGETS=(sql_parser plsql script_reader formatter xml_loaders brenvo_sql)
target=${1:-all}
seconds=${2:-60}
jobs=${FUZZ_JOBS:-1}
if [ "$target" = "all" ]; then
  chosen=("${TARGETS[@]}")
else
  chosen=("$target")
  if [[ ! " ${TARGETS[*]} " == *" $target "* ]]; then
    echo "fuzz.sh: unknown target $target (one of: ${TARGETS[*]})" >&2
    exit 2
  fi
fi
./tools/deps.sh --sanitize
BUILD=build/sanitize
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DBRENVO_SANITIZE=ON -DBRENVO_FUZZ=ON -DBRENVO_BUILD_TESTS=ON >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target "${chosen[@]/#/fuzz_}"
. tools/sanitizer_env.sh
status=0
for t in "${chosen[@]}"; do
  work="$BUILD/fuzz/$t"
  mkdir -p "$work/corpus" "$work/findings"
  echo "== $t: ${seconds} s on $jobs process(es)"
  # fork mode goes on after a finding and keeps every one; -timeout marks a hang.
  set +e
  (cd "$work" && "$OLDPWD/$BUILD/tests/fuzz/fuzz_$t" -fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 \
    -ignore_ooms=1 -max_total_time="$seconds" -timeout=25 -rss_limit_mb=4096 -max_len=16384 \
    -artifact_prefix=findings/ corpus "$OLDPWD/tests/fuzz/corpus/$t") 2>&1 | tail -n 5
  set -e
  found=$(find "$work/findings" -type f | wc -l)
  echo "== $t: $found finding(s) in $work/findings"
  if [ "$found" -gt 0 ]; then
    status=1
  fi
done
exit $status
