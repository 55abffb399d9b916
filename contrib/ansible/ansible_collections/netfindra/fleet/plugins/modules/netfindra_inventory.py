#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright: Netfindra developers
# GNU General Public License v3.0+ (see COPYING or https://www.gnu.org/licenses/gpl-3.0.txt)
# SPDX-License-Identifier: GPL-3.0-or-later
from __future__ import absolute_import, division, print_function
__metaclass__ = type

DOCUMENTATION = r'''
module: netfindra_inventory
short_description: Lists the network devices a host hears on its segments
description:
  - Runs C(netfindra-cli search) on the managed host and returns every device that answered,
    in the command line's device record format.
  - The search is a broadcast on the host's own segment; it never passes a router.
  - Changes nothing, so it reports C(changed=false) and runs in check mode as usual.
  - A segment where nobody answers is an answer too; the task fails only when the search
    cannot be made (no such adapter, say).
version_added: "1.0.0"
author: Netfindra developers <dev@netfindra.org> (!UNKNOWN)
attributes:
  check_mode:
    support: full
    description: The search sends discovery requests only, in check mode as otherwise.
options:
  adapter:
    description: The adapter to search from, by name, or C(all) for every adapter with IPv4.
    type: str
    default: all
  family:
    description: The device family to search for.
    type: str
    choices: [json, text, both]
    default: both
  wait:
    description: Seconds to wait for answers.
    type: float
extends_documentation_fragment:
  - netfindra.fleet.netfindra
  - netfindra.fleet.netfindra.no_diff
seealso:
  - module: netfindra.fleet.netfindra_merge
'''

EXAMPLES = r'''
- name: Devices behind this site's host
  netfindra.fleet.netfindra_inventory:
    adapter: eth1
    wait: 3
  register: site

- name: Show how many answered
  ansible.builtin.debug:
    msg: "{{ site.counts.total }} devices"
'''

RETURN = r'''
devices:
  description: One record a device, as C(netfindra-cli search --format jsonl) prints it.
  returned: always, and on failure what was heard before it
  type: list
  elements: dict
  sample:
    - family: json
      product: QM7093E
      mac: 02-00-00-00-00-01
      ip: 10.201.1.100
      netmask: 255.255.255.0
      gateway: 10.201.1.1
      adapter: eth1
      flags: []
counts:
  description: How many devices answered, in all and by family.
  returned: always
  type: dict
  sample: {total: 5, json: 3, text: 2}
said:
  description: The command line's message to people, such as why none answered.
  returned: always
  type: str
  sample: "no device answered on seg0 (10.201.1.1/24)"
rc:
  description: The command line's exit status, when the task failed.
  returned: failure
  type: int
  sample: 1
'''

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.netfindra.fleet.plugins.module_utils.netfindra import (
    CLI_OPTION, FAILURE, NOT_ALL, SUCCESS, json_lines, run_cli, said)


def main():
    module = AnsibleModule(
        argument_spec=dict(
            adapter=dict(type='str', default='all'),
            family=dict(type='str', choices=['json', 'text', 'both'], default='both'),
            wait=dict(type='float'),
            **CLI_OPTION),
        supports_check_mode=True)
    arguments = ['search', '--adapter', module.params['adapter'],
                 '--family', module.params['family'], '--format', 'jsonl']
    if module.params['wait'] is not None:
        arguments += ['--wait', module.params['wait']]
    code, out, err = run_cli(module, arguments)
    # 3: nobody answered; an empty segment is an answer too.
    if code not in (SUCCESS, NOT_ALL):
        module.fail_json(msg='netfindra-cli search failed: %s' % said(err), rc=code,
                         devices=json_lines(module, out) if code == FAILURE else [])
    devices = json_lines(module, out)
    counts = dict(total=len(devices),
                  json=sum(1 for device in devices if device.get('family') == 'json'),
                  text=sum(1 for device in devices if device.get('family') == 'text'))
    module.exit_json(changed=False, devices=devices, counts=counts, said=said(err))


if __name__ == '__main__':
    main()
