#!/usr/bin/env bash
# The one test command: installs what is missing, checks the formatting of
# the sources, builds the test configuration (warnings as errors,
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs every test; then
# runs each fuzz target briefly over its seeds, and the engine's and the
# application's tests under ThreadSanitizer; last cross-builds the Windows
# programs and runs their tests under Wine. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/fuzz.sh

# Prints the name of the next stage and the time taken so far.
stage() {
  echo "== $1 (after $((SECONDS / 60)) min $((SECONDS % 60)) s)"
}

VM_SETUP_NO_BUILD=1 scripts/setup.sh --windows

stage "format and includes"
scripts/check-format.sh
python3 scripts/check_includes.py

# The configurations are the presets of CMakePresets.json.
stage "build and ctest"
cmake --preset test
cmake --build --preset test
ctest --preset test

# Every reader of outside input meets 10 s of fuzzed input, starting from
# its seeds alone.
stage "fuzz targets, 10 s each"
vm_fuzz_build
rm -rf "$VM_FUZZ_BUILD/ci-corpus"
vm_fuzz_run 10 "$VM_FUZZ_BUILD/ci-corpus"

# The programs that run the worker and clock threads, under ThreadSanitizer:
# any data race fails the run. Warnings are left to the build above (GCC
# warns about constructs ThreadSanitizer cannot see into).
stage "ThreadSanitizer"
cmake --preset tsan
cmake --build --preset tsan
for program in vm_engine_tests vm_engine_archive_tests vm_app_tests vm_presentation_tests; do
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 LC_ALL=C.UTF-8 \
    "build/tsan/tests/$program" --gtest_brief=1
done
# The Windows programs, cross-built with MinGW-w64, and their tests and
# end-to-end runs under Wine in a fresh prefix.
stage "Windows cross build and Wine tests"
scripts/test-windows.sh
stage "done"
