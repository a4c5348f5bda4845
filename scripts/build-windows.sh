#!/usr/bin/env bash
# Cross-builds the Windows programs and test programs with MinGW-w64 into
# build/windows (scripts/setup.sh --windows installs the compiler and Wine).
#   scripts/build-windows.sh [Release|Debug] [extra cmake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_TYPE="${1:-Release}"
shift || true
BUILD_DIR="${VM_WINDOWS_BUILD_DIR:-build/windows}"

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

cmake -S . -B "$BUILD_DIR" "${generator[@]}" "${launcher[@]}" \
  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake \
  -DCMAKE_BUILD_TYPE="$BUILD_TYPE" -DVM_WERROR=ON "$@"
cmake --build "$BUILD_DIR" -j "${VM_JOBS:-2}"
