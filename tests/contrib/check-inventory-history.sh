#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# check-inventory-history.sh SCRIPT CLI: the scheduled inventory's script keeps dated
# inventories, the changes beside one that differs from the last, nothing of a failed search,
# and only as many as it is told to. Its searches are a fake's; its diffs are the real CLI's.
set -euo pipefail
script=$1
real_cli=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
    echo "FAIL: $*"
    status=1
}

# A netfindra-cli whose search prints $FAKE_SEARCH and exits $FAKE_CODE.
cat >"$work/netfindra-cli" <<FAKE
#!/bin/sh
if [ "\$1" = search ]; then
    cat "\$FAKE_SEARCH"
    exit "\${FAKE_CODE:-0}"
fi
exec "$real_cli" "\$@"
FAKE
chmod +x "$work/netfindra-cli"
export NETFINDRA_CLI=$work/netfindra-cli
header='family,product,firmware,dhcp,ip,netmask,gateway,mac,http_open,http_port,https_open,https_port,adapter,source,flags'
device() { echo "json,QM7093E,1.0,false,$1,255.255.255.0,10.201.1.1,02-00-00-00-00-01,true,80,false,443,nfeth0,$1,"; }
printf '%s\n%s\n' "$header" "$(device 10.201.1.100)" >"$work/first.csv"
printf '%s\n%s\n' "$header" "$(device 10.201.1.142)" >"$work/moved.csv"
history=$work/history
run() { FAKE_SEARCH=$work/$1 FAKE_CODE=${2:-0} "$script" --dir "$history" --adapter nfeth0 "${@:3}"; }
count() { find "$history" -maxdepth 1 -name "$1" | wc -l; }

run first.csv >/dev/null || fail "the first run failed"
[ "$(count 'inventory-*.csv')" = 1 ] || fail "the first run kept no inventory"
[ "$(count 'changes-*.csv')" = 0 ] || fail "the first run found changes with nothing before it"

said=$(run moved.csv 2>&1) || fail "a run with changes failed: $said"
[ "$(count 'inventory-*.csv')" = 2 ] || fail "the second inventory was not kept"
changes=$(find "$history" -name 'changes-*.csv')
# RFC 4180: lines end in CR LF.
grep -q $'^changed,02-00-00-00-00-01,json,10.201.1.142,ip,10.201.1.100,10.201.1.142,\r$' "$changes" ||
    fail "the changes do not name the moved device: $(cat "$changes")"
grep -q "1 changed" <<<"$said" || fail "the run did not say what changed: $said"

run moved.csv >/dev/null 2>&1 || fail "a run without changes failed"
[ "$(count 'changes-*.csv')" = 1 ] || fail "a run without changes kept a changes file"

# A search that failed keeps nothing that the next run would compare with.
if run moved.csv 1 >/dev/null 2>&1; then fail "a failed search was not said by the exit code"; fi
[ "$(count 'inventory-*.csv')" = 3 ] || fail "a failed search kept an inventory"
[ "$(count '.partial-*')" = 0 ] || fail "a failed search left its partial file"

run first.csv 0 --keep 2 >/dev/null 2>&1 || fail "a run with --keep failed"
[ "$(count 'inventory-*.csv')" = 2 ] || fail "--keep 2 left $(count 'inventory-*.csv') inventories"
newest=$(find "$history" -name 'inventory-*.csv' -printf '%f\n' | LC_ALL=C sort | tail -n 1)
grep -q 10.201.1.100 "$history/$newest" || fail "--keep removed the newest inventory"

if "$script" --keep many >/dev/null 2>&1; then fail "a bad --keep was taken"; fi
exit $status
