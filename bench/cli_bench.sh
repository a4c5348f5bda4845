#!/bin/sh
# Compares vaultmoor-cli with `rsync -a --delete` and `cp -a` on the same
# data, on the file system of the work directory:
#
#   small: SMALL_FILES (100 000) files of 1 to 4 000 bytes in 100 directories
#          - the first full copy            (vaultmoor -b -c, rsync, cp)
#          - a second run with nothing to do (vaultmoor -b -c, rsync)
#          - a run after 1 % of the files changed (vaultmoor -b -c, rsync)
#   large: LARGE_FILES (4) files of LARGE_MIB (512) MiB, 2 GiB together
#          - the first full copy            (vaultmoor -b -c, rsync, cp)
#
# Every command runs under /usr/bin/time with a hot cache for the source.
# Full copies run FULL_RUNS (3) times taking turns, the run with nothing to
# do NOOP_RUNS (3) times; the best run counts.
# Printed: wall and CPU seconds, peak memory (maximum resident set size) and
# the throughput. vaultmoor-cli flushes its copies to the disk (in batches)
# before it renames them into place (no half-written copy ever replaces an
# old one), which cp and rsync do not, so each full copy is also timed with
# a `sync` after it ("+sync"): that is the same guarantee for all three.
#
# Goals: the run with nothing to do no slower than rsync; full copies at
# least 0.9 times cp's throughput; peak memory under 300 bytes per file of
# the backup set.
#
#   bench/cli_bench.sh [build-dir] [work-dir]
#
# The build directory (default build-bench) is configured as a release
# build, unless VM_CLI names the program to time instead; the work directory
# (default a new one under $TMPDIR or /tmp) holds the data and the copies and
# is removed at the end unless it was given.
set -eu
# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "$0")/lib.sh"

build=${1:-$repo/build-bench}
work=${2:-}
small_files=${SMALL_FILES:-100000}
large_files=${LARGE_FILES:-4}
large_mib=${LARGE_MIB:-512}
noop_runs=${NOOP_RUNS:-3}
full_runs=${FULL_RUNS:-3}

require rsync /usr/bin/time python3
cli=${VM_CLI:-}
[ -n "$cli" ] || build_release_cli "$build"

open_work vm_cli_bench
measures=$work/measures
use_work_config

print_load_before "$(nproc) cores"
print_file_system

# make_small <dir>: the small-file tree, sizes from a fixed random sequence.
make_small() {
    python3 - "$1" "$small_files" <<'EOF'
import os, random, sys
root, count = sys.argv[1], int(sys.argv[2])
rng = random.Random(17)
for i in range(count):
    d = os.path.join(root, "d%03d" % (i % 100))
    if i < 100:
        os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, "f%06d.dat" % i), "wb") as f:
        f.write(rng.randbytes(rng.randint(1, 4000)))
EOF
}

# change_small <dir>: rewrites every 100th file (1 %) with new content.
change_small() {
    python3 - "$1" "$small_files" <<'EOF'
import os, random, sys
root, count = sys.argv[1], int(sys.argv[2])
rng = random.Random(29)
for i in range(0, count, 100):
    with open(os.path.join(root, "d%03d" % (i % 100), "f%06d.dat" % i), "wb") as f:
        f.write(rng.randbytes(rng.randint(1, 4000)))
EOF
}

make_large() {
    mkdir -p "$1"
    i=0
    while [ "$i" -lt "$large_files" ]; do
        head -c "$((large_mib * 1048576))" /dev/urandom >"$1/large$i.bin"
        i=$((i + 1))
    done
}

# write_job <job file> <source dir> <target dir>: layout "below the common
# root" (the tree as rsync and cp make it), cleanup of deleted files, logs
# outside the target.
write_job() {
    printf '[Target]\r\nType=0\r\nFixedPath=%s/\r\nSubdirectories=2\r\n' "$3" >"$1"
    printf '[IncludeDirectories]\r\nDir_0=%s/\r\n' "$2" >>"$1"
    printf '[Logging]\r\nTarget=2\r\nFixedPath=%s/\r\nLimitNumLogfiles=1\r\nNumLogfiles=3\r\n' \
        "$work/logs" >>"$1"
}

# timed_sync <label> <command...>: timed, then once more as "<label>+sync"
# with the time of a sync after the command added to the wall time.
timed_sync() {
    sync
    start=$(date +%s%N)
    timed "$@"
    sync
    end=$(date +%s%N)
    last=$(tail -n 1 "$measures")
    echo "$last" | awk -v wall="$(((end - start) / 1000000))" \
        '{ printf "%s+sync %.2f %s %s %s\n", $1, wall / 1000, $3, $4, $5 }' >>"$measures"
}

bytes_of() { du -sb "$1" | cut -f1; }

