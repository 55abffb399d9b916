// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/common/hugepagememory.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <cstddef>
#include <cstdint>
#include <new>
#include <sys/mman.h>
#endif

namespace {

#ifdef Q_OS_LINUX
// 2 MiB: both the size that mappings are rounded to and the boundary they are aligned to.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t WholeHugePages(std::size_t bytes)
{
    // Rounds up to whole huge pages; for example 3 MiB gives 4 MiB, and exactly 2 MiB stays 2 MiB.
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

// Maps whole huge pages at a huge-page boundary, which the system needs to use them, and
// asks for them; memory not touched yet costs nothing.
class HugePageResource final : public std::pmr::memory_resource
{
    // The requested alignment is not read: a 2 MiB boundary meets every alignment up to 2 MiB.
    void* do_allocate(std::size_t bytes, std::size_t) override
    {
        const std::size_t size = WholeHugePages(bytes);
        // One extra huge page is mapped so that a 2 MiB boundary falls within the first page's
        // worth, with the whole rounded size still fitting after it.
        void* mapped = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) {
            throw std::bad_alloc();
        }
        // Keeps the aligned part only.
        auto* start = static_cast<char*>(mapped);
        const auto misalignment = reinterpret_cast<std::uintptr_t>(start) % kHugePage;
        // For example, a mapping that starts 0.5 MiB past a boundary gives a head of 1.5 MiB and a
        // tail of 0.5 MiB. Head, size and tail together make up the mapped size plus 2 MiB.
        const std::size_t head = misalignment == 0 ? 0 : kHugePage - misalignment;
        if (head != 0) {
            munmap(start, head);
        }
        // When the start is already aligned, the head is 0 and the whole extra page is the tail.
        munmap(start + head + size, kHugePage - head);
        madvise(start + head, size, MADV_HUGEPAGE);
        return start + head;
    }

    void do_deallocate(void* block, std::size_t bytes, std::size_t) override
    {
        // Unmaps the same rounded size that do_allocate kept, so `bytes` must be the size that was
        // asked for at allocation.
        munmap(block, WholeHugePages(bytes));
    }

    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override
    {
        // Only this instance can free its own blocks.
        return this == &other;
    }
};
#endif

// Where GrowingMemory puts a block.
class GrowingResource final : public std::pmr::memory_resource
{
    static constexpr std::size_t kLarge = std::size_t{2} << 20;

    static std::pmr::memory_resource& For(std::size_t bytes)
    {
        // Allocation and release choose by the same size, so each block returns to the resource it
        // came from: 2 MiB or more goes to HugePageMemory, 1 MiB goes to the heap.
        return bytes >= kLarge ? HugePageMemory() : *std::pmr::new_delete_resource();
    }

    void* do_allocate(std::size_t bytes, std::size_t alignment) override
    {
        return For(bytes).allocate(bytes, alignment);
    }

    void do_deallocate(void* block, std::size_t bytes, std::size_t alignment) override
    {
        For(bytes).deallocate(block, bytes, alignment);
    }

    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override
    {
        return this == &other;
    }
};

} // namespace

std::pmr::memory_resource& HugePageMemory()
{
#ifdef Q_OS_LINUX
    // A function-local static: built on first call, and its initialization is thread-safe by the
    // language's rules.
    static HugePageResource memory;
    return memory;
#else
    // Off Linux the heap serves, so GrowingMemory's large blocks come from the heap as well.
    return *std::pmr::new_delete_resource();
#endif
}

std::pmr::memory_resource& GrowingMemory()
{
    static GrowingResource memory;
    return memory;
}
