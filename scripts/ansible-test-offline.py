#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# ansible-test, with the tools of the system's own packages instead of what it installs.
#
# ansible-test gives each sanity test a virtual environment and fills it with pinned tools
# from PyPI, fetching pip itself first. Here each such environment sees the system's packages
# (Debian's pylint, pycodestyle, voluptuous, yamllint, PyYAML, Jinja2) and nothing is
# installed, so that the checks run where nothing can be downloaded. Everything else is
# ansible-test's own. The arguments are ansible-test's.
import subprocess

from ansible_test._internal import main
from ansible_test._internal.commands import sanity


def system_environment(args, python, path, system_site_packages=False, pip=False):
    """A virtual environment of `python` at `path` that sees the system's packages."""
    del args, system_site_packages, pip
    made = subprocess.run([python.path, '-m', 'venv', '--system-site-packages', '--without-pip',
                           path], check=False)
    return made.returncode == 0


sanity.create_virtual_environment = system_environment
sanity.run_pip = lambda *args, **kwargs: None

if __name__ == '__main__':
    main()
