#!/bin/sh
# Times the source scan of a tree of 100 000 files against
# `find <tree> -printf ''`, both with a hot cache, best of 3, and prints the
# ratio (wall time, and CPU time, which a busy machine disturbs less).
# The aim is a scan no slower than 1.5 times find. As that find reads no
# file attributes at all while the scan must query every file's size and
# time, a find that prints them is timed as well for comparison.
#
#   bench/scan_bench.sh [build-dir] [tree-dir]
#
# The build directory (default build-bench) is configured as a release build
# with the benchmarks (the preset bench); the tree (default a temporary
# directory) is made when it is empty, and removed at the end unless it was
# given.
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build-bench}
tree=${2:-}
files=100000
runs=${RUNS:-3}

cmake -S "$repo" --preset bench -B "$build" >/dev/null
cmake --build "$build" --target vm_scan_bench -j2 >/dev/null
bench=$build/bench/vm_scan_bench

timesfile=$(mktemp)
if [ -z "$tree" ]; then
    tree=$(mktemp -d "${TMPDIR:-/tmp}/vm_scan_bench_XXXXXX")
    trap 'rm -rf "$tree" "$timesfile" "$timesfile".*' EXIT
else
    trap 'rm -f "$timesfile" "$timesfile".*' EXIT
fi
mkdir -p "$tree"
if [ -z "$(ls -A "$tree")" ]; then
    "$bench" make "$tree" "$files"
fi

# CPU time (user + system) of this shell's finished children so far, in ms.
# `times` must run in this shell itself, not in a command substitution.
children_cpu_ms() {
    times >"$timesfile"
    awk 'NR == 2 {
        total = 0
        for (i = 1; i <= 2; i++) {
            split($i, part, "m"); sub("s", "", part[2]); total += part[1] * 60 + part[2]
        }
        printf "%d\n", total * 1000
    }' "$timesfile"
}

# "<wall> <cpu>": the best wall and CPU times in ms of `runs` runs of a
# command, after one run that warms the cache.
best_ms() {
    "$@" >/dev/null
    best_wall=
    best_cpu=
    i=0
    while [ "$i" -lt "$runs" ]; do
        children_cpu_ms >"$timesfile.0"
        start=$(date +%s%N)
        "$@" >/dev/null
        end=$(date +%s%N)
        children_cpu_ms >"$timesfile.1"
        cpu=$(( $(cat "$timesfile.1") - $(cat "$timesfile.0") ))
        wall=$(( (end - start) / 1000000 ))
        if [ -z "$best_wall" ] || [ "$wall" -lt "$best_wall" ]; then best_wall=$wall; fi
        if [ -z "$best_cpu" ] || [ "$cpu" -lt "$best_cpu" ]; then best_cpu=$cpu; fi
        i=$((i + 1))
    done
    echo "$best_wall $best_cpu"
}

ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / (b > 0 ? b : 1) }'
}

read -r scan_wall scan_cpu <<EOF
$(best_ms "$bench" scan "$tree" 1)
EOF
read -r find_wall find_cpu <<EOF
$(best_ms find "$tree" -printf '')
EOF
read -r stat_wall stat_cpu <<EOF
$(best_ms find "$tree" -printf '%s %T@\n')
EOF

"$bench" scan "$tree" "$runs"
echo "best of $runs, hot cache, whole programs (wall / cpu ms):"
printf '  %-28s %s / %s\n' "scan" "$scan_wall" "$scan_cpu" \
    "find -printf ''" "$find_wall" "$find_cpu" \
    "find -printf '%s %T@\\n'" "$stat_wall" "$stat_cpu"
echo "ratio scan / find -printf '': wall $(ratio "$scan_wall" "$find_wall")," \
    "cpu $(ratio "$scan_cpu" "$find_cpu") (goal <= 1.50)"
echo "ratio scan / find reading sizes and times: wall $(ratio "$scan_wall" "$stat_wall")," \
    "cpu $(ratio "$scan_cpu" "$stat_cpu")"
