#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# check-manpage.sh PAGE PROGRAM [COMMAND | --OPTION]...: the configured manual page formats
# without a groff warning, carries no unreplaced @VARIABLE@, and names exactly the long options
# that the program's --help and each COMMAND's --help list, plus each --OPTION the program takes
# without listing it: none missing, none stale.
set -euo pipefail
source "$(dirname "$0")/common.sh"
netfindra_need groff groff-base

page=$1 program=$2
name=$(basename "$program")
shift 2
commands=() unlisted=()
for argument in "$@"; do
    case $argument in
    --*) unlisted+=("$argument") ;;
    *) commands+=("$argument") ;;
    esac
done
status=0

if grep -n '@[A-Z_]*@' "$page"; then
    echo "FAIL: $page holds an unreplaced configure variable"
    status=1
fi

# ASCII output without hyphenation or line breaks keeps every option whole on its line.
warnings=$(mktemp)
trap 'rm -f "$warnings"' EXIT
text=$(groff -ww -man -Tascii -P-cbou -rLL=1000n -rHY=0 "$page" 2>"$warnings")
if [ -s "$warnings" ]; then
    echo "FAIL: groff warns about $page:"
    cat "$warnings"
    status=1
fi

options() { grep -oE -- '(^|[^[:alnum:]-])--[a-z][a-z-]*' | sed 's/^[^-]*//' | sort -u; }
helped=$( {
    "$program" --help
    for command in "${commands[@]}"; do "$program" "$command" --help; done
    printf '  %s\n' "${unlisted[@]}"
} | grep -E '^ +(-[a-z], )?--' | options)
documented=$(options <<<"$text")

missing=$(comm -23 <(echo "$helped") <(echo "$documented"))
stale=$(comm -13 <(echo "$helped") <(echo "$documented"))
if [ -n "$missing" ]; then
    echo "FAIL: $page does not describe these options of $name: ${missing//$'\n'/ }"
    status=1
fi
if [ -n "$stale" ]; then
    echo "FAIL: $page names options $name does not have: ${stale//$'\n'/ }"
    status=1
fi
[ "$status" -ne 0 ] || echo "$page: clean, $(wc -l <<<"$helped") options described"
exit "$status"
