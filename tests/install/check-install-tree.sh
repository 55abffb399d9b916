#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# check-install-tree.sh BUILD_DIR EXPECTED: cmake --install into a temporary prefix puts in place
# exactly the files listed in EXPECTED, and what the desktop reads from them resolves inside
# that prefix: the menu entry's program and icon, the AppStream data's desktop entry and icons.
set -euo pipefail
build=$1 expected=$2

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
log=$(cmake --install "$build" --prefix "$prefix" 2>&1) || { echo "$log"; exit 1; }

if ! diff -u --label expected --label installed "$expected" \
    <(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort); then
    echo "FAIL: the installed files differ from $expected (- expected, + installed)"
    exit 1
fi

status=0
entry=$prefix/share/applications/org.netfindra.Netfindra.desktop
program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
icon=$(sed -n 's/^Icon=//p' "$entry")
if [ ! -x "$prefix/bin/$program" ]; then
    echo "FAIL: the menu entry starts '$program', which is not installed in bin/"
    status=1
fi
for size in scalable 48x48 256x256; do
    if ! compgen -G "$prefix/share/icons/hicolor/$size/apps/$icon.*" >/dev/null; then
        echo "FAIL: the menu entry's icon '$icon' has no $size rendition"
        status=1
    fi
done

# The tree-wide check sees what validating the metainfo file alone cannot: its desktop entry.
if command -v appstreamcli >/dev/null; then
    appstreamcli validate-tree --no-net --no-color "$prefix" || status=1
else
    echo "NOTE: appstreamcli is not installed (Debian package appstream); tree not validated"
fi
[ "$status" -ne 0 ] || echo "installed exactly the $(wc -l <"$expected") expected files"
exit "$status"
