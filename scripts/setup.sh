#!/usr/bin/env bash
# Installs every Debian package the build and the tests need, then configures
# and builds the release configuration. Safe to run again.
#   scripts/setup.sh [--windows]
# --windows (or VM_WINDOWS=1) also installs the MinGW-w64 cross compiler,
# Wine and the sources the Windows build compiles (scripts/build-windows.sh,
# scripts/test-windows.sh); it builds nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

WINDOWS="${VM_WINDOWS:-0}"
for arg in "$@"; do
  case "$arg" in
    --windows) WINDOWS=1 ;;
    *) echo "usage: $0 [--windows]" >&2; exit 64 ;;
  esac
done

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  libfmt-dev libmount-dev libblkid-dev libsystemd-dev
  libcurl4-openssl-dev libssl-dev
  qt6-base-dev qt6-base-dev-tools fonts-dejavu-core xdg-utils
  7zip python3 python3-aiosmtpd openssl
  rsync util-linux e2fsprogs dosfstools attr time strace
  dpkg-dev desktop-file-utils libxml2-utils shared-mime-info
)

# Wine is installed with the packages it recommends (its graphics, font and
# TLS libraries): the Wine test run is known to work with those.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix wine wine64 googletest)

# missing_of NAME...: the packages not installed yet.
missing_of() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

mapfile -t missing < <(missing_of "${PACKAGES[@]}")
windows_missing=()
if [ "$WINDOWS" = "1" ]; then
  mapfile -t windows_missing < <(missing_of "${WINDOWS_PACKAGES[@]}")
fi
if [ ${#missing[@]} -gt 0 ] || [ ${#windows_missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  if [ ${#missing[@]} -gt 0 ]; then
    $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
  if [ ${#windows_missing[@]} -gt 0 ]; then
    $SUDO apt-get install -y -q "${windows_missing[@]}"
  fi
fi

if [ "${VM_SETUP_NO_BUILD:-0}" != "1" ] && [ "$WINDOWS" != "1" ]; then
  cmake --preset release
  cmake --build --preset release
fi
