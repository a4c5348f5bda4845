#!/bin/sh
# A backup of one chain of DEPTH (2 000) nested directories, each with one
# small file, far deeper than the longest path the system takes:
#
#   1. first-backup: vaultmoor-cli -q -b creates every target directory and
#      copies every file (target layout 2, below the common directory);
#   2. noop-backup: vaultmoor-cli -q -b again, with nothing to copy (best of
#      NOOP_RUNS, 3).
#
# Printed: wall and CPU seconds, peak memory and the exit status of each.
# Goal: the first backup completes with status 0 in about a second (the
# target directories cost a few system calls each, not one per level above
# them); the script fails when a run fails or the copy is incomplete.
#
#   bench/deep_tree_bench.sh [build-dir] [work-dir]
#
# The build directory (default build-scale) is configured as a release
# build, unless VM_CLI names the program to time instead. The work
# directory (default a new one under $TMPDIR or /tmp) is removed at the end
# when it was made here.
set -eu
# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "$0")/lib.sh"

build=${1:-$repo/build-scale}
work=${2:-}
depth=${DEPTH:-2000}
noop_runs=${NOOP_RUNS:-3}

require /usr/bin/time python3
cli=${VM_CLI:-}
[ -n "$cli" ] || build_release_cli "$build"

open_work vm_deep_tree_bench
use_work_config
measures=$work/measures
: >"$measures"

# make_chain <dir> <count>: <count> directories "d" inside each other, each
# with a file f.txt, made through descriptors.
make_chain() {
    python3 - "$1" "$2" <<'PY'
import os, sys
root, depth = sys.argv[1], int(sys.argv[2])
os.makedirs(root)
fd = os.open(root, os.O_RDONLY | os.O_DIRECTORY)
for level in range(1, depth + 1):
    os.mkdir("d", dir_fd=fd)
    sub = os.open("d", os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
    os.close(fd)
    fd = sub
    f = os.open("f.txt", os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644, dir_fd=fd)
    os.write(f, str(level).encode())
    os.close(f)
os.close(fd)
PY
}

# count_chain <dir>: how many levels of the chain hold their file.
count_chain() {
    python3 - "$1" <<'PY'
import os, sys
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_DIRECTORY)
count = 0
while True:
    try:
        sub = os.open("d", os.O_RDONLY | os.O_DIRECTORY | os.O_NOFOLLOW, dir_fd=fd)
    except OSError:
        break
    os.close(fd)
    fd = sub
    try:
        os.close(os.open("f.txt", os.O_RDONLY, dir_fd=fd))
        count += 1
    except OSError:
        pass
os.close(fd)
print(count)
PY
}

print_load_before "$(nproc) cores"
print_file_system
echo "making a chain of $depth directories..."
make_chain "$work/src" "$depth"

job=$work/deep.vmj
{
    printf '[IncludeDirectories]\r\nDir_0=%s/\r\n' "$work/src"
    printf '[Target]\r\nType=0\r\nFixedPath=%s/\r\nSubdirectories=2\r\n' "$work/target"
    printf '[Logging]\r\nTarget=2\r\nFixedPath=%s/\r\nLimitNumLogfiles=1\r\nNumLogfiles=3\r\n' \
        "$work/logs"
} >"$job"

timed first-backup "$cli" -q -b "$job"
copies=$(count_chain "$work/target")
best_of noop-backup "$cli" -q -b "$job"

print_load_after
echo
printf '%-14s %8s %8s %10s %7s\n' run "wall s" "cpu s" "peak KiB" status
while read -r label wall cpu rss status; do
    printf '%-14s %8s %8s %10s %7s\n' "$label" "$wall" "$cpu" "$rss" "$status"
done <"$measures"
echo
for label in first-backup noop-backup; do
    status=$(value "$label" 5)
    if [ "$status" != 0 ]; then
        echo "FAIL: $label ended with status $status"
        exit 1
    fi
done
if [ "$copies" -ne "$depth" ]; then
    echo "FAIL: the copy holds $copies of the $depth levels' files"
    exit 1
fi
echo "ok: $depth levels backed up in $(value first-backup 2) s, nothing to do in $(value noop-backup 2) s"
