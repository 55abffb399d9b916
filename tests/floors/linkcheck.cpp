// SPDX-License-Identifier: GPL-3.0-or-later
// Nothing runs: linking is the check (see CMakeLists.txt).
int main()
{
    return 0;
}
