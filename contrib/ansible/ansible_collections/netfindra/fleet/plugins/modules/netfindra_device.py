#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright: Netfindra developers
# GNU General Public License v3.0+ (see COPYING or https://www.gnu.org/licenses/gpl-3.0.txt)
# SPDX-License-Identifier: GPL-3.0-or-later
from __future__ import absolute_import, division, print_function
__metaclass__ = type

DOCUMENTATION = r'''
module: netfindra_device
short_description: Gives one network device the IPv4 settings it should have
description:
  - Runs C(netfindra-cli configure) on the managed host for the device with this MAC.
  - Idempotent. A device that already answers with exactly these settings is sent nothing
    (C(changed=false), result C(already-set)).
  - C(changed=true) whenever a configuration request went out, since the device may have
    moved even when it was not heard with its new settings.
  - The task succeeds once the device answered with the new settings (C(verified)). Any other
    result fails it with the result, the device's settings from before in C(result.previous_*)
    and its last answer.
  - With I(verify=0) nothing is waited for, and C(sent) is success.
version_added: "1.0.0"
author: Netfindra developers <dev@netfindra.org> (!UNKNOWN)
requirements:
  - The managed host on the device's segment; the discovery is a broadcast and passes no router.
attributes:
  check_mode:
    support: full
    description: Nothing is sent (C(--dry-run)); the task says whether it would change.
  diff_mode:
    support: full
    description: The settings before and after.
options:
  mac:
    description: The device's MAC, as the device lists show it (any usual spelling).
    type: str
    required: true
  ip:
    description: The IPv4 address it should have.
    type: str
    required: true
  netmask:
    description: Its netmask.
    type: str
    required: true
  gateway:
    description: Its gateway.
    type: str
    required: true
  dhcp:
    description: Whether it takes its address by DHCP (family C(json) only).
    type: bool
  family:
    description:
      - The device's family. Without it, a discovery learns the family and the settings the
        device has now, which makes the task idempotent and gives the diff its before.
    type: str
    choices: [json, text]
  adapter:
    description: The adapter of the host the device is behind, by name.
    type: str
    required: true
  verify:
    description:
      - Seconds to wait for the device to answer with its new settings; C(0) waits for nothing.
      - A device that restarts to take its settings needs longer than its restart.
    type: float
    default: 5
  wait:
    description: Seconds to wait for the discovery that finds the device.
    type: float
  force:
    description: Sends settings the command line would otherwise question or skip.
    type: bool
    default: false
extends_documentation_fragment:
  - netfindra.fleet.netfindra
seealso:
  - module: netfindra.fleet.netfindra_plan
  - module: netfindra.fleet.netfindra_inventory
'''

EXAMPLES = r'''
- name: The press's controller at its planned address
  netfindra.fleet.netfindra_device:
    adapter: eth1
    mac: 00-1A-2B-3C-4D-5E
    ip: 192.168.10.50
    netmask: 255.255.255.0
    gateway: 192.168.10.1
    dhcp: false

- name: A text-family device that restarts to take its settings, given time to come back
  netfindra.fleet.netfindra_device:
    adapter: eth1
    mac: 00-1A-2B-3C-4D-5F
    family: text
    ip: 192.168.10.51
    netmask: 255.255.255.0
    gateway: 192.168.10.1
    verify: 30
'''

RETURN = r'''
result:
  description:
    - The command line's result record for the device, with C(previous_*) as it answered
      before anything was sent.
    - C(result) is one of C(verified), C(already-set), C(would-send) (check mode), C(sent)
      (I(verify=0)), C(answered-unchanged), C(no-answer), C(adapter-lost), C(conflict) (a second
      address answered as its MAC), C(not-found).
  returned: when the command line ran
  type: dict
  sample:
    mac: 02-00-00-00-00-01
    family: json
    result: verified
    ip: 10.201.1.41
    netmask: 255.255.255.0
    gateway: 10.201.1.1
    dhcp: false
    previous_ip: 10.201.1.100
    previous_netmask: 255.255.255.0
    previous_gateway: 10.201.1.1
    previous_dhcp: false
last_answer:
  description: The settings the device last answered with, when the task failed.
  returned: failure
  type: dict
  sample: {ip: 10.201.1.100, netmask: 255.255.255.0, gateway: 10.201.1.1, dhcp: false}
rc:
  description: The command line's exit status, when the task failed.
  returned: failure
  type: int
  sample: 1
'''

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.netfindra.fleet.plugins.module_utils.netfindra import (
    CLI_OPTION, NOT_ALL, REFUSED, SUCCESS, changes, json_lines, run_cli, said, settled)

SETTINGS = ('ip', 'netmask', 'gateway', 'dhcp')


def wanted_settings(params):
    settings = dict((name, params[name]) for name in ('ip', 'netmask', 'gateway'))
    if params['dhcp'] is not None:
        settings['dhcp'] = params['dhcp']
    return settings


def main():
    module = AnsibleModule(
        argument_spec=dict(
            mac=dict(type='str', required=True),
            ip=dict(type='str', required=True),
            netmask=dict(type='str', required=True),
            gateway=dict(type='str', required=True),
            dhcp=dict(type='bool'),
            family=dict(type='str', choices=['json', 'text']),
            adapter=dict(type='str', required=True),
            verify=dict(type='float', default=5),
            wait=dict(type='float'),
            force=dict(type='bool', default=False),
            **CLI_OPTION),
        supports_check_mode=True)
    params = module.params
    arguments = ['configure', '--adapter', params['adapter'], '--mac', params['mac'],
                 '--ip', params['ip'], '--netmask', params['netmask'],
                 '--gateway', params['gateway'], '--verify', params['verify'],
                 '--format', 'jsonl']
    if params['dhcp'] is not None:
        arguments += ['--dhcp', 'on' if params['dhcp'] else 'off']
    if params['family']:
        arguments += ['--family', params['family']]
    if params['wait'] is not None:
        arguments += ['--wait', params['wait']]
    if params['force']:
        arguments.append('--force')
    if module.check_mode:
        arguments.append('--dry-run')
    code, out, err = run_cli(module, arguments)
    records = json_lines(module, out)
    if code == REFUSED or not records:
        module.fail_json(msg='netfindra-cli configure: %s' % said(err), rc=code)
    record = records[0]
    outcome = record['result']
    before = dict((name, record.get('previous_' + name)) for name in SETTINGS)
    after = wanted_settings(params)
    diff = dict(before=dict((name, before[name]) for name in after), after=after)
    if outcome == 'already-set':
        diff['after'] = diff['before']
    changed = changes(outcome)
    if settled(outcome, params['verify']) and code in (SUCCESS, NOT_ALL):
        module.exit_json(changed=changed, result=record, diff=diff)
    module.fail_json(msg='%s did not take its settings: %s (%s)'
                         % (params['mac'], outcome, said(err)),
                     rc=code, changed=changed, result=record, diff=diff,
                     last_answer=dict((name, record.get(name)) for name in SETTINGS))


if __name__ == '__main__':
    main()
