#!/usr/bin/env bash
# Builds the Debian package of a build tree, unpacks it into a temporary
# root and checks the installed programs, links, manual, language packs,
# icon, desktop entry and MIME type there. A backup through the installed
# console runner and a start of the installed window program prove that the
# programs run from the links and find their files.
#
# Usage: package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/vm_package_XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
check_file() { [ -f "$1" ] || fail "missing file ${1#"$work/"}"; }

echo "== cpack -G DEB"
(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log" >&2; exit 1; }
deb=$(ls "$work"/package/vaultmoor_*.deb)
echo "package: $(basename "$deb")"

echo "== control fields"
control=$(dpkg-deb --field "$deb")
echo "$control" | grep -E '^(Package|Version|Section|Depends|Recommends):'
grep -qx 'Package: vaultmoor' <<<"$control" || fail "package name"
grep -qx 'Section: utils' <<<"$control" || fail "section"
depends=$(sed -n 's/^Depends: //p' <<<"$control")
# libc6 and the Qt libraries come from dpkg-shlibdeps.
for needed in libc6 libqt6widgets6 libcurl4 7zip xdg-utils 'pkexec | policykit-1'; do
  grep -qF "$needed" <<<"$depends" || fail "Depends lacks $needed"
done

echo "== files"
root=$work/root
dpkg -x "$deb" "$root"
usr=$root/usr
program_dir=$usr/lib/vaultmoor
for program in vaultmoor vaultmoor-cli; do
  [ -x "$program_dir/$program" ] || fail "missing program lib/vaultmoor/$program"
  [ "$(readlink "$usr/bin/$program")" = "../lib/vaultmoor/$program" ] ||
    fail "bin/$program is not a link to ../lib/vaultmoor/$program"
done
if [ -x "$build/extbinder" ]; then
  [ -x "$program_dir/extbinder" ] || fail "missing program lib/vaultmoor/extbinder"
fi
check_file "$program_dir/doc/english/index.html"
for image in "$source_dir"/doc/english/images/*; do
  [ -e "$image" ] && check_file "$program_dir/doc/english/images/$(basename "$image")"
done
for pack in "$source_dir"/lang/*.ini; do
  [ -e "$pack" ] && check_file "$program_dir/lang/$(basename "$pack")"
done
check_file "$usr/share/icons/hicolor/scalable/apps/vaultmoor.svg"
for size in 16 32 48 256; do
  check_file "$usr/share/icons/hicolor/${size}x$size/apps/vaultmoor.png"
done
desktop=$usr/share/applications/vaultmoor.desktop
mime=$usr/share/mime/packages/vaultmoor.xml
check_file "$desktop"
check_file "$mime"
# Nothing of the tests or the screenshot tool.
if find "$root" -name 'vm_*tests' -o -name 'vaultmoor-screenshots' | grep -q .; then
  fail "test programs or the screenshot tool were packed"
fi

echo "== desktop entry and MIME type"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
grep -qx 'Exec=vaultmoor %f' "$desktop" || fail "Exec line"
grep -qx 'MimeType=application/x-vaultmoor-job;' "$desktop" || fail "MimeType line"
if command -v xmllint >/dev/null; then
  xmllint --noout "$mime" || fail "xmllint"
fi
if command -v update-mime-database >/dev/null; then
  cp -r "$usr/share/mime" "$work/mime"
  update-mime-database "$work/mime" >/dev/null 2>&1 || fail "update-mime-database"
  grep -q 'application/x-vaultmoor-job:\*\.vmj' "$work/mime/globs2" || fail "*.vmj glob"
fi

echo "== a backup through bin/vaultmoor-cli"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config
mkdir -p "$HOME" "$work/source/docs" "$work/target"
echo "hello" >"$work/source/docs/hello.txt"
printf '%s\r\n' \
  "[Job]" "Description=package test" \
  "[Target]" "Type=0" "FixedPath=$work/target/" "Subdirectories=2" \
  "[IncludeDirectories]" "Dir_0=$work/source/" \
  "[Logging]" "Target=0" >"$work/job.vmj"
"$usr/bin/vaultmoor-cli" --version || fail "vaultmoor-cli --version"
"$usr/bin/vaultmoor-cli" -b -q "$work/job.vmj" || fail "vaultmoor-cli -b"
copy=$(find "$work/target" -name hello.txt)
[ -n "$copy" ] && [ "$(cat "$copy")" = "hello" ] || fail "the backup has no copy of hello.txt"

echo "== bin/vaultmoor starts from its link"
# With a settings file the window opens at once; the program runs until it
# is ended. It must still be running after a few seconds.
mkdir -p "$XDG_CONFIG_HOME/Vaultmoor"
: >"$XDG_CONFIG_HOME/Vaultmoor/Vaultmoor.ini"
status=0
QT_QPA_PLATFORM=offscreen timeout 5 "$usr/bin/vaultmoor" >"$work/gui.log" 2>&1 || status=$?
[ "$status" = 124 ] || { cat "$work/gui.log" >&2; fail "vaultmoor ended with $status"; }

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package test passed"
