# -*- coding: utf-8 -*-
# Copyright: Netfindra developers
# GNU General Public License v3.0+ (see COPYING or https://www.gnu.org/licenses/gpl-3.0.txt)
# SPDX-License-Identifier: GPL-3.0-or-later
from __future__ import absolute_import, division, print_function
__metaclass__ = type


class ModuleDocFragment(object):
    # The modules that run netfindra-cli on the managed host.
    DOCUMENTATION = r'''
options:
  cli:
    description: The netfindra-cli to run; by default the one on PATH.
    type: path
requirements:
  - C(netfindra-cli) on the managed host, on PATH or at I(cli).
attributes:
  platform:
    support: full
    platforms: posix
    description: Linux, where C(netfindra-cli) runs.
'''

    # The modules that show no diff.
    NO_DIFF = r'''
attributes:
  diff_mode:
    support: none
    description: No diff is shown.
'''
