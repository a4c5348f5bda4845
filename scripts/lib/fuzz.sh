# shellcheck shell=bash
# Builds and runs the libFuzzer targets of tests/fuzz. Sourced by
# scripts/fuzz.sh and scripts/test.sh from the repository root.

VM_FUZZ_BUILD=build/fuzz

# The names of the targets: one per tests/fuzz/*_fuzz.cpp.
vm_fuzz_targets() {
  local source
  for source in tests/fuzz/*_fuzz.cpp; do
    basename "$source" .cpp
  done
}

# Configures build/fuzz (the preset fuzz: clang, libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer) and builds every target.
vm_fuzz_build() {
  cmake --preset fuzz >/dev/null
  # shellcheck disable=SC2046
  cmake --build "$VM_FUZZ_BUILD" --target $(vm_fuzz_targets)
}

# vm_fuzz_run SECONDS CORPUS_ROOT
# Runs every target for SECONDS over its seeds (tests/fuzz/corpus/<target>,
# never written) and a working corpus CORPUS_ROOT/<target> that keeps the
# new inputs it finds. A target fails on a crash, a leak, a sanitizer report,
# a timeout or too much memory; the input that did it is kept under
# build/fuzz/artifacts/. Returns 1 when any target failed.
vm_fuzz_run() {
  local seconds=$1 root=$2 status=0 name log scratch
  # The targets write their files into a memory file system when there is
  # one: saving a document syncs it to disk, which would slow them down a
  # hundredfold.
  local base=${TMPDIR:-/tmp}
  [ -d /dev/shm ] && [ -w /dev/shm ] && base=/dev/shm
  scratch=$(mktemp -d "$base/vm_fuzz.XXXXXX")
  mkdir -p "$VM_FUZZ_BUILD/artifacts" "$VM_FUZZ_BUILD/logs"
  for name in $(vm_fuzz_targets); do
    mkdir -p "$root/$name"
    log=$VM_FUZZ_BUILD/logs/$name.log
    # Undefined behaviour must end the run like any other sanitizer report.
    if TMPDIR=$scratch UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        "$VM_FUZZ_BUILD/tests/fuzz/$name" -max_total_time="$seconds" \
        -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$VM_FUZZ_BUILD/artifacts/$name-" \
        "$root/$name" "tests/fuzz/corpus/$name" >"$log" 2>&1; then
      echo "fuzz $name: $(grep -m1 '^stat::number_of_executed_units' "$log" | sed 's/.*: *//') runs in $seconds s, nothing found"
    else
      echo "FAILED: fuzz $name (log $log)"
      tail -n 60 "$log"
      status=1
    fi
  done
  rm -rf "$scratch"
  return $status
}
