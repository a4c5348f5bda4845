#!/usr/bin/env bash
# Builds the Windows programs (scripts/build-windows.sh) and runs them under
# Wine in a fresh prefix: every Windows test program, then end-to-end runs
# of vaultmoor-cli.exe on drive C: and on a second, labelled drive T: that
# is a temporary directory.
#   scripts/test-windows.sh [Release|Debug]
# VM_WINDOWS_NO_BUILD=1 runs what build/windows holds.
set -uo pipefail
cd "$(dirname "$0")/.."

BUILD_TYPE="${1:-Release}"
BUILD_DIR="${VM_WINDOWS_BUILD_DIR:-build/windows}"
LABEL="VMBACKUP"

if [ "${VM_WINDOWS_NO_BUILD:-0}" != "1" ]; then
  scripts/build-windows.sh "$BUILD_TYPE" || exit 1
fi

WORK="$(mktemp -d "${TMPDIR:-/tmp}/vm-wine.XXXXXX")"
export WINEPREFIX="$WORK/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installer dialogs
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$WORK"
}
trap cleanup EXIT

echo "== Wine prefix $WINEPREFIX"
wineboot -i >/dev/null 2>&1 || { echo "wineboot failed"; exit 1; }
wineserver -w

# Drive T: is a directory of ours; Wine reads its label from .windows-label
# in its root.
DRIVE_T="$WORK/drive-t"
mkdir -p "$DRIVE_T"
printf '%s' "$LABEL" > "$DRIVE_T/.windows-label"
ln -s "$DRIVE_T" "$WINEPREFIX/dosdevices/t:"
export VM_TEST_SECOND_DRIVE="T:\\"
export VM_TEST_SECOND_DRIVE_LABEL="$LABEL"
export WINEDEBUG

passed=0
failed=0
pass() { echo "PASS $1"; passed=$((passed + 1)); }
fail() { echo "FAIL $1"; failed=$((failed + 1)); }

# Runs a Windows program, its exit status passed on; Wine's own complaint
# about the missing 32-bit part is left out. A program still running after
# VM_WINE_TIMEOUT seconds (when set) is ended and fails.
win() {
  ${VM_WINE_TIMEOUT:+timeout -k 10 "$VM_WINE_TIMEOUT"} wine "$@" 2> >(grep -v -e 'wine32 is missing' -e 'multiarch needs' -e 'dpkg --add-architecture' \
    -e 'apt-get install wine32' -e 'FS volume label and serial are not available' >&2)
}

# ---- Test programs ----------------------------------------------------------
for test in "$BUILD_DIR"/tests/vm_*_tests.exe; do
  [ -e "$test" ] || continue
  name="$(basename "$test" .exe)"
  log="$WORK/$name.log"
  start=$(date +%s)
  if (cd "$BUILD_DIR/tests" && VM_WINE_TIMEOUT=900 win "./$name.exe" --gtest_brief=1) >"$log" 2>&1; then
    pass "$name ($(( $(date +%s) - start )) s)"
  else
    fail "$name ($(( $(date +%s) - start )) s)"
    tail -n 60 "$log"
  fi
  grep -E '^\[  (PASSED|SKIPPED|FAILED) ' "$log" | head -n 40 | sed 's/^/    /'
done

# ---- End-to-end runs of vaultmoor-cli.exe -----------------------------------
CLI="$BUILD_DIR/vaultmoor-cli.exe"
DRIVE_C="$WINEPREFIX/drive_c"

# write_job FILE TARGET-LINES: a job over C:\vmtest\src\ with machine-readable
# logs in the target directory and cleanup of files and directories.
write_job() {
  local file="$1"
  shift
  {
    printf '\xef\xbb\xbf[Target]\r\n'
    for line in "$@"; do printf '%s\r\n' "$line"; done
    printf 'Subdirectories=2\r\n\r\n'
    printf '[IncludeDirectories]\r\nDir_0=C:\\\\vmtest\\\\src\\\\\r\n\r\n'
    printf '[Logging]\r\nTarget=1\r\nLogFormat=1\r\nLogContent=7\r\nLimitNumLogfiles=0\r\n\r\n'
    printf '[Cleanup]\r\nFiles=1\r\nDirectories=1\r\n'
  } > "$file"
}

# e2e NAME TARGET-DIR (Linux path) JOB-TARGET-LINES...
e2e() {
  local name="$1" target="$2"
  shift 2
  local src="$DRIVE_C/vmtest/src"
  rm -rf "$DRIVE_C/vmtest" "$target"
  mkdir -p "$src/sub dir/deeper" "$DRIVE_C/vmtest/jobs"
  printf 'alpha\r\n' > "$src/a.txt"
  printf 'beta' > "$src/sub dir/b.txt"
  printf 'gamma' > "$src/sub dir/deeper/Grüße.txt"
  head -c 300000 /dev/urandom > "$src/sub dir/big.bin"
  # A file whose Windows path is far beyond MAX_PATH (260 characters).
  local deep="$src/$(printf 'a%.0s' {1..90})/$(printf 'b%.0s' {1..90})/$(printf 'c%.0s' {1..90})"
  mkdir -p "$deep"
  printf 'deep' > "$deep/deep file.txt"
  touch -d '2024-03-01 12:00:00' "$src/a.txt" "$src/sub dir/b.txt" "$src/sub dir/big.bin" \
    "$src/sub dir/deeper/Grüße.txt" "$deep/deep file.txt"
  local job="$DRIVE_C/vmtest/jobs/$name.vmj"
  write_job "$job" "$@"

  if ! win "$CLI" -b -q --yes "C:\\vmtest\\jobs\\$name.vmj"; then
    fail "$name: first run"; return
  fi
  if diff -r -x '*.log' "$src" "$target" >/dev/null; then
    pass "$name: the target holds the source tree"
  else
    fail "$name: the target differs from the source"; diff -r -x '*.log' "$src" "$target" | head
  fi

  # A changed and a deleted source file; the second run also cleans up.
  printf 'alpha, second version\r\n' > "$src/a.txt"
  rm "$src/sub dir/b.txt" "$deep/deep file.txt"
  if ! win "$CLI" -b -c -q --yes "C:\\vmtest\\jobs\\$name.vmj"; then
    fail "$name: second run with cleanup"; return
  fi
  if diff -r -x '*.log' "$src" "$target" >/dev/null; then
    pass "$name: changes and the deletion reached the target"
  else
    fail "$name: the target differs after the second run"; diff -r -x '*.log' "$src" "$target" | head
  fi
  local logs
  logs=$(find "$target" -maxdepth 1 -name "$name*.log" | wc -l)
  local last
  last=$(find "$target" -maxdepth 1 -name "$name*.log" | sort | tail -n 1)
  if [ "$logs" -ge 1 ] && tr -d '\r' < "$last" | grep -q '^BackupResult=0$' &&
     tr -d '\r' < "$last" | grep -q 'sub dir\\b.txt'; then
    pass "$name: the log file tells the result and the deleted copy"
  else
    fail "$name: log file"; [ -n "$last" ] && tr -d '\r' < "$last" | head -n 40
  fi
}

if [ -e "$CLI" ]; then
  e2e DriveC "$DRIVE_C/vmtest-target" 'Type=0' 'FixedPath=C:\\vmtest-target\\'
  e2e DriveT "$DRIVE_T/Backup" 'Type=1' "DriveLabel=$LABEL" 'DriveLabelDirectory=\\Backup\\'
else
  fail "vaultmoor-cli.exe was not built"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
