// An allocator for large tables that are read at random: blocks of 2 MiB and more are
// aligned to 2 MiB and offered to the kernel for transparent huge pages, so that looking up
// rare words in a table of tens of megabytes does not wait on address translation for every
// access. Where that is not available it behaves as the ordinary allocator.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

template <typename T>
struct HugePageAllocator {
    using value_type = T;
    static constexpr std::size_t kHugePage = std::size_t{2} << 20;

    HugePageAllocator() = default;
    template <typename U>
    HugePageAllocator(const HugePageAllocator<U>&) {}  // NOLINT: allocators convert.

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T) - kHugePage) throw std::bad_alloc();
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kHugePage) return static_cast<T*>(::operator new(bytes));
        void* block =
            std::aligned_alloc(kHugePage, (bytes + kHugePage - 1) / kHugePage * kHugePage);
        if (block == nullptr) throw std::bad_alloc();
#if defined(MADV_HUGEPAGE)
        madvise(block, bytes, MADV_HUGEPAGE);  // Only advice: a refusal changes nothing.
#endif
        return static_cast<T*>(block);
    }

    void deallocate(T* block, std::size_t n) {
        if (n * sizeof(T) < kHugePage) {
            ::operator delete(block);
        } else {
            std::free(block);
        }
    }

    template <typename U>
    bool operator==(const HugePageAllocator<U>&) const {
        return true;
    }
};
