// Recycled memory for packages: a package made here lives in a block that goes back to a free list when
// its last holder drops it, so a connection's receive thread does not ask the heap for every frame.
#pragma once

#include "net/Package.h"

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace bingo {

class PackagePool {
public:
    // Bytes of one block, whole cache lines: a package with its shared counts fits.
    static constexpr std::size_t kBlockBytes = (sizeof(Package) + 3 * sizeof(void*) + 63) / 64 * 64;
    // Free blocks kept between threads; blocks freed beyond that go back to the heap.
    static constexpr std::size_t kMaxSharedFree = 4096;
    // Blocks a thread keeps for itself and moves to or from the shared list in one go.
    static constexpr std::size_t kBatch = 128;

    // One block of kBlockBytes, aligned for any type. Any thread; may throw std::bad_alloc.
    static void* Take();
    // Returns a block from Take. Any thread, also another than the one that took it.
    static void Give(void* block) noexcept;
    // Free blocks held by the calling thread and by the shared list.
    static std::size_t FreeCount();
};

// An allocator for std::allocate_shared: requests that fit a block come from the pool, others from the heap.
template <typename T>
struct PackagePoolAllocator {
    using value_type = T;
    PackagePoolAllocator() noexcept = default;
    template <typename U>
    PackagePoolAllocator(const PackagePoolAllocator<U>&) noexcept {}

    static constexpr bool Pooled(std::size_t n) {
        return alignof(T) <= alignof(std::max_align_t) && n <= PackagePool::kBlockBytes / sizeof(T);
    }
    T* allocate(std::size_t n) {
        if (Pooled(n)) return static_cast<T*>(PackagePool::Take());
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (Pooled(n)) PackagePool::Give(p);
        else ::operator delete(p);
    }
    template <typename U>
    bool operator==(const PackagePoolAllocator<U>&) const noexcept { return true; }
};

// A shared package in a pooled block; the same arguments as Package's constructors.
template <typename... Args>
PackagePtr MakePackage(Args&&... args) {
    return std::allocate_shared<Package>(PackagePoolAllocator<Package>(), std::forward<Args>(args)...);
}

}  // namespace bingo
