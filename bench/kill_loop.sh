#!/bin/sh
# The kill loop: vaultmoor-cli is killed with SIGKILL at ITERATIONS (50)
# random moments of backup-and-cleanup runs over a source tree that changes
# before each of them (files rewritten, deleted and added, a directory gone
# and another new; the cleanup mode changes from kill to kill). After each
# kill every file under a real name in the target must be a complete copy,
# the earlier one or the new one, and the normal run that follows must leave
# an exact mirror of the source (names, bytes, times) and no temporary file.
#
# The loop is the end-to-end test
# FaultTest.KilledAtRandomMomentsTheNextRunAlwaysLeavesAnExactMirror, which
# CI runs with 5 kills; this runs it with more. It prints the seed, and
# VM_KILL_SEED=<seed> repeats the same changes and kill moments.
#
#   bench/kill_loop.sh [iterations] [build-dir]
#
# The build directory (default build-kill) is configured as the test build
# (debug, AddressSanitizer and UndefinedBehaviorSanitizer), so that a crash
# anywhere in a run is reported as well.
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd)
iterations=${1:-50}
build=${2:-$repo/build-kill}

cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DVM_SANITIZE=ON -DVM_BUILD_TESTS=ON >/dev/null
cmake --build "$build" --target vm_cli_tests -j2 >/dev/null

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
VM_KILL_ITERATIONS=$iterations LC_ALL=C.UTF-8 "$build/tests/vm_cli_tests" \
    --gtest_filter='FaultTest.KilledAtRandomMomentsTheNextRunAlwaysLeavesAnExactMirror'
