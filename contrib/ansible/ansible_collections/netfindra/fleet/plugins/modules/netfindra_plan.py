#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright: Netfindra developers
# GNU General Public License v3.0+ (see COPYING or https://www.gnu.org/licenses/gpl-3.0.txt)
# SPDX-License-Identifier: GPL-3.0-or-later
from __future__ import absolute_import, division, print_function
__metaclass__ = type

DOCUMENTATION = r'''
module: netfindra_plan
short_description: Gives every device of a plan file its IPv4 settings
description:
  - Runs C(netfindra-cli configure --from) on the managed host with a plan file already on it
    (the command line's batch CSV C(mac,ip,netmask,gateway[,dhcp][,family])), read as
    spreadsheets write it; an inventory, such as a search's CSV or the merged inventory of
    C(inventory.yml), is a plan of the settings its rows have.
  - Columns of the plan's own (such as C(location)) come back in each of I(results), after
    C(product).
  - The plan is checked whole before anything is sent; one bad row refuses it all and the task
    fails saying which row and why.
  - Devices that already answer with their planned settings are sent nothing.
  - C(changed=true) whenever a configuration request went out to any device (I(sent) above
    zero), also when the task then fails, since a device may have moved even when it was not
    heard with its new settings. Keep I(results_csv) of every such run, failed or not, since
    its C(previous_*) are the way back.
  - The task fails when any device ends otherwise than C(verified) or C(already-set) (or
    C(sent) with I(verify=0)), after every result is returned.
  - With I(restore), the plan is an earlier run's results, and each device is sent the settings
    it had before (its C(previous_*)).
version_added: "1.0.0"
author: Netfindra developers <dev@netfindra.org> (!UNKNOWN)
requirements:
  - The managed host on the devices' segment; the discovery is a broadcast and passes no router.
attributes:
  check_mode:
    support: full
    description: Nothing is sent (C(--dry-run)); each device's result says whether it would be
      (C(would-send)) and C(changed) whether any would.
options:
  src:
    description: The plan file on the managed host.
    type: path
    required: true
  adapter:
    description: The adapter of the host the devices are behind, by name.
    type: str
    required: true
  restore:
    description:
      - I(src) holds results of an earlier run; send each device its C(previous_*).
      - Devices that shared an address before (a factory address) get it back without
        I(force), each verified by its MAC.
    type: bool
    default: false
  verify:
    description:
      - Seconds to wait for the devices to answer with their new settings; C(0) waits for
        nothing.
      - Devices that restart to take their settings need longer than their restart.
    type: float
    default: 10
  wait:
    description: Seconds to wait for the discovery that finds the devices.
    type: float
  force:
    description: Sends settings the command line would otherwise question or skip.
    type: bool
    default: false
extends_documentation_fragment:
  - netfindra.fleet.netfindra
  - netfindra.fleet.netfindra.no_diff
seealso:
  - module: netfindra.fleet.netfindra_device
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

- name: Keep the way back whenever anything was sent, even if the task failed
  ansible.builtin.copy:
    content: "{{ commissioned.results_csv }}"
    dest: "results/{{ inventory_hostname }}.csv"
    mode: "0644"
  delegate_to: localhost
  when: commissioned.sent > 0

- name: Later, every device as it was
  netfindra.fleet.netfindra_plan:
    src: /tmp/netfindra-results.csv
    restore: true
    adapter: eth1
'''

RETURN = r'''
results:
  description:
    - One result record a device, as C(netfindra-cli configure) prints it, with C(previous_*)
      as each device answered before anything was sent.
    - C(result) is one of C(verified), C(already-set), C(would-send) (check mode), C(sent)
      (I(verify=0)), C(answered-unchanged), C(no-answer), C(adapter-lost), C(conflict) (a second
      address answered as its MAC), C(not-found).
  returned: when the plan was not refused
  type: list
  elements: dict
  sample:
    - mac: 02-00-00-00-00-01
      family: json
      result: no-answer
      ip: 10.201.1.41
      netmask: 255.255.255.0
      gateway: 10.201.1.1
      previous_ip: 10.201.1.100
      previous_netmask: 255.255.255.0
      previous_gateway: 10.201.1.1
results_csv:
  description: The same records as the command line's CSV, which I(restore) takes back.
  returned: when the plan was not refused
  type: str
  sample: |
    mac,family,result,ip,netmask,gateway,dhcp,previous_ip,previous_netmask,previous_gateway,...
sent:
  description: How many devices were sent a configuration request. Above zero, the run changed
    something and I(results_csv) holds the only record of their settings from before.
  returned: always
  type: int
  sample: 18
summary:
  description: How many devices came to each result, such as C(18 verified, 1 not-found).
  returned: always
  type: str
  sample: 18 verified, 1 not-found
rc:
  description: The command line's exit status, when the task failed.
  returned: failure
  type: int
  sample: 1
'''

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.netfindra.fleet.plugins.module_utils.netfindra import (
    CLI_OPTION, REFUSED, SENT, changes, csv_records, run_cli, said, settled)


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
        module.fail_json(msg='netfindra-cli configure: %s' % said(err), rc=code, sent=0,
                         summary='')
    sent = sum(1 for result in results if result['result'] in SENT)
    changed = any(changes(result['result']) for result in results)
    bad = [result for result in results if not settled(result['result'], params['verify'])]
    summary = said(err)
    if bad:
        module.fail_json(msg='%d of %d devices did not take their settings: %s'
                             % (len(bad), len(results), summary),
                         rc=code, changed=changed, sent=sent, results=results, results_csv=out,
                         summary=summary)
    module.exit_json(changed=changed, sent=sent, results=results, results_csv=out,
                     summary=summary)


if __name__ == '__main__':
    main()
