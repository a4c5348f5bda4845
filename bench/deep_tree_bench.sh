#!/bin/sh
# Times vaultmoor-cli on chains of directories far deeper than the longest
# path the system takes in one piece: DEPTHS (2000 and 30000) levels of
# directories "d", with a small file every FILE_EVERY (1000) levels and in
# the deepest one. For each depth:
#   - the first run (vaultmoor -b -c: the whole tree is copied)
#   - a run with nothing to do (vaultmoor -b -c), best of NOOP_RUNS (3)
# Printed: wall and CPU seconds and peak memory (maximum resident set size).
# A walk that is linear in the depth takes about 15 times as long for 30000
# levels as for 2000; one that walks each path from the root, about 225
# times.
#
#   bench/deep_tree_bench.sh [build-dir] [work-dir]
#
# The build directory (default build-bench) is configured as a release
# build, unless VM_CLI names the program to time instead; the work directory
# (default a new one under $TMPDIR or /tmp) holds the trees and their copies
# and is removed at the end unless it was given.
set -eu
# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "$0")/lib.sh"

build=${1:-$repo/build-bench}
work=${2:-}
depths=${DEPTHS:-2000 30000}
file_every=${FILE_EVERY:-1000}
noop_runs=${NOOP_RUNS:-3}

require /usr/bin/time python3
cli=${VM_CLI:-}
[ -n "$cli" ] || build_release_cli "$build"

open_work vm_deep_tree_bench
measures=$work/measures
use_work_config

print_load_before "$(nproc) cores"
print_file_system

# make_chain <dir> <depth>: the chain, made through directory descriptors
# (its paths are too long for the system).
make_chain() {
    python3 - "$1" "$2" "$file_every" <<'EOF'
import os, sys
root, depth, every = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
os.makedirs(root, exist_ok=True)
fd = os.open(root, os.O_RDONLY | os.O_DIRECTORY)
for level in range(depth):
    if level % every == 0 or level == depth - 1:
        f = os.open("f", os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644, dir_fd=fd)
        os.write(f, b"level %d\n" % level)
        os.close(f)
    if level + 1 < depth:
        os.mkdir("d", dir_fd=fd)
        sub = os.open("d", os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
        os.close(fd)
        fd = sub
os.close(fd)
EOF
}

# write_job <job file> <source dir> <target dir>: layout "below the common
# root", cleanup of deleted files from the target root, logs outside the
# target.
write_job() {
    printf '[Target]\r\nType=0\r\nFixedPath=%s/\r\nSubdirectories=2\r\n' "$3" >"$1"
    printf '[IncludeDirectories]\r\nDir_0=%s/\r\n' "$2" >>"$1"
    printf '[Cleanup]\r\nFiles=0\r\nDirectories=1\r\n' >>"$1"
    printf '[Logging]\r\nTarget=2\r\nFixedPath=%s/\r\nLimitNumLogfiles=1\r\nNumLogfiles=3\r\n' \
        "$work/logs" >>"$1"
}

: >"$measures"
for depth in $depths; do
    echo "making a chain of $depth levels..."
    make_chain "$work/src$depth" "$depth"
    write_job "$work/deep$depth.vmj" "$work/src$depth" "$work/dst$depth"
    timed "first-$depth" "$cli" -b -c "$work/deep$depth.vmj"
    best_of "noop-$depth" "$cli" -b -c "$work/deep$depth.vmj"
done

print_load_after
echo "label wall-s cpu-s peak-KiB status"
cat "$measures"
for run in first noop; do
    set -- $depths
    if [ $# -ge 2 ]; then
        low=$(value "$run-$1" 2)
        high=$(value "$run-$2" 2)
        echo "$run: $2 levels take $(awk -v a="$high" -v b="$low" \
            'BEGIN { printf "%.1f", a / (b > 0 ? b : 0.01) }') times as long as $1"
    fi
done
