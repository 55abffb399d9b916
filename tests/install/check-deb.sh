#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# check-deb.sh DEB EXPECTED: lintian finds no error in the package (warnings are listed), it holds
# exactly the files of EXPECTED under /usr, dpkg-shlibdeps filled in its dependencies, and the
# packaged netfindra-cli runs from an unpacked copy and tells the package's version.
set -euo pipefail
deb=$1 expected=$2
status=0

echo "-- lintian"
lintian --fail-on error --tag-display-limit 0 --display-info "$deb" || status=1

echo "-- files"
if ! diff -u --label expected --label packaged <(sed 's|^|usr/|' "$expected") \
    <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' | LC_ALL=C sort); then
    echo "FAIL: the package's files differ from $expected (- expected, + packaged)"
    status=1
fi

echo "-- dependencies"
depends=$(dpkg-deb -f "$deb" Depends)
echo "$depends"
for library in libc6 libqt6core6 libqt6widgets6 libqt6network6 qt6-qpa-plugins; do
    if ! grep -qE "(^|, )$library( |,|$)" <<<"$depends"; then
        echo "FAIL: Depends lacks $library (did dpkg-shlibdeps run?)"
        status=1
    fi
done

echo "-- packaged netfindra-cli"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
version=$(dpkg-deb -f "$deb" Version)
said=$("$root/usr/bin/netfindra-cli" --version) || status=1
echo "$said"
if [ "$said" != "netfindra-cli $version" ]; then
    echo "FAIL: the packaged netfindra-cli says '$said', the package is version $version"
    status=1
fi

[ "$status" -ne 0 ] && echo "FAIL: $deb" || echo "OK: $deb"
exit "$status"
