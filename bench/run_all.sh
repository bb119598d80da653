#!/usr/bin/env bash
# Runs every benchmark of a Release bench build and compares its figures with the ones recorded
# in bench/README.md ("Recorded figures" table), so that a regression is seen when it lands.
#
#   bench/run_all.sh [--build DIR] [--only NAME[,NAME..]] [--timeout SECONDS] [--logs DIR]
#
#   --build    the bench build folder (default build/bench; its benchmarks are in DIR/bench)
#   --only     run only these benchmarks (names as bench_completion or completion)
#   --timeout  the longest a benchmark may run, in seconds (default 1800)
#   --logs     where each run's output is kept (default a new folder under /tmp)
#
# Every bench_* executable of the build runs: with the arguments of its rows in the table, or
# without arguments when it has none (then only whether it runs is checked). Listed at the end:
# every figure more than 30% worse than its recorded value, every figure past its goal, every
# figure the output did not contain, and every benchmark that failed (an exit status other than 0,
# a signal or the timeout). The exit status is 1 when anything is listed, 0 otherwise.
#
# The table's rows: | `benchmark [arguments]` | `label` | recorded | goal |
#   label     text of the output line that holds the figure; the figure is the first number
#             after it (thousands separators allowed), or the Nth with "#N" after the label
#             (e.g. `table list (T)#2`)
#   recorded  the value recorded, with its unit (ms, MB/s, x, ...); the unit says which way is
#             better: MB/s, rows/s, calls/s, statements/s, M/s and "/s" figures are better higher,
#             all others lower
#   goal      "< N", "<= N", "> N", ">= N" or "-" for none

set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build="$root/build/bench"
only=""
limit=1800
logs=""
while [ $# -gt 0 ]; do
    case "$1" in
        --build) build=$2; shift 2 ;;
        --only) only=$2; shift 2 ;;
        --timeout) limit=$2; shift 2 ;;
        --logs) logs=$2; shift 2 ;;
        -h|--help) sed -n '2,28p' "$0"; exit 0 ;;
        *) echo "run_all.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done
bindir="$build/bench"
readme="$here/README.md"
if [ ! -d "$bindir" ]; then
    echo "run_all.sh: no benchmarks in $bindir (build them as bench/README.md says)" >&2
    exit 2
fi
# Each benchmark runs in the logs folder: a build folder named relative to here is made absolute.
bindir=$(cd "$bindir" && pwd)
[ -n "$logs" ] || logs=$(mktemp -d /tmp/brenvo-bench.XXXXXX)
mkdir -p "$logs"
export QT_QPA_PLATFORM=offscreen

# The table: its rows between the heading "## Recorded figures" and the next heading.
table=$(awk '/^## Recorded figures/ {on = 1; next} /^## / {on = 0} on && /^\| `/' "$readme")
# Field i of a table row, without its back quotes and outer spaces.
field() {
    printf '%s\n' "$1" | awk -F'|' -v i="$2" '{ v = $(i + 1); gsub(/`/, "", v);
        sub(/^[ \t]+/, "", v); sub(/[ \t]+$/, "", v); print v }'
}

# Arithmetic and comparisons (1 or 0) on decimal figures.
calc() {
    awk "BEGIN { v = ($1); if (v == int(v)) print v; else printf \"%.1f\\n\", v }"
}

wanted() {
    [ -z "$only" ] && return 0
    local short=${1#bench_}
    case ",$only," in *",$1,"*|*",$short,"*) return 0 ;; esac
    return 1
}

# The commands to run: each distinct command of the table, then every other benchmark bare.
commands=()
declare -A named
while IFS= read -r row; do
    [ -n "$row" ] || continue
    cmd=$(field "$row" 1)
    name=${cmd%% *}
    wanted "$name" || continue
    [ -n "${named[$cmd]-}" ] || commands+=("$cmd")
    named[$cmd]=1
    named[$name]=1
done <<< "$table"
for exe in "$bindir"/bench_*; do
    [ -x "$exe" ] && [ -f "$exe" ] || continue
    name=$(basename "$exe")
    wanted "$name" || continue
    [ -n "${named[$name]-}" ] || commands+=("$name")
    named[$name]=1
done

