// Recycled memory for packages: blocks of a few sizes (whole cache lines) that go back to a free list when
// their last holder drops them, so a connection's receive thread does not ask the heap for every frame. A
// received frame lives in one block together with its package; a package built for sending takes its bytes
// from a block of kByteBlock.
#pragma once

#include "net/Package.h"

#include <cstddef>
#include <memory>
#include <new>
#include <span>
#include <utility>

namespace bingo {

class PackagePool {
public:
    // Block sizes are multiples of kGrain up to kLargest; larger requests go to the heap.
    static constexpr std::size_t kGrain = 64;
    static constexpr std::size_t kLargest = 640;
    static constexpr std::size_t kClasses = kLargest / kGrain;
    // The block of a package with its shared counts (the usual one: a built package, a small frame).
    static constexpr std::size_t kBlockBytes = (sizeof(Package) + 3 * sizeof(void*) + kGrain - 1) / kGrain * kGrain;
    // Free blocks of one size kept between threads; blocks freed beyond that go back to the heap.
    static constexpr std::size_t kMaxSharedFree = 4096;
    // Blocks of one size a thread keeps for itself and moves to or from the shared list in one go.
    static constexpr std::size_t kBatch = 64;

    // The block size that holds bytes (bytes must be Pooled).
    static constexpr std::size_t BlockFor(std::size_t bytes) { return (bytes + kGrain - 1) / kGrain * kGrain; }

    // One block of BlockFor(bytes), aligned for any type. Any thread; may throw std::bad_alloc.
    static void* Take(std::size_t bytes = kBlockBytes);
    // Returns a block from Take with the same bytes. Any thread, also another than the one that took it.
    static void Give(void* block, std::size_t bytes = kBlockBytes) noexcept;
    // Free blocks of that size held by the calling thread and by the shared list.
    static std::size_t FreeCount(std::size_t bytes = kBlockBytes);
};

// An allocator for std::allocate_shared: requests that fit a block come from the pool, others from the heap.
template <typename T>
struct PackagePoolAllocator {
    using value_type = T;
    PackagePoolAllocator() noexcept = default;
    template <typename U>
    PackagePoolAllocator(const PackagePoolAllocator<U>&) noexcept {}

    static constexpr bool Pooled(std::size_t n) {
        return alignof(T) <= alignof(std::max_align_t) && n <= PackagePool::kLargest / sizeof(T);
    }
    T* allocate(std::size_t n) {
        if (Pooled(n)) return static_cast<T*>(PackagePool::Take(n * sizeof(T)));
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (Pooled(n)) PackagePool::Give(p, n * sizeof(T));
        else ::operator delete(p);
    }
    template <typename U>
    bool operator==(const PackagePoolAllocator<U>&) const noexcept { return true; }
};

namespace detail {

// The bytes of a received frame, placed before the package so that they exist when it is built on them.
template <std::size_t N>
struct FrameBytes {
    std::uint8_t bytes[N];
};

// A received package and its frame's bytes in one block.
template <std::size_t N>
struct FramePackage : FrameBytes<N>, Package {
    FramePackage(std::span<const std::uint8_t> frame, int len) : Package(frame, len, this->bytes) {}
};

// The frame room that fills a block of Block bytes with the package and its shared counts.
template <std::size_t Block>
constexpr std::size_t kFrameRoom = Block - sizeof(Package) - 2 * sizeof(void*);

}  // namespace detail

// A shared package in a pooled block; the same arguments as Package's constructors.
template <typename... Args>
PackagePtr MakePackage(Args&&... args) {
    return std::allocate_shared<Package>(PackagePoolAllocator<Package>(), std::forward<Args>(args)...);
}

// A received frame (the first len bytes of frame, as Package's frame constructor takes them): the package
// and, while they fit, the frame's bytes in one pooled block; a larger frame's bytes in storage of their own.
PackagePtr MakeReceivedPackage(std::span<const std::uint8_t> frame, int len);

}  // namespace bingo
