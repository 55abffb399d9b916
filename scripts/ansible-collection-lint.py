#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# ansible-collection-lint.py COLLECTION
#
# What ansible-test cannot check here: the changelog, whose lint (antsibull-changelog) Debian
# does not package, and the Python code on the managed hosts' older Pythons, which are not
# installed. The changelog must be antsibull-changelog's: fragments of known sections, each
# release's changes exactly the fragments it names, galaxy.yml's version its newest release.
# The modules and module utilities must parse with the grammar of the oldest Python that
# tests/config.yml declares, and use no __future__ feature that Python lacks.
# Prints one line a fault and exits 1 when there is any; else says what it checked.
import ast
import os
import re
import sys

import yaml

# The __future__ features of Python 3 that came after 3.0 (the grammar accepts any name).
FUTURE_SINCE = {'generator_stop': (3, 5), 'annotations': (3, 7)}
VERSION = re.compile(r'^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*)$')


def load(path):
    with open(path, encoding='utf-8') as handle:
        return yaml.safe_load(handle)


def version_key(text):
    return tuple(int(part) for part in text.split('.'))


def fragment_faults(name, fragment, sections, prelude):
    if not isinstance(fragment, dict) or not fragment:
        return [f'{name}: not a mapping of sections']
    faults = []
    for section, entries in fragment.items():
        if section == prelude:
            if not isinstance(entries, str):
                faults.append(f'{name}: {section} is no text')
        elif section not in sections:
            faults.append(f'{name}: unknown section {section}')
        elif not isinstance(entries, list) or not all(isinstance(e, str) for e in entries):
            faults.append(f'{name}: {section} is no list of texts')
    return faults


def merged(fragments, prelude):
    changes = {}
    for fragment in fragments:
        for section, entries in fragment.items():
            if section == prelude:
                changes[section] = entries
            else:
                changes.setdefault(section, []).extend(entries)
    return changes


def changelog_faults(root):
    folder = os.path.join(root, 'changelogs')
    config = load(os.path.join(folder, 'config.yaml'))
    prelude = config.get('prelude_section_name', 'release_summary')
    sections = {section for section, _title in config['sections']}
    notes = os.path.join(folder, config.get('notesdir', 'fragments'))
    fragments = {}
    faults = []
    for name in sorted(os.listdir(notes)):
        if name.endswith(('.yml', '.yaml')):
            fragments[name] = load(os.path.join(notes, name))
            faults += fragment_faults(name, fragments[name], sections, prelude)
    if faults:
        return faults
    releases = (load(os.path.join(folder, config.get('changes_file', 'changelog.yaml')))
                or {}).get('releases') or {}
    for version, release in sorted(releases.items()):
        if not VERSION.match(version):
            faults.append(f'release {version}: not a version x.y.z')
            continue
        named = release.get('fragments', [])
        missing = [name for name in named if name not in fragments]
        if missing and config.get('keep_fragments'):
            faults.append(f'release {version}: no fragment {", ".join(missing)}')
        elif not missing and merged([fragments[n] for n in named], prelude) != \
                release.get('changes', {}):
            faults.append(f'release {version}: its changes are not those of its fragments')
    version = str(load(os.path.join(root, 'galaxy.yml'))['version'])
    newest = max(releases, key=version_key) if releases else None
    if version != newest:
        faults.append(f'galaxy.yml is at {version}, the newest release in the changelog {newest}')
    return faults


def file_faults(root, path, grammar):
    with open(os.path.join(root, path), encoding='utf-8') as handle:
        source = handle.read()
    older = f'Python {grammar[0]}.{grammar[1]}'
    try:
        tree = ast.parse(source, path, feature_version=grammar)
    except SyntaxError as error:
        return [f'{path}:{error.lineno}: not {older}: {error.msg}']
    return [f'{path}:{node.lineno}: {older} has no __future__ {alias.name}'
            for node in ast.walk(tree)
            if isinstance(node, ast.ImportFrom) and node.module == '__future__'
            for alias in node.names if grammar < FUTURE_SINCE.get(alias.name, (3, 0))]


def python_faults(root):
    wanted = (load(os.path.join(root, 'tests', 'config.yml')) or {}).get('modules', {})
    oldest = re.match(r'^>=\s*3\.(\d+)$', str(wanted.get('python_requires', '')))
    if not oldest:
        return ['tests/config.yml: modules.python_requires is not ">=3.N"']
    grammar = (3, int(oldest.group(1)))
    faults = []
    for folder in ('plugins/modules', 'plugins/module_utils'):
        for name in sorted(os.listdir(os.path.join(root, folder))):
            if name.endswith('.py'):
                faults += file_faults(root, os.path.join(folder, name), grammar)
    return faults


def main():
    root = sys.argv[1]
    faults = changelog_faults(root) + python_faults(root)
    for fault in faults:
        print(f'ERROR: {fault}')
    if not faults:
        print('the changelog and the grammar of the oldest Python declared')
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
