#!/usr/bin/env bash
# Cross-builds the Windows programs and test programs with MinGW-w64 into
# build/windows, the preset windows (scripts/setup.sh --windows installs the
# compiler and Wine).
#   scripts/build-windows.sh [Release|Debug] [extra cmake arguments...]
# VM_WINDOWS_BUILD_DIR builds elsewhere.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_TYPE="${1:-Release}"
shift || true
BUILD_DIR="${VM_WINDOWS_BUILD_DIR:-build/windows}"

launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

cmake --preset windows -B "$BUILD_DIR" "${launcher[@]}" -DCMAKE_BUILD_TYPE="$BUILD_TYPE" "$@"
cmake --build "$BUILD_DIR" -j "${VM_JOBS:-2}"
