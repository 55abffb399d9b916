# -*- coding: utf-8 -*-
# Copyright: Netfindra developers
# GNU General Public License v3.0+ (see COPYING or https://www.gnu.org/licenses/gpl-3.0.txt)
# SPDX-License-Identifier: GPL-3.0-or-later
# What every module of the collection needs: netfindra-cli found, run without a shell, and its
# records read back.
from __future__ import absolute_import, division, print_function
__metaclass__ = type

import csv
import io
import json
import os

# netfindra-cli's exit statuses that still carry records on standard output.
SUCCESS = 0
FAILURE = 1
REFUSED = 2
NOT_ALL = 3

# The results after which a configuration request went out: the device may have moved,
# whether or not it was heard with its new settings.
SENT = frozenset(('sent', 'verified', 'answered-unchanged', 'no-answer', 'adapter-lost',
                  'conflict'))

# The option every module takes.
CLI_OPTION = dict(cli=dict(type='path'))


def find_cli(module):
    """The path of netfindra-cli on the managed host; fails the task plainly when there is none."""
    wanted = module.params.get('cli')
    if wanted:
        if not (os.path.isfile(wanted) and os.access(wanted, os.X_OK)):
            module.fail_json(msg='netfindra-cli was not found at %s: install the netfindra '
                                 'package on this host or set the cli option' % wanted)
        return wanted
    found = module.get_bin_path('netfindra-cli')
    if not found:
        module.fail_json(msg='netfindra-cli was not found on PATH: install the netfindra '
                             'package on this host or set the cli option')
    return found


def run_cli(module, arguments):
    """Runs netfindra-cli with these arguments, an argument vector: nothing is seen by a shell."""
    command = [find_cli(module)] + [str(argument) for argument in arguments]
    code, out, err = module.run_command(command, use_unsafe_shell=False)
    return code, out, err.strip()


def said(err):
    """The command line's last line to people, without its name."""
    lines = [line for line in err.splitlines() if line.strip()]
    if not lines:
        return ''
    last = lines[-1]
    prefix = 'netfindra-cli: '
    return last[len(prefix):] if last.startswith(prefix) else last


def json_lines(module, out):
    """The records of jsonl output; fails the task on a line that is none."""
    records = []
    for line in out.splitlines():
        if not line.strip():
            continue
        try:
            records.append(json.loads(line))
        except ValueError:
            module.fail_json(msg='netfindra-cli printed a line that is no JSON record: %r'
                                 % line[:200])
    return records


def csv_records(out):
    """The records of CSV output, with empty cells as None."""
    records = []
    for row in csv.DictReader(io.StringIO(out)):
        records.append({name: (value if value != '' else None) for name, value in row.items()})
    return records


def settled(result, verify):
    """Whether a device ended as asked: verified, already set, would be sent in a dry run, or,
    when nothing was to be verified, sent."""
    return result in ('verified', 'already-set', 'would-send') or (result == 'sent' and not verify)


def changes(result):
    """Whether a device's result is a change: a request went out, or in a dry run would."""
    return result in SENT or result == 'would-send'
