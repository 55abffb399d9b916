#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# check-shell.sh SOURCE_DIR: the project's shell scripts pass shellcheck (its settings are in
# .shellcheckrc): scripts/, the CI entry, the end-to-end launcher and the install and lint checks.
set -euo pipefail
cd "$1"
if ! command -v shellcheck >/dev/null 2>&1; then
    echo "SKIP: shellcheck is not installed (Debian package shellcheck; scripts/test installs it)"
    exit 77
fi
# scripts/ holds a few Python helpers too: only what a shell runs is given to shellcheck.
mapfile -t shell < <(grep -l -E '^#!.*\b(ba|da|k)?sh\b|^# shellcheck shell=' scripts/*)
shellcheck "${shell[@]}" .ci/run tests/support/e2e-launch tests/install/*.sh tests/lint/*.sh \
    tests/contrib/*.sh contrib/inventory-history/netfindra-inventory
