#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# check-desktop-entry.sh FILE: the desktop entry passes desktop-file-validate with no error and
# no warning (hints, such as two main categories, are allowed).
set -euo pipefail
source "$(dirname "$0")/common.sh"
netfindra_need desktop-file-validate desktop-file-utils

report=$(desktop-file-validate "$1" 2>&1) || { echo "$report"; exit 1; }
echo "$report"
if grep -qE ': (error|warning): ' <<<"$report"; then
    exit 1
fi
