# SPDX-License-Identifier: GPL-3.0-or-later
# What every module of the collection needs: netfindra-cli found, run without a shell, and its
# records read back.
from __future__ import annotations

import csv
import io
import json
import os

# netfindra-cli's exit statuses that still carry records on standard output.
SUCCESS = 0
FAILURE = 1
REFUSED = 2
NOT_ALL = 3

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


def json_lines(out):
    """The records of jsonl output."""
    return [json.loads(line) for line in out.splitlines() if line.strip()]


def csv_records(out):
    """The records of CSV output, with empty cells as None."""
    records = []
    for row in csv.DictReader(io.StringIO(out)):
        records.append({name: (value if value != '' else None) for name, value in row.items()})
    return records


def timing_arguments(params):
    arguments = []
    if params.get('wait') is not None:
        arguments += ['--wait', params['wait']]
    if params.get('verify') is not None:
        arguments += ['--verify', params['verify']]
    return arguments
