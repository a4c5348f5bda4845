#!/usr/bin/env bash
# A short tour of the console runner: builds the release configuration when
# needed, makes a sample source tree and a job file for it, backs it up,
# changes and deletes some sample files, backs up and cleans up again, and
# shows the backup tree and the newest log.
#
# Everything lives in a temporary directory, removed at the end unless
# VM_DEMO_KEEP=1 is set.
set -euo pipefail
cd "$(dirname "$0")/.."

cli=build/release/vaultmoor-cli
if [ ! -x "$cli" ]; then
  echo "== Setting up and building (scripts/setup.sh) =="
  scripts/setup.sh
fi

demo=$(mktemp -d "${TMPDIR:-/tmp}/vaultmoor-demo-XXXXXX")
if [ "${VM_DEMO_KEEP:-0}" = "1" ]; then
  echo "The demo stays in $demo"
else
  trap 'rm -rf "$demo"' EXIT
fi
source_dir=$demo/source
backup_dir=$demo/backup
job=$demo/Demo.vmj
# The program's own settings: none, so the defaults apply.
export XDG_CONFIG_HOME=$demo/config

step() { printf '\n== %s ==\n' "$1"; }

show_tree() {
  (cd "$1" && find . -mindepth 1 | sort | sed 's|^\./||')
}

step "Sample source tree in $source_dir"
mkdir -p "$source_dir"/{documents/letters,photos/2024,notes,empty}
echo "Dear Ann, thank you for the visit." >"$source_dir/documents/letters/ann.txt"
echo "Dear Bob, see you soon." >"$source_dir/documents/letters/bob.txt"
echo "Budget 2024: 1200" >"$source_dir/documents/budget.txt"
head -c 300000 /dev/urandom >"$source_dir/photos/2024/beach.jpg"
head -c 200000 /dev/urandom >"$source_dir/photos/2024/hills.jpg"
echo "buy milk" >"$source_dir/notes/todo.txt"
# Files made an hour ago, so that the changes below are clearly newer.
find "$source_dir" -type f -exec touch -d '1 hour ago' {} +
show_tree "$source_dir"

step "Job file $job"
# Target: a fixed directory, the tree below the sources' common root;
# cleanup of copies whose source is gone; human-readable logs with summary,
# errors and actions in the target directory.
printf '%s\r\n' \
  "[Job]" "Description=vaultmoor-cli demo" \
  "[Target]" "Type=0" "FixedPath=$backup_dir/" "Subdirectories=2" \
  "[IncludeDirectories]" "Dir_0=$source_dir/" \
  "[Cleanup]" "Files=0" "Directories=0" \
  "[Logging]" "Target=1" "LogFormat=0" "LogContent=7" >"$job"
tr -d '\r' <"$job"

step "First backup: vaultmoor-cli -b $job"
"$cli" -b "$job"

step "Changing, adding and deleting sample files"
echo "Budget 2024: 1350 (revised)" >"$source_dir/documents/budget.txt"
echo "call Carl" >>"$source_dir/notes/todo.txt"
echo "Dear Dora, welcome!" >"$source_dir/documents/letters/dora.txt"
rm "$source_dir/documents/letters/bob.txt" "$source_dir/photos/2024/hills.jpg"
echo "changed: documents/budget.txt, notes/todo.txt; added: documents/letters/dora.txt;"
echo "deleted: documents/letters/bob.txt, photos/2024/hills.jpg"

# Log files are named by the second a run starts in.
sleep 1
step "Backup and cleanup: vaultmoor-cli -b -c $job"
"$cli" -b -c "$job"

step "Backup tree in $backup_dir"
show_tree "$backup_dir"

log=$(ls -1 "$backup_dir"/Demo_*.log | sort | tail -n 1)
step "Newest log $(basename "$log")"
sed '1s/^\xEF\xBB\xBF//' "$log" | tr -d '\r'
echo