: >"$measures"
printf 'making %s small files and %s x %s MiB...\n' "$small_files" "$large_files" "$large_mib"
make_small "$work/small"
make_large "$work/large"
small_bytes=$(bytes_of "$work/small")
large_bytes=$(bytes_of "$work/large")
write_job "$work/small.vmj" "$work/small" "$work/small-vm"
write_job "$work/large.vmj" "$work/large" "$work/large-vm"

# settle <dir>: the same start for each full copy: what earlier copies left
# in the page cache is dropped (when running as root), then the source
# <dir> is read into it again.
settle() {
    sync
    if [ -w /proc/sys/vm/drop_caches ]; then
        echo 3 >/proc/sys/vm/drop_caches
    fi
    warm "$1"
}

# full_copies <set>: FULL_RUNS rounds of the three full copies of the set,
# taking turns, each after `settle`: on a virtual machine the state of
# memory (a full page cache to reclaim, memory touched for the first time)
# can make the same copy several times slower. The measures get each
# label's run with the least wall time and the highest peak memory of its
# runs. The copies of the last round stay.
full_copies() {
    all=$measures
    measures=$work/rounds
    : >"$measures"
    round=0
    while [ "$round" -lt "$full_runs" ]; do
        rm -rf "$work/$1-vm" "$work/$1-rsync" "$work/$1-cp"
        settle "$work/$1"
        timed_sync "$1-full-vaultmoor" "$cli" -q -b -c "$work/$1.vmj"
        settle "$work/$1"
        timed_sync "$1-full-rsync" rsync -a --delete "$work/$1/" "$work/$1-rsync/"
        settle "$work/$1"
        timed_sync "$1-full-cp" cp -a "$work/$1" "$work/$1-cp"
        round=$((round + 1))
    done
    measures=$all
    awk '!($1 in row) { order[++n] = $1 }
         !($1 in row) || $2 < wall[$1] { row[$1] = $0; wall[$1] = $2 }
         $4 > peak[$1] { peak[$1] = $4 }
         END { for (i = 1; i <= n; i++) { split(row[order[i]], f, " ")
                   print f[1], f[2], f[3], peak[order[i]], f[5] } }' "$work/rounds" >>"$measures"
}

# --- small files ---------------------------------------------------------
full_copies small
rm -rf "$work/small-cp"

best_of small-noop-vaultmoor "$cli" -q -b -c "$work/small.vmj"
best_of small-noop-rsync rsync -a --delete "$work/small/" "$work/small-rsync/"

change_small "$work/small"
timed small-1pct-vaultmoor "$cli" -q -b -c "$work/small.vmj"
timed small-1pct-rsync rsync -a --delete "$work/small/" "$work/small-rsync/"
cmp -s "$work/small/d000/f000000.dat" "$work/small-vm/d000/f000000.dat" ||
    echo "warning: the changed file was not copied" >&2
rm -rf "$work/small-vm" "$work/small-rsync"

# --- large files ---------------------------------------------------------
full_copies large
rm -rf "$work/large-vm" "$work/large-rsync" "$work/large-cp"

print_load_after
echo
printf '%-28s %9s %9s %10s %10s\n' run "wall s" "cpu s" "peak KiB" "MiB/s"
while read -r label wall cpu rss _; do
    case $label in
    small-full* | small-noop* | small-1pct*) bytes=$small_bytes ;;
    *) bytes=$large_bytes ;;
    esac
    case $label in
    *noop* | *1pct*) rate=- ;;
    *) rate=$(awk -v b="$bytes" -v w="$wall" 'BEGIN { printf "%.1f", b / 1048576 / (w > 0 ? w : 0.001) }') ;;
    esac
    printf '%-28s %9s %9s %10s %10s\n' "$label" "$wall" "$cpu" "$rss" "$rate"
done <"$measures"

ratio() {
    awk -v a="$(value "$1" 2)" -v b="$(value "$2" 2)" 'BEGIN { printf "%.2f", b / (a > 0 ? a : 0.001) }'
}
echo
echo "throughput vaultmoor / cp (goal >= 0.90):"
for set in small large; do
    echo "  $set: $(ratio "$set-full-vaultmoor" "$set-full-cp")," \
        "with sync $(ratio "$set-full-vaultmoor+sync" "$set-full-cp+sync")"
done
echo "nothing to do, time vaultmoor / rsync (goal <= 1.00):" \
    "$(awk -v a="$(value small-noop-vaultmoor 2)" -v b="$(value small-noop-rsync 2)" \
        'BEGIN { printf "%.2f", a / (b > 0 ? b : 0.001) }')"
echo "1 % changed, time vaultmoor / rsync:" \
    "$(awk -v a="$(value small-1pct-vaultmoor 2)" -v b="$(value small-1pct-rsync 2)" \
        'BEGIN { printf "%.2f", a / (b > 0 ? b : 0.001) }')"
for run in small-full-vaultmoor small-noop-vaultmoor; do
    echo "peak memory per file, $run (goal < 300 bytes):" \
        "$(awk -v k="$(value "$run" 4)" -v n="$small_files" 'BEGIN { printf "%.0f", k * 1024 / n }')"
done
