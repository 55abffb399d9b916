#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# check-metainfo.sh FILE: the AppStream metainfo passes a pedantic offline validation.
set -euo pipefail
source "$(dirname "$0")/common.sh"
netfindra_need appstreamcli appstream

appstreamcli validate --no-net --pedantic --no-color "$1"
