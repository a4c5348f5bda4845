#!/bin/sh
# Compares the packing of a compressed vaultmoor-cli run with the same
# 7-Zip add command run directly, on DATA_MIB (1024) MiB of mixed files:
#
#   - 4 files of 1/8 of the data each that do not compress (random bytes),
#   - 2 files of 1/8 each of text that compresses well,
#   - 1/4 of the data in small files of SMALL_KIB (16) KiB in 64
#     directories, half random, half text.
#
# For each format (Zip and 7z, compression level LEVEL, default 1) the run
# packs everything into one new archive (directory level 1, one directory
# below the include directory), and the direct command packs the same list
# of names with the same switches into another. The run's packing time is
# that of its copy phase (CopiedBytes / BytesPerSecond of its log); its
# whole time includes the scan and the check. Each measurement is the best
# of RUNS (2) runs with a hot cache.
#
# Goal: the run's packing time within 5 % of the direct command's.
#
#   bench/archive_bench.sh [build-dir] [work-dir]
#
# The build directory (default build-bench-archive) is configured as a
# release build; the work directory (default a new one under $TMPDIR or
# /tmp) holds the data and the archives and is removed at the end unless it
# was given.
set -eu
# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$(dirname "$0")/lib.sh"

build=${1:-$repo/build-bench-archive}
work=${2:-}
data_mib=${DATA_MIB:-1024}
small_kib=${SMALL_KIB:-16}
level=${LEVEL:-1}
runs=${RUNS:-2}

require 7zz python3
build_release_cli "$build"
open_work vm_archive_bench
use_work_config

print_load_before "$(nproc) cores, $(7zz | sed -n 2p)"

# The data below data/mix/, so that directory level 1 packs it into one
# archive "mix" with the member names "mix/...".
printf 'making %s MiB of mixed files...\n' "$data_mib"
python3 - "$work/data/mix" "$data_mib" "$small_kib" <<'EOF'
import os, random, sys
root, total, small = sys.argv[1], int(sys.argv[2]) << 20, int(sys.argv[3]) << 10
rng = random.Random(41)
words = [bytes(rng.choice(b"abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 9)))
         for _ in range(5000)]
def text(size):
    out = bytearray()
    while len(out) < size:
        out += b" ".join(rng.choice(words) for _ in range(12)) + b".\n"
    return bytes(out[:size])
os.makedirs(root, exist_ok=True)
eighth = total // 8
for i in range(4):
    with open(os.path.join(root, "random%d.bin" % i), "wb") as f:
        for _ in range(eighth >> 20):
            f.write(rng.randbytes(1 << 20))
chunk = text(8 << 20)
for i in range(2):
    with open(os.path.join(root, "text%d.txt" % i), "wb") as f:
        for k in range(eighth >> 20):
            f.write(chunk[(k * 7919) % (7 << 20):][:1 << 20])
count = (total // 4) // small
for i in range(count):
    d = os.path.join(root, "d%02d" % (i % 64))
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, "f%06d.dat" % i), "wb") as f:
        f.write(rng.randbytes(small) if i % 2 else chunk[(i * 4099) % (7 << 20):][:small])
EOF
data_bytes=$(du -sb "$work/data" | cut -f1)

# The names 7-Zip is given, in the run's order (sorted by bytes).
(cd "$work/data" && find mix -type f | LC_ALL=C sort | sed 's/.*/"&"\r/') >"$work/list"

# write_job <job file> <format>
write_job() {
    {
        printf '[Target]\r\nType=0\r\nFixedPath=%s/\r\nSubdirectories=2\r\n' "$work/vm"
        printf '[IncludeDirectories]\r\nDir_0=%s/\r\n' "$work/data"
        printf '[Logging]\r\nTarget=2\r\nFixedPath=%s/\r\nLogFormat=1\r\n' "$work/logs"
        printf '[Compression]\r\nCompressionEnable=1\r\nGranularityEnable=1\r\nGranularity=1\r\n'
        printf 'Format=%s\r\nLevel=%s\r\n' "$2" "$level"
    } >"$1"
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }
best() { sort -n | head -n 1; }

results=$work/results
: >"$results"
for format in 0 1; do
    if [ "$format" = 1 ]; then ext=7z type=-t7z extra=-ms=off; else ext=zip type=-tzip extra=; fi
    write_job "$work/job$format.vmj" "$format"
    : >"$work/vm-wall"
    : >"$work/vm-pack"
    : >"$work/direct"
    i=0
    while [ "$i" -lt "$runs" ]; do
        warm "$work/data"
        rm -rf "$work/vm" "$work/logs"/*
        start=$(now_ms)
        "$cli" -q -b "$work/job$format.vmj" >/dev/null || echo "warning: the run ended with $?" >&2
        echo $(($(now_ms) - start)) >>"$work/vm-wall"
        for log in "$work/logs"/*.log; do break; done
        awk -F= '/^CopiedBytes=/ { b = $2 } /^BytesPerSecond=/ { s = $2 }
                 END { if (s > 0) printf "%d\n", b * 1000 / s }' "$log" | tr -d '\r' >>"$work/vm-pack"
        [ -f "$work/vm/mix.$ext" ] || echo "warning: the run wrote no archive" >&2

        warm "$work/data"
        rm -rf "$work/direct-out"
        mkdir -p "$work/direct-out"
        start=$(now_ms)
        (cd "$work/data" && 7zz a "$type" -ssw -spd "-w$work/direct-out/" $extra "-mx=$level" \
            "$work/direct-out/mix.$ext" "@$work/list" -scsUTF-8 >/dev/null)
        echo $(($(now_ms) - start)) >>"$work/direct"
        i=$((i + 1))
    done
    printf '%s %s %s %s %s %s\n' "$ext" "$(best <"$work/vm-wall")" "$(best <"$work/vm-pack")" \
        "$(best <"$work/direct")" "$(stat -c %s "$work/vm/mix.$ext")" \
        "$(stat -c %s "$work/direct-out/mix.$ext")" >>"$results"
done

print_load_after
echo
printf 'data: %s bytes in %s files, level %s, best of %s\n\n' "$data_bytes" \
    "$(find "$work/data" -type f | wc -l)" "$level" "$runs"
printf '%-6s %12s %12s %12s %9s %14s %14s\n' format "run wall s" "run pack s" "7zz a s" \
    "pack/7zz" "run archive" "7zz archive"
while read -r ext wall pack direct vmsize directsize; do
    awk -v e="$ext" -v w="$wall" -v p="$pack" -v d="$direct" -v a="$vmsize" -v b="$directsize" \
        'BEGIN { printf "%-6s %12.2f %12.2f %12.2f %9.3f %14d %14d\n",
                 e, w / 1000, p / 1000, d / 1000, p / (d > 0 ? d : 1), a, b }'
done <"$results"
echo
echo "goal: pack/7zz <= 1.05"
