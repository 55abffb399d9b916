// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory_resource>

// Large blocks for containers that fill fast, such as the rows of a burst of replies: on Linux
// backed by huge pages where the system has them to give. The first touch of every page traps
// into the system, and on virtual machines that trap is dear; thousands of rows then touch a few
// pages instead of thousands. Blocks go back to the system when released. Thread-safe.
std::pmr::memory_resource& HugePageMemory();

// For a container that may grow large and is read by index, such as the address facts of every
// row: blocks of a huge page (2 MiB) and more from HugePageMemory, smaller ones from the heap, so
// that a small container costs no more memory than it uses. Thread-safe.
std::pmr::memory_resource& GrowingMemory();
