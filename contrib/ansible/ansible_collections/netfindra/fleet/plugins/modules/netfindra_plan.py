#!/usr/bin/python
# SPDX-License-Identifier: GPL-3.0-or-later
from __future__ import annotations

DOCUMENTATION = r'''
module: netfindra_plan
short_description: Gives every device of a plan file its IPv4 settings
description:
  - Runs C(netfindra-cli configure --from) on the managed host with a plan file already on it
    (the command line's batch CSV C(mac,ip,netmask,gateway[,dhcp][,family])).
  - The plan is checked whole before anything is sent; one bad row refuses it all and the task
    fails saying which row and why.
  - Devices that already answer with their planned settings are sent nothing. C(changed=true)
    when a device was verified with new settings; the task fails when any device ends otherwise
    than C(verified) or C(already-set), after every result is returned.
  - With I(restore), the plan is an earlier run's results, and each device is sent the settings
    it had before (its C(previous_*)).
  - In check mode nothing is sent (C(--dry-run)).
version_added: "0.1.0"
author: Netfindra developers
options:
  src:
    description: The plan file on the managed host.
    type: path
    required: true
  adapter:
    description: The adapter of the host the devices are behind.
    type: str
    required: true
  restore:
    description: I(src) holds results of an earlier run; send each device its C(previous_*).
    type: bool
    default: false
  verify:
    description: Seconds to wait for the devices to answer with their new settings.
    type: float
    default: 10
  wait:
    description: Seconds to wait for the discovery that finds the devices.
    type: float
  force:
    description: Sends settings the command line would otherwise question or skip.
    type: bool
    default: false
  cli:
    description: The netfindra-cli to run; by default the one on PATH.
    type: path
'''

EXAMPLES = r'''
- name: Copy this site's plan
  ansible.builtin.copy:
    src: "plans/{{ inventory_hostname }}.csv"
    dest: /tmp/netfindra-plan.csv
    mode: "0600"

- name: Commission this site's devices
  netfindra.fleet.netfindra_plan:
    src: /tmp/netfindra-plan.csv
    adapter: eth1
  register: commissioned
'''

RETURN = r'''
results:
  description: One result record a device, as C(netfindra-cli configure) prints it, with
    C(previous_*) as each device answered before anything was sent.
  returned: when the plan was not refused
  type: list
  elements: dict
results_csv:
  description: The same records as the command line's CSV, which C(restore) takes back.
  returned: when the plan was not refused
  type: str
summary:
  description: How many devices came to each result, such as C(18 verified, 1 not-found).
  returned: always
  type: str
'''

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.netfindra.fleet.plugins.module_utils.netfindra import (
    CLI_OPTION, REFUSED, csv_records, run_cli, said)

GOOD = ('verified', 'already-set', 'would-send')


def main():
    module = AnsibleModule(
        argument_spec=dict(
            src=dict(type='path', required=True),
            adapter=dict(type='str', required=True),
            restore=dict(type='bool', default=False),
            verify=dict(type='float', default=10),
            wait=dict(type='float'),
            force=dict(type='bool', default=False),
            **CLI_OPTION),
        supports_check_mode=True)
    params = module.params
    arguments = ['configure', '--adapter', params['adapter'], '--from', params['src'],
                 '--verify', params['verify'], '--format', 'csv']
    if params['restore']:
        arguments.append('--restore')
    if params['wait'] is not None:
        arguments += ['--wait', params['wait']]
    if params['force']:
        arguments.append('--force')
    if module.check_mode:
        arguments.append('--dry-run')
    code, out, err = run_cli(module, arguments)
    results = csv_records(out)
    if code == REFUSED or not results:
        module.fail_json(msg='netfindra-cli configure: %s' % said(err), rc=code, summary='')
    changed = any(result['result'] in ('verified', 'would-send', 'sent') for result in results)
    # Without verifying, sent is as far as it goes.
    good = GOOD + (('sent',) if params['verify'] == 0 else ())
    bad = [result for result in results if result['result'] not in good]
    summary = said(err)
    if bad:
        module.fail_json(msg='%d of %d devices did not take their settings: %s'
                             % (len(bad), len(results), summary),
                         rc=code, changed=changed, results=results, results_csv=out,
                         summary=summary)
    module.exit_json(changed=changed, results=results, results_csv=out, summary=summary)


if __name__ == '__main__':
    main()
