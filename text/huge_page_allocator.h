// An allocator for large tables that are read at random. Blocks of 64 KiB and more are
// mappings of their own, so that a table given back on growing returns its memory to the
// system at once instead of staying in the heap as a hole that later tables may not fit; blocks
// of 2 MiB and more are aligned to 2 MiB and offered to the kernel for transparent huge pages,
// so that looking up rare words in a table of tens of megabytes does not wait on address
// translation for every access. Smaller blocks, and systems without mappings, use the ordinary
// allocator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

template <typename T>
struct HugePageAllocator {
    using value_type = T;
    static constexpr std::size_t kHugePage = std::size_t{2} << 20;
    static constexpr std::size_t kMappedBytes = std::size_t{64} << 10;

    HugePageAllocator() = default;
    template <typename U>
    HugePageAllocator(const HugePageAllocator<U>&) {}  // NOLINT: allocators convert.

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T) - kHugePage) throw std::bad_alloc();
        const std::size_t bytes = n * sizeof(T);
#if defined(__linux__)
        if (bytes >= kMappedBytes) return static_cast<T*>(Map(bytes));
#endif
        return static_cast<T*>(::operator new(bytes));
    }

    void deallocate(T* block, std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
#if defined(__linux__)
        if (bytes >= kMappedBytes) {
            ::munmap(block, MappedSize(bytes));
            return;
        }
#endif
        ::operator delete(block);
    }

    template <typename U>
    bool operator==(const HugePageAllocator<U>&) const {
        return true;
    }

  private:
#if defined(__linux__)
    // Whole pages, and whole huge pages for a block that takes them.
    static std::size_t MappedSize(std::size_t bytes) {
        const std::size_t unit = bytes >= kHugePage ? kHugePage : std::size_t{4096};
        return (bytes + unit - 1) / unit * unit;
    }

    // A fresh mapping of `bytes`, aligned to 2 MiB when it is that large: a huge page's worth
    // more is mapped, and what lies outside the aligned block is given back.
    static void* Map(std::size_t bytes) {
        const std::size_t size = MappedSize(bytes);
        const std::size_t extra = size >= kHugePage ? kHugePage : 0;
        void* const mapped = ::mmap(nullptr, size + extra, PROT_READ | PROT_WRITE,
                                    MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) throw std::bad_alloc();
        if (extra == 0) return mapped;
        const auto start = reinterpret_cast<std::uintptr_t>(mapped);
        const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
        if (aligned > start) ::munmap(mapped, aligned - start);
        if (const std::size_t after = start + extra - aligned; after > 0)
            ::munmap(reinterpret_cast<void*>(aligned + size), after);
        void* const block = reinterpret_cast<void*>(aligned);
#if defined(MADV_HUGEPAGE)
        ::madvise(block, size, MADV_HUGEPAGE);  // Only advice: a refusal changes nothing.
#endif
        return block;
    }
#endif
};
