// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The network namespace whose links this process's sockets use, and the host's own, as the
// kernel names them ("net:[4026531840]"); the empty text where it cannot be told. One file for
// each kind of system.
struct NetworkNamespaces
{
    std::string sockets;
    std::string host;
};

NetworkNamespaces CurrentNetworkNamespaces();
