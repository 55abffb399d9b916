#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright: Netfindra developers
# GNU General Public License v3.0+ (see COPYING or https://www.gnu.org/licenses/gpl-3.0.txt)
# SPDX-License-Identifier: GPL-3.0-or-later
from __future__ import absolute_import, division, print_function
__metaclass__ = type

DOCUMENTATION = r'''
module: netfindra_merge
short_description: Merges the devices every site heard into one inventory
description:
  - "Runs where the files are to be written, usually the controller (C(delegate_to: localhost)
    and C(run_once: true))."
  - Writes every site's devices into one CSV and one JSON file, each record with C(site), the
    inventory host that heard it, first.
  - Reports a MAC heard at more than one site, and an IP address used by more than one device
    within a site.
  - A CSV cell that begins with C(=), C(+), C(-), C(@), a tab or a carriage return gets a
    leading C(') so that no spreadsheet takes a device's text for a formula.
  - The CSV is an inventory that C(netfindra-cli diff) and C(--compare) read; C(site) is kept
    there as a field that is not compared.
  - Each record ends with C(label), the name the site's labels file gives the device (empty when
    it has none), as C(netfindra-cli search) writes it.
  - Each file is replaced whole or left as it was; a file that already holds these records is
    not written again (C(changed=false)). The folders must exist.
version_added: "1.0.0"
author: Netfindra developers <dev@netfindra.org> (!UNKNOWN)
attributes:
  check_mode:
    support: full
    description: Nothing is written; C(changed) says whether a file would be.
  platform:
    support: full
    platforms: posix
    description: Any host where Ansible runs, usually the controller.
options:
  sites:
    description: The devices of each site, by site name, as M(netfindra.fleet.netfindra_inventory)
      returns them.
    type: dict
    required: true
  csv_dest:
    description: The CSV file to write, in a folder that exists.
    type: path
    required: true
  json_dest:
    description: The JSON file to write, in a folder that exists.
    type: path
    required: true
extends_documentation_fragment:
  - netfindra.fleet.netfindra.no_diff
seealso:
  - module: netfindra.fleet.netfindra_inventory
'''

EXAMPLES = r'''
- name: One inventory of every site
  netfindra.fleet.netfindra_merge:
    sites: "{{ dict(ansible_play_hosts | zip(ansible_play_hosts | map('extract', hostvars, ['site', 'devices']))) }}"
    csv_dest: inventory.csv
    json_dest: inventory.json
  delegate_to: localhost
  run_once: true
'''

RETURN = r'''
count:
  description: The records written.
  returned: success
  type: int
  sample: 12
mac_at_sites:
  description: Each MAC heard at more than one site, with those sites.
  returned: success
  type: dict
  sample: {"02-00-00-00-00-07": [plant-a, plant-b]}
ip_twice:
  description: Each IP address used by more than one device within a site.
  returned: success
  type: list
  elements: dict
  sample: [{site: plant-a, ip: 10.201.1.100, macs: [02-00-00-00-00-01, 02-00-00-00-00-02]}]
'''

import csv
import io
import json
import os
import tempfile

from ansible.module_utils.basic import AnsibleModule

FIELDS = ('site', 'family', 'product', 'firmware', 'dhcp', 'ip', 'netmask', 'gateway', 'mac',
          'http_open', 'http_port', 'https_open', 'https_port', 'adapter', 'source', 'flags',
          'label')
FORMULA_STARTS = ('=', '+', '-', '@', '\t', '\r')


def mac_key(mac):
    """One spelling of a MAC for every way of writing it."""
    digits = ''.join(ch for ch in str(mac).upper() if ch in '0123456789ABCDEF')
    if len(digits) != 12:
        return str(mac)
    return '-'.join(digits[i:i + 2] for i in range(0, len(digits), 2))


def cell(value):
    if value is None:
        return ''
    if isinstance(value, bool):
        return 'true' if value else 'false'
    if isinstance(value, list):
        value = ';'.join(str(item) for item in value)
    text = str(value)
    return "'" + text if text.startswith(FORMULA_STARTS) or text.startswith("'") else text


def holds(path, text):
    """Whether `path` holds `text` already."""
    try:
        with io.open(path, encoding='utf-8', newline='') as existing:
            return existing.read() == text
    except (IOError, OSError, UnicodeDecodeError):
        return False


def write(module, path, text):
    """Replaces `path` whole, or leaves it as it was."""
    handle, temporary = tempfile.mkstemp(dir=os.path.dirname(path), prefix='.netfindra-')
    with os.fdopen(handle, 'w', encoding='utf-8', newline='') as out:
        out.write(text)
    module.atomic_move(temporary, path)


def main():
    module = AnsibleModule(
        argument_spec=dict(
            sites=dict(type='dict', required=True),
            csv_dest=dict(type='path', required=True),
            json_dest=dict(type='path', required=True)),
        supports_check_mode=True)
    records = []
    for site in sorted(module.params['sites']):
        for device in module.params['sites'][site] or []:
            if not isinstance(device, dict):
                module.fail_json(msg='site %s: a device is no record: %r' % (site, device))
            fields = [(name, device.get(name)) for name in FIELDS[1:]]
            # A site whose netfindra-cli knows no labels yet: its devices have none.
            fields[-1] = ('label', device.get('label') or '')
            records.append(dict([('site', site)] + fields))
    sites_of = {}
    for record in records:
        sites_of.setdefault(mac_key(record['mac']), set()).add(record['site'])
    mac_at_sites = {mac: sorted(sites) for mac, sites in sorted(sites_of.items())
                    if len(sites) > 1}
    by_address = {}
    for record in records:
        if record['ip']:
            by_address.setdefault((record['site'], record['ip']), []).append(record['mac'])
    ip_twice = [dict(site=site, ip=ip, macs=sorted(macs))
                for (site, ip), macs in sorted(by_address.items()) if len(macs) > 1]

    table = io.StringIO()
    writer = csv.writer(table, lineterminator='\r\n')
    writer.writerow(FIELDS)
    for record in records:
        writer.writerow([cell(record[name]) for name in FIELDS])
    document = json.dumps(records, indent=2, ensure_ascii=False) + '\n'
    files = [(os.path.abspath(module.params['csv_dest']), table.getvalue()),
             (os.path.abspath(module.params['json_dest']), document)]
    # Checked before either is written, so that a wrong folder leaves no half inventory.
    for path, text in files:
        if not os.path.isdir(os.path.dirname(path)):
            module.fail_json(msg='cannot write %s: the folder %s does not exist'
                                 % (path, os.path.dirname(path)))
    to_write = [(path, text) for path, text in files if not holds(path, text)]
    if not module.check_mode:
        for path, text in to_write:
            try:
                write(module, path, text)
            except (IOError, OSError) as error:
                module.fail_json(msg='cannot write %s: %s' % (path, error))
    module.exit_json(changed=bool(to_write), count=len(records), mac_at_sites=mac_at_sites,
                     ip_twice=ip_twice)


if __name__ == '__main__':
    main()
