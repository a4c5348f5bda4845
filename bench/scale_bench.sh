#!/bin/sh
# A run with nothing to do over a tree of FILES (1 000 000) empty files, in
# DIRS (1 000) directories, against `rsync -a --delete --dry-run` over the
# same source and the same copy:
#
#   1. the tree is made and backed up once (vaultmoor-cli -q -b -c; a job of
#      target layout 1 "full path without drive directory", backup and
#      cleanup, log files on);
#   2. vaultmoor-cli -q -b -c runs again, with nothing to copy or delete;
#   3. rsync -a --delete --dry-run compares the source with vaultmoor's copy
#      of it (the target directory plus the source's full path).
#
# Every command runs under /usr/bin/time with a hot cache, best of
# NOOP_RUNS (3). Printed: wall and CPU seconds, peak memory (maximum resident
# set size) and that peak per file. Goal: the run with nothing to do
# completes with result 0 and its peak memory stays under 300 MB; the script
# fails when it does not.
#
#   bench/scale_bench.sh [build-dir] [work-dir]
#
# The build directory (default build-scale) is configured as a release
# build, unless VM_CLI names the program to time instead. The work
# directory (default a new one under $TMPDIR or /tmp) holds the tree and
# its copy; run as root, a tmpfs is mounted on it for the run (TMPFS=0 to
# use the disk below it: the first backup then flushes 1 000 000 copies and
# takes long). A work directory made here is removed at the end; a given
# one is emptied of what the bench made.
set -eu
# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "$0")/lib.sh"

build=${1:-$repo/build-scale}
work=${2:-}
files=${FILES:-1000000}
dirs=${DIRS:-1000}
noop_runs=${NOOP_RUNS:-3}
limit_kib=$((300 * 1000 * 1000 / 1024))

require rsync /usr/bin/time python3
cli=${VM_CLI:-}
[ -n "$cli" ] || build_release_cli "$build"

open_work vm_scale_bench
mounted=0
cleanup() {
    if [ "$mounted" = 1 ]; then
        umount "$work" || echo "warning: could not unmount $work" >&2
    else
        rm -rf "$work/src" "$work/target" "$work/logs" "$work/config" "$work"/*.vmj \
            "$work/measures" "$work/best" "$work/time.out" "$work/output"
    fi
    [ "$made_work" = 0 ] || rmdir "$work" 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Each file needs an inode in the source and one in the copy; a tmpfs
# of 4 GiB holds both trees (about 1 KiB of kernel memory per inode).
inodes=$((2 * files + 2 * dirs + 1000))
if [ "${TMPFS:-1}" != 0 ] && [ "$(id -u)" -eq 0 ] &&
    mount -t tmpfs -o "size=4g,nr_inodes=$((inodes + inodes / 2))" vm_scale_bench "$work" 2>/dev/null; then
    mounted=1
fi
free_inodes=$(df -P -i "$work" | awk 'NR == 2 { print $4 }')
if [ "$free_inodes" != "-" ] && [ "$free_inodes" -lt "$inodes" ]; then
    echo "the file system of $work has $free_inodes free inodes; the bench needs $inodes" >&2
    exit 1
fi

use_work_config
measures=$work/measures
: >"$measures"

print_load_before "$(nproc) cores"
print_file_system

# make_tree <dir>: <files> empty files spread evenly over <dirs> directories.
make_tree() {
    python3 - "$1" "$files" "$dirs" <<'EOF'
import os, sys
root, count, dirs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
per_dir = -(-count // dirs)
flags = os.O_WRONLY | os.O_CREAT | os.O_EXCL
made = 0
for d in range(dirs):
    path = os.path.join(root, "d%04d" % d)
    os.makedirs(path)
    for f in range(min(per_dir, count - made)):
        os.close(os.open(os.path.join(path, "f%07d" % (made + f)), flags, 0o644))
    made += min(per_dir, count - made)
EOF
}

printf 'making %s empty files in %s directories...\n' "$files" "$dirs"
start=$(date +%s)
make_tree "$work/src"
echo "made in $(($(date +%s) - start)) s"

job=$work/scale.vmj
{
    printf '[IncludeDirectories]\r\nDir_0=%s/\r\n' "$work/src"
    printf '[Target]\r\nType=0\r\nFixedPath=%s/\r\nSubdirectories=1\r\n' "$work/target"
    printf '[Cleanup]\r\nFiles=0\r\nDirectories=0\r\n'
    printf '[Logging]\r\nTarget=2\r\nFixedPath=%s/\r\nLimitNumLogfiles=1\r\nNumLogfiles=3\r\n' \
        "$work/logs"
} >"$job"
# Layout 1: the copy of the source is the target plus the source's full
# path without its leading separator.
copy=$work/target/${work#/}/src

echo "first backup..."
timed first-vaultmoor "$cli" -q -b -c "$job"
copies=$(find "$copy" -type f | wc -l)
[ "$copies" -eq "$files" ] || echo "warning: the copy holds $copies files, not $files" >&2

find "$work/src" "$copy" -printf '' # hot cache on a disk
echo "runs with nothing to do (best of $noop_runs)..."
best_of noop-vaultmoor "$cli" -q -b -c "$job"
best_of noop-rsync rsync -a --delete --dry-run -i "$work/src/" "$copy/"
rsync_items=$(wc -l <"$work/output")

print_load_after
echo
printf '%-18s %8s %8s %10s %14s %7s\n' run "wall s" "cpu s" "peak KiB" "bytes per file" status
while read -r label wall cpu rss status; do
    per_file=$(awk -v k="$rss" -v n="$files" 'BEGIN { printf "%.0f", k * 1024 / n }')
    printf '%-18s %8s %8s %10s %14s %7s\n' "$label" "$wall" "$cpu" "$rss" "$per_file" "$status"
done <"$measures"
echo
echo "rsync would change $rsync_items items (itemized with -i; 0 means the copy is exact)"
ratio() {
    awk -v a="$(value "$1" "$3")" -v b="$(value "$2" "$3")" 'BEGIN { printf "%.2f", a / (b > 0 ? b : 0.01) }'
}
echo "nothing to do, vaultmoor / rsync: wall $(ratio noop-vaultmoor noop-rsync 2)," \
    "cpu $(ratio noop-vaultmoor noop-rsync 3), peak memory $(ratio noop-vaultmoor noop-rsync 4)"

peak=$(value noop-vaultmoor 4)
status=$(value noop-vaultmoor 5)
if [ "$status" != 0 ]; then
    echo "FAIL: the run with nothing to do ended with status $status"
    exit 1
fi
if [ "$peak" -ge "$limit_kib" ]; then
    echo "FAIL: peak memory $peak KiB is not under 300 MB ($limit_kib KiB)"
    exit 1
fi
echo "ok: the run with nothing to do completed, peak memory $peak KiB < $limit_kib KiB (300 MB)"
