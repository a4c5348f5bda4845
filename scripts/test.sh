#!/usr/bin/env bash
# The one test command: installs what is missing, builds the test
# configuration (warnings as errors, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

VM_SETUP_NO_BUILD=1 scripts/setup.sh

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DVM_WERROR=ON -DVM_SANITIZE=ON -DVM_BUILD_TESTS=ON
cmake --build build/test
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/test --output-on-failure -j2 --timeout 600
