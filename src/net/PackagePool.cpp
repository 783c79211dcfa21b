// The package pool: for each block size a free list a thread, refilled from and spilled to one shared list
// under a lock. The lists hold block addresses, so moving a batch touches no block. The shared list is first
// in, first out: a block another thread dropped waits longest before it is used again, and its thread has
// moved on.
#include "net/PackagePool.h"

#include <algorithm>
#include <deque>
#include <mutex>

namespace bingo {
namespace {

// How far ahead of use a block is fetched into the cache.
constexpr std::size_t kPrefetchAhead = 8;

// A thread's free blocks of one size: a plain array, so that taking and giving are a few instructions on
// thread-local memory.
struct List {
    static constexpr std::size_t kRoom = 2 * PackagePool::kBatch + 1;
    void* blocks[kRoom];
    std::size_t count;
};

struct Shared {
    std::mutex mutex;
    std::deque<void*> blocks;

    // Takes the first (oldest) n blocks of from; what the shared list has no room for goes back to the heap.
    void Absorb(List& from, std::size_t n) {
        n = std::min(n, from.count);
        std::size_t kept = 0;
        {
            std::lock_guard lock(mutex);
            kept = std::min(n, PackagePool::kMaxSharedFree - blocks.size());
            blocks.insert(blocks.end(), from.blocks, from.blocks + kept);
        }
        for (std::size_t i = kept; i < n; ++i) ::operator delete(from.blocks[i]);
        std::copy(from.blocks + n, from.blocks + from.count, from.blocks);
        from.count -= n;
    }
    // Moves up to PackagePool::kBatch of the oldest blocks into to, which is empty.
    void Refill(List& to) {
        std::lock_guard lock(mutex);
        const std::size_t n = std::min(PackagePool::kBatch, blocks.size());
        std::copy(blocks.begin(), blocks.begin() + static_cast<std::ptrdiff_t>(n), to.blocks);
        blocks.erase(blocks.begin(), blocks.begin() + static_cast<std::ptrdiff_t>(n));
        to.count = n;
    }
};

std::size_t ClassOf(std::size_t bytes) { return PackagePool::BlockFor(bytes) / PackagePool::kGrain - 1; }

// Never destroyed: threads that end after the static destructors still return their blocks here.
Shared& TheShared(std::size_t cls) {
    static Shared* shared = new Shared[PackagePool::kClasses];
    return shared[cls];
}

// The thread's lists (zero at thread start); tOpen once the thread's end will hand them to the shared lists,
// tGone after it did: later calls on that thread use the shared lists.
thread_local List tLists[PackagePool::kClasses];
thread_local bool tOpen = false;
thread_local bool tGone = false;

struct Closer {
    ~Closer() {
        tOpen = false;
        tGone = true;
        for (std::size_t c = 0; c < PackagePool::kClasses; ++c)
            TheShared(c).Absorb(tLists[c], tLists[c].count);
    }
};

List* TheLocal(std::size_t cls) {
    if (!tOpen) [[unlikely]] {
        if (tGone) return nullptr;
        thread_local Closer closer;
        (void)closer;
        tOpen = true;
    }
    return &tLists[cls];
}

}  // namespace

void* PackagePool::Take(std::size_t bytes) {
    const std::size_t block = BlockFor(bytes);
    const std::size_t cls = ClassOf(bytes);
    List* local = TheLocal(cls);
    if (!local) return ::operator new(block);
    if (local->count == 0) {
        TheShared(cls).Refill(*local);
        if (local->count == 0) return ::operator new(block);
    }
    void* taken = local->blocks[--local->count];
    // The blocks were most likely last written on another thread: fetch their first lines early.
    if (local->count >= kPrefetchAhead) {
        auto* next = static_cast<const char*>(local->blocks[local->count - kPrefetchAhead]);
        __builtin_prefetch(next, 1);
        if (block > 64) __builtin_prefetch(next + 64, 1);
    }
    return taken;
}

void PackagePool::Give(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    const std::size_t cls = ClassOf(bytes);
    List* local = TheLocal(cls);
    if (!local) {
        List one;
        one.blocks[0] = block;
        one.count = 1;
        TheShared(cls).Absorb(one, 1);
        return;
    }
    local->blocks[local->count++] = block;
    if (local->count == List::kRoom) TheShared(cls).Absorb(*local, kBatch);
}

std::size_t PackagePool::FreeCount(std::size_t bytes) {
    const std::size_t cls = ClassOf(bytes);
    List* local = TheLocal(cls);
    Shared& shared = TheShared(cls);
    std::lock_guard lock(shared.mutex);
    return (local ? local->count : 0) + shared.blocks.size();
}

namespace {

template <std::size_t Block>
PackagePtr MakeFramePackage(std::span<const std::uint8_t> frame, int len) {
    using Framed = detail::FramePackage<detail::kFrameRoom<Block>>;
    return std::allocate_shared<Framed>(PackagePoolAllocator<Framed>(), frame, len);
}

}  // namespace

PackagePtr MakeReceivedPackage(std::span<const std::uint8_t> frame, int len) {
    const auto n = static_cast<std::size_t>(len < 0 ? 0 : len);
    if (n <= detail::kFrameRoom<128>) return MakeFramePackage<128>(frame, len);
    if (n <= detail::kFrameRoom<256>) return MakeFramePackage<256>(frame, len);
    if (n <= detail::kFrameRoom<512>) return MakeFramePackage<512>(frame, len);
    return MakePackage(frame, len);
}

}  // namespace bingo
