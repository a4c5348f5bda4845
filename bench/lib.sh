# Helpers of the benches that time vaultmoor-cli, sourced by them with
#   . "$(dirname "$0")/lib.sh"
# Sets repo (the checkout). The helpers work in $work: open_work sets it,
# timed and best_of append to the file $measures in it, best_of repeats a
# command $noop_runs times.
# shellcheck shell=sh disable=SC2034,SC2154

repo=$(cd "$(dirname "$0")/.." && pwd)

# require <tool...>: stops the bench when a tool is missing.
require() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "needs $tool (scripts/setup.sh installs it)" >&2; exit 1; }
    done
}

# build_release_cli <build dir>: configures the directory as a release build
# (the preset release), builds vaultmoor-cli in it and sets cli to the program.
build_release_cli() {
    cmake -S "$repo" --preset release -B "$1" >/dev/null
    cmake --build "$1" --target vaultmoor-cli -j2 >/dev/null
    cli=$1/vaultmoor-cli
}

# open_work <name>: makes $work (when empty, a new directory <name>_XXXXXX
# under $TMPDIR or /tmp, removed on exit, and made_work=1) and sets it to
# its absolute path.
open_work() {
    made_work=0
    if [ -z "$work" ]; then
        work=$(mktemp -d "${TMPDIR:-/tmp}/$1_XXXXXX")
        made_work=1
        trap 'rm -rf "$work"' EXIT
    fi
    mkdir -p "$work"
    work=$(cd "$work" && pwd)
}

# use_work_config: the program's settings and the logs of the benches' jobs
# in $work, and UTF-8 names.
use_work_config() {
    mkdir -p "$work/config" "$work/logs"
    export XDG_CONFIG_HOME="$work/config" LC_ALL=C.UTF-8
}

# print_load_before <machine>: the load and what the machine is (its cores,
# ...); print_load_after: the load again.
print_load_before() { echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), $1"; }
print_load_after() { echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"; }

print_file_system() { echo "file system of $work: $(df -P -T "$work" | awk 'NR == 2 { print $2 }')"; }

# warm <dir>: reads every file below the directory into the cache.
warm() { tar -cf - "$1" 2>/dev/null | cat >/dev/null; }

# timed <label> <command...>: runs the command under /usr/bin/time, its
# output into $work/output, and appends "<label> <wall s> <cpu s> <peak KiB>
# <exit status>" to the measures. A failure is also told on stderr.
timed() {
    label=$1
    shift
    status=0
    /usr/bin/time -o "$work/time.out" -f '%e %U %S %M' "$@" >"$work/output" || status=$?
    [ "$status" = 0 ] || echo "warning: $label exited with status $status" >&2
    tail -n 1 "$work/time.out" | awk -v label="$label" -v status="$status" \
        '{ printf "%s %s %.2f %s %s\n", label, $1, $2 + $3, $4, status }' >>"$measures"
}

# best_of <label> <command...>: timed $noop_runs times; the measures get
# the run with the least wall time, with the highest peak memory and the
# worst exit status of all of them.
best_of() {
    : >"$work/best"
    i=0
    while [ "$i" -lt "$noop_runs" ]; do
        timed "$@"
        tail -n 1 "$measures" >>"$work/best"
        sed -i '$d' "$measures"
        i=$((i + 1))
    done
    peak=$(sort -k4 -n "$work/best" | tail -n 1 | cut -d' ' -f4)
    worst=$(sort -k5 -n "$work/best" | tail -n 1 | cut -d' ' -f5)
    sort -k2 -n "$work/best" | head -n 1 |
        awk -v peak="$peak" -v worst="$worst" '{ print $1, $2, $3, peak, worst }' >>"$measures"
}

# value <label> <column>: that column of the label's last line in the
# measures (2 wall s, 3 cpu s, 4 peak KiB, 5 exit status).
value() { awk -v label="$1" -v col="$2" '$1 == label { v = $col } END { print v }' "$measures"; }