echo "benchmarks of $bindir, output in $logs"
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) CPUs"
listed=()
declare -A status
declare -A logof
for cmd in "${commands[@]-}"; do
    [ -n "$cmd" ] || continue
    key=$cmd
    name=${cmd%% *}
    args=""
    [ "$name" = "$cmd" ] || args=${cmd#* }
    log="$logs/${cmd//[^A-Za-z0-9_.-]/_}.log"
    logof[$key]=$log
    start=$(date +%s.%N)
    if [ ! -x "$bindir/$name" ]; then
        status[$key]="missing"
        echo "not built  $cmd"
        listed+=("$cmd: not built")
        continue
    fi
    (cd "$logs" && timeout --kill-after=30 "$limit" "$bindir/$name" $args) >"$log" 2>&1
    rc=$?
    secs=$(calc "$(date +%s.%N) - $start")
    if [ $rc -eq 0 ]; then
        status[$key]="ok"
        printf 'ran        %-40s %8.1f s\n' "$cmd" "$secs"
    else
        if [ $rc -eq 124 ] || [ $rc -eq 137 ]; then
            why="timed out after $limit s"
        elif [ $rc -gt 128 ]; then
            why="killed by signal $((rc - 128))"
        else
            why="exit status $rc"
        fi
        status[$key]="failed"
        printf 'FAILED     %-40s %8.1f s  %s (%s)\n' "$cmd" "$secs" "$why" "$log"
        listed+=("$cmd: failed, $why; its last lines: $(tail -n 2 "$log" | tr '\n' ' ')")
    fi
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

# Whether a unit's figures are better higher.
higher_better() {
    case "$1" in */s|*/s\)) return 0 ;; esac
    return 1
}

echo
printf '%-34s %-46s %12s %12s %10s  %s\n' "benchmark" "figure" "now" "recorded" "goal" "verdict"
while IFS= read -r row; do
    [ -n "$row" ] || continue
    cmd=$(field "$row" 1)
    name=${cmd%% *}
    wanted "$name" || continue
    key=$cmd
    label=$(field "$row" 2)
    recorded=$(field "$row" 3)
    goal=$(field "$row" 4)
    nth=1
    case "$label" in *'#'[0-9]*) nth=${label##*#}; label=${label%#*} ;; esac
    recvalue=$(printf '%s' "$recorded" | sed 's/,//g' | grep -oE '^[0-9]+(\.[0-9]+)?')
    unit=$(printf '%s' "$recorded" | sed -E 's/^[0-9.,]+ *//')
    if [ "${status[$key]-}" != "ok" ]; then
        printf '%-34s %-46s %12s %12s %10s  %s\n' "$cmd" "${label:0:46}" "-" "$recorded" "$goal" \
            "no figure: the run ${status[$key]-did not happen}"
        continue
    fi
    now=$(awk -v label="$label" -v nth="$nth" '
        found == 0 && (at = index($0, label)) > 0 {
            rest = substr($0, at + length(label)); n = 0
            while (match(rest, /[0-9][0-9,]*(\.[0-9]+)?/)) {
                v = substr(rest, RSTART, RLENGTH); rest = substr(rest, RSTART + RLENGTH)
                gsub(/,/, "", v)
                if (++n == nth) { print v; found = 1; break }
            }
        }' "${logof[$key]}")
    if [ -z "$now" ]; then
        printf '%-34s %-46s %12s %12s %10s  %s\n' "$cmd" "${label:0:46}" "-" "$recorded" "$goal" \
            "NOT FOUND in the output"
        listed+=("$cmd: \"$label\" not found in the output (${logof[$key]})")
        continue
    fi
    verdicts=()
    if higher_better "$unit"; then
        worse=$(calc "$now < $recvalue * 0.7")
        change=$(calc "($recvalue - $now) * 100 / $recvalue")
    else
        worse=$(calc "$now > $recvalue * 1.3")
        change=$(calc "($now - $recvalue) * 100 / $recvalue")
    fi
    [ "$worse" = 1 ] && verdicts+=("${change}% worse than recorded")
    if [ "$goal" != "-" ] && [ -n "$goal" ]; then
        op=$(printf '%s' "$goal" | grep -oE '^[<>]=?')
        target=$(printf '%s' "$goal" | sed 's/,//g' | grep -oE '[0-9]+(\.[0-9]+)?' | head -n 1)
        met=$(calc "$now $op $target")
        [ "$met" = 1 ] || verdicts+=("past its goal $goal")
    fi
    if [ ${#verdicts[@]} -eq 0 ]; then
        verdict="ok"
    else
        verdict=$(IFS=';'; echo "${verdicts[*]}" | sed 's/;/; /g')
        listed+=("$cmd: $label $now ${unit} (recorded $recorded, goal $goal): $verdict")
    fi
    printf '%-34s %-46s %12s %12s %10s  %s\n' "$cmd" "${label:0:46}" "$now" "$recorded" "$goal" \
        "$verdict"
done <<< "$table"

echo
if [ ${#listed[@]} -eq 0 ]; then
    echo "nothing to list: every benchmark ran, every figure within 30% of its record and its goal"
    exit 0
fi
echo "LISTED (${#listed[@]}): worse than recorded by more than 30%, past the goal, missing, failed"
for line in "${listed[@]}"; do
    echo "  $line"
done
exit 1
