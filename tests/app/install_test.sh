#!/usr/bin/env bash
# Installs the build tree into a prefix of its own and checks what a desktop
# finds there: the program, its desktop entry, metainfo, icons and help page.
# Usage: install_test.sh CMAKE BUILD_DIR SOURCE_DIR
set -euo pipefail
cmake=$1
build=$2
source=$3
id=io.github.reelwright.Reelwright

prefix=$(mktemp -d "${TMPDIR:-/tmp}/rw_install_XXXXXX")
trap 'rm -rf "$prefix"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

"$cmake" --install "$build" --prefix "$prefix" >/dev/null

for file in bin/reelwright \
            share/applications/$id.desktop \
            share/metainfo/$id.metainfo.xml \
            share/icons/hicolor/scalable/apps/$id.svg \
            share/icons/hicolor/48x48/apps/$id.png \
            share/reelwright/help/reelwright.html \
            share/reelwright/help/images/main-window.png; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done

desktop=$prefix/share/applications/$id.desktop
metainfo=$prefix/share/metainfo/$id.metainfo.xml
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $metainfo"

size=$(identify -format '%wx%h' "$prefix/share/icons/hicolor/48x48/apps/$id.png")
[ "$size" = 48x48 ] || fail "the PNG icon is $size"

# The entry's icon and the metainfo's launchable name what was installed.
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry's Icon= is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not launch $id.desktop"

# The newest release listed is the program's version, and the installed program says so.
version=$(sed -n 's/.*kVersion = "\(.*\)";.*/\1/p' "$source/src/core/base/version.h")
[ -n "$version" ] || fail "no version in version.h"
first_release=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1)
[ "$first_release" = "<release version=\"$version\"" ] ||
  fail "the metainfo's newest release is not $version ($first_release)"
"$prefix/bin/reelwright" --version | grep -qF "$version" ||
  fail "the installed program does not run or does not print $version"
echo "installed and valid: $prefix"
