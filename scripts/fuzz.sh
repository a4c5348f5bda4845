#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while. The
# inputs found are kept in build/fuzz/corpus/<target> for the next run.
# Usage: scripts/fuzz.sh [seconds per target, default 60]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
source scripts/lib/fuzz.sh

VM_SETUP_NO_BUILD=1 scripts/setup.sh
vm_fuzz_build
vm_fuzz_run "$seconds" "$VM_FUZZ_BUILD/corpus"
