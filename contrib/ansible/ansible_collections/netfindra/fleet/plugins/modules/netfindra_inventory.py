#!/usr/bin/python
# SPDX-License-Identifier: GPL-3.0-or-later
from __future__ import annotations

DOCUMENTATION = r'''
module: netfindra_inventory
short_description: Lists the network devices a host hears on its segments
description:
  - Runs C(netfindra-cli search) on the managed host and returns every device that answered,
    in the command line's device record format.
  - The search is a broadcast on the host's own segment; it never passes a router.
  - Changes nothing, so it reports C(changed=false) and runs in check mode as usual.
version_added: "0.1.0"
author: Netfindra developers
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
  cli:
    description: The netfindra-cli to run; by default the one on PATH.
    type: path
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
  returned: always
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
'''

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.netfindra.fleet.plugins.module_utils.netfindra import (
    CLI_OPTION, NOT_ALL, SUCCESS, json_lines, run_cli, said)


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
                         devices=json_lines(out) if code == 1 else [])
    devices = json_lines(out)
    counts = dict(total=len(devices),
                  json=sum(1 for device in devices if device.get('family') == 'json'),
                  text=sum(1 for device in devices if device.get('family') == 'text'))
    module.exit_json(changed=False, devices=devices, counts=counts, said=said(err))


if __name__ == '__main__':
    main()
