#!/usr/bin/env bash
# Renders every window and dialog of the GUI with sample data into PNG files
# for the manual, on Qt's offscreen platform (no display needed).
#
#   scripts/screenshots.sh [DIRECTORY [NAME...]]
#
# DIRECTORY defaults to doc/english/images; NAMEs pick single windows (the
# file names without .png). Builds the screenshot tool in build/screenshots
# (the preset screenshots) unless VM_BUILD_DIR names a configured build
# directory to use.
set -euo pipefail
cd "$(dirname "$0")/.."

out="${1:-doc/english/images}"
[ $# -gt 0 ] && shift

build="${VM_BUILD_DIR:-build/screenshots}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake --preset screenshots -B "$build" >/dev/null
fi
cmake --build "$build" --target vaultmoor-screenshots -j "${VM_JOBS:-2}"

mkdir -p "$out"
# The manual's pictures look the same on every machine: Qt's own style and
# font size, whatever the desktop around.
QT_QPA_PLATFORM=offscreen QT_STYLE_OVERRIDE=Fusion LC_ALL=C.UTF-8 \
  "$build/vaultmoor-screenshots" "$out" "$@"
