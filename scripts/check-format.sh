#!/usr/bin/env bash
# Checks that every C++ source under src/ and tests/ is formatted as
# .clang-format says, and lists the files that are not. Changes nothing;
# `clang-format -i FILE` formats a listed file.
#   scripts/check-format.sh
# The fuzz seeds (tests/fuzz/corpus) are inputs, not sources, and are left
# out; generated files live in the build directories and are never seen.
set -euo pipefail
cd "$(dirname "$0")/.."

command -v clang-format >/dev/null || { echo "needs clang-format (scripts/setup.sh installs it)" >&2; exit 1; }

mapfile -t files < <(find src tests -path tests/fuzz/corpus -prune -o \
  -type f \( -name '*.cpp' -o -name '*.h' \) -print | LC_ALL=C sort)

# One clang-format for all files; each of its complaints starts with the
# name of the file.
status=0
report=$(clang-format --dry-run -Werror "${files[@]}" 2>&1) || status=$?
mapfile -t unformatted < <(printf '%s\n' "$report" |
  sed -n 's/^\(.*\):[0-9]*:[0-9]*: \(warning\|error\): .*/\1/p' | LC_ALL=C sort -u)
if [ "$status" -ne 0 ] && [ ${#unformatted[@]} -eq 0 ]; then
  printf '%s\n' "$report" >&2
  exit 1
fi

if [ ${#unformatted[@]} -gt 0 ]; then
  echo "Not formatted as .clang-format says (${#unformatted[@]} of ${#files[@]} files):"
  printf '  %s\n' "${unformatted[@]}"
  exit 1
fi
echo "All ${#files[@]} sources are formatted."
