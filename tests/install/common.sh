# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the install checks: a validator that is missing skips the test (CTest
# SKIP_RETURN_CODE 77) instead of failing it, saying which Debian package brings it.
# shellcheck shell=bash

netfindra_need() {
    local command=$1 package=$2
    if ! command -v "$command" >/dev/null 2>&1; then
        echo "SKIP: $command is not installed (Debian package $package; scripts/test installs it)"
        exit 77
    fi
}
