#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan and UBSan, in build/sanitize) and fuzzes one
# target, or each in turn, for the given CPU seconds (default 60). The budget is CPU time, so a
# run on a busy machine gets as much fuzzing as one on an idle machine; FUZZ_WALL_LIMIT (seconds,
# default ten times the budget) ends a run that cannot get the CPU.
#   tools/fuzz.sh [target|all] [seconds]
# Targets: sql_parser plsql script_reader formatter xml_loaders brenvo_sql (tests/fuzz).
# Each run starts from the kept corpus tests/fuzz/corpus/<target> and adds what it finds to
# build/sanitize/fuzz/<target>/corpus; a crash, hang or sanitizer report leaves its input in
# build/sanitize/fuzz/<target>/findings, the fuzzer's whole output is in .../fuzz.log. Copy such
# an input into tests/fuzz/corpus/<target> when the fault is mended: the ctest test
# fuzz/<target>_corpus then runs it in every build. FUZZ_NO_BUILD=1 skips the build.
set -euo pipefail
cd "$(dirname "$0")/.."
TARGETS=(sql_parser plsql script_reader formatter xml_loaders brenvo_sql)
target=${1:-all}
seconds=${2:-60}
wall_limit=${FUZZ_WALL_LIMIT:-$((seconds * 10))}
if [ "$target" = "all" ]; then
  chosen=("${TARGETS[@]}")
else
  chosen=("$target")
  if [[ ! " ${TARGETS[*]} " == *" $target "* ]]; then
    echo "fuzz.sh: unknown target $target (one of: ${TARGETS[*]})" >&2
    exit 2
  fi
fi
BUILD=build/sanitize
if [ -z "${FUZZ_NO_BUILD:-}" ]; then
  ./tools/deps.sh --sanitize
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DBRENVO_SANITIZE=ON -DBRENVO_FUZZ=ON -DBRENVO_BUILD_TESTS=ON >/dev/null
  cmake --build "$BUILD" -j "${JOBS:-$(nproc)}" --target "${chosen[@]/#/fuzz_}"
fi
. tools/sanitizer_env.sh

# CPU seconds used so far by a process and its descendants, the finished ones included (the
# kernel adds a reaped child's time to its parent's: the leak checker's tracer, which the fuzzer
# clones for its leak checks, counts through the fuzzer's own figure).
cpu_seconds() {
  local root=$1 total pid ticks queue
  total=$(awk '{print $14 + $15 + $16 + $17}' "/proc/$root/stat" 2>/dev/null || echo 0)
  queue=$(pgrep -P "$root" 2>/dev/null || true)
  while [ -n "$queue" ]; do
    set -- $queue
    pid=$1
    shift
    queue="$* $(pgrep -P "$pid" 2>/dev/null || true)"
    queue=${queue## }
    queue=${queue%% }
    ticks=$(awk '{print $14 + $15 + $16 + $17}' "/proc/$pid/stat" 2>/dev/null || echo 0)
    total=$((total + ticks))
  done
  echo $((total / $(getconf CLK_TCK)))
}

status=0
for t in "${chosen[@]}"; do
  work="$BUILD/fuzz/$t"
  mkdir -p "$work/corpus" "$work/findings"
  : >"$work/fuzz.log"
  echo "== $t: ${seconds} CPU s"
  # One fuzzing process at a time, started again after each finding (a crash, a hang past
  # -timeout, a sanitizer report ends it and leaves the input in findings/) until the budget is
  # spent. Unlike libFuzzer's fork mode this makes the targets' database once per process, not
  # once per short job; the watchdogs of the targets end a looping statement long before
  # -timeout, so a timeout is a real hang.
  started=$SECONDS
  used=0
  runs=0
  while [ "$used" -lt "$seconds" ] && [ $((SECONDS - started)) -lt "$wall_limit" ]; do
    runs=$((runs + 1))
    (cd "$work" && exec /usr/bin/time -f '%U %S' -o cpu.txt "$OLDPWD/$BUILD/tests/fuzz/fuzz_$t" \
      -timeout=120 -rss_limit_mb=4096 -max_len=16384 -print_final_stats=1 \
      -artifact_prefix=findings/ corpus "$OLDPWD/tests/fuzz/corpus/$t") >>"$work/fuzz.log" 2>&1 &
    fuzzer=$!
    while kill -0 "$fuzzer" 2>/dev/null; do
      sleep 5
      if [ $((used + $(cpu_seconds "$fuzzer"))) -ge "$seconds" ] ||
        [ $((SECONDS - started)) -ge "$wall_limit" ]; then
        pkill -INT -P "$fuzzer" 2>/dev/null || true
        break
      fi
    done
    set +e
    wait "$fuzzer"
    set -e
    used=$((used + $(tail -n 1 "$work/cpu.txt" 2>/dev/null | awk '{n = $1 + $2} END {printf "%d", n}')))
  done
  executions=$(awk '/stat::number_of_executed_units/ {n += $NF} END {print n + 0}' "$work/fuzz.log")
  grep -E '^#[0-9]+' "$work/fuzz.log" | tail -n 1 || true
  found=$(find "$work/findings" -type f ! -name 'slow-unit-*' | wc -l)
  slow=$(find "$work/findings" -type f -name 'slow-unit-*' | wc -l)
  echo "== $t: $used CPU s in $((SECONDS - started)) s, $runs run(s), $executions executions;" \
    "$found finding(s) and $slow slow input(s) in $work/findings"
  if [ "$found" -gt 0 ]; then
    status=1
  fi
done
exit $status
