// The package pool: for each block size a free list a thread, refilled from and spilled to one shared list
// under a lock. The lists hold block addresses, so moving a batch touches no block. The shared list is first
// in, first out: a block another thread dropped waits longest before it is used again, and its thread has
// moved on.
#include "net/PackagePool.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <vector>

namespace bingo {
namespace {

// How far ahead of use a block is fetched into the cache.
constexpr std::size_t kPrefetchAhead = 8;

struct Shared {
    std::mutex mutex;
    std::deque<void*> blocks;

    // Takes the first (oldest) n blocks of from; what the shared list has no room for goes back to the heap.
    void Absorb(std::vector<void*>& from, std::size_t n, std::size_t bytes) {
        n = std::min(n, from.size());
        const auto end = from.begin() + static_cast<std::ptrdiff_t>(n);
        std::size_t kept = 0;
        {
            std::lock_guard lock(mutex);
            kept = std::min(n, PackagePool::kMaxSharedFree - blocks.size());
            blocks.insert(blocks.end(), from.begin(), from.begin() + static_cast<std::ptrdiff_t>(kept));
        }
        for (auto it = from.begin() + static_cast<std::ptrdiff_t>(kept); it != end; ++it) ::operator delete(*it, bytes);
        from.erase(from.begin(), end);
    }
};

std::size_t ClassOf(std::size_t bytes) { return PackagePool::BlockFor(bytes) / PackagePool::kGrain - 1; }

// Never destroyed: threads that end after the static destructors still return their blocks here.
Shared& TheShared(std::size_t cls) {
    static Shared* shared = new Shared[PackagePool::kClasses];
    return shared[cls];
}

// Set once the thread's own lists are gone (thread exit); later calls on that thread use the shared lists.
thread_local bool tLocalGone = false;

struct Local {
    std::vector<void*> blocks[PackagePool::kClasses];

    ~Local() {
        for (std::size_t c = 0; c < PackagePool::kClasses; ++c)
            TheShared(c).Absorb(blocks[c], blocks[c].size(), (c + 1) * PackagePool::kGrain);
        tLocalGone = true;
    }
};

std::vector<void*>* TheLocal(std::size_t cls) {
    if (tLocalGone) return nullptr;
    thread_local Local local;
    return &local.blocks[cls];
}

}  // namespace

void* PackagePool::Take(std::size_t bytes) {
    const std::size_t block = BlockFor(bytes);
    const std::size_t cls = ClassOf(bytes);
    std::vector<void*>* local = TheLocal(cls);
    if (!local) return ::operator new(block);
    if (local->empty()) {
        Shared& shared = TheShared(cls);
        local->reserve(2 * kBatch + 1);
        std::lock_guard lock(shared.mutex);
        const std::size_t n = std::min(kBatch, shared.blocks.size());
        local->insert(local->end(), shared.blocks.begin(), shared.blocks.begin() + static_cast<std::ptrdiff_t>(n));
        shared.blocks.erase(shared.blocks.begin(), shared.blocks.begin() + static_cast<std::ptrdiff_t>(n));
    }
    if (local->empty()) return ::operator new(block);
    void* taken = local->back();
    local->pop_back();
    // The blocks were most likely last written on another thread: fetch their first lines early.
    if (local->size() >= kPrefetchAhead) {
        auto* next = static_cast<const char*>((*local)[local->size() - kPrefetchAhead]);
        __builtin_prefetch(next, 1);
        if (block > 64) __builtin_prefetch(next + 64, 1);
    }
    return taken;
}

void PackagePool::Give(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    const std::size_t cls = ClassOf(bytes);
    std::vector<void*>* local = TheLocal(cls);
    if (!local) {
        std::vector<void*> one{block};
        TheShared(cls).Absorb(one, 1, BlockFor(bytes));
        return;
    }
    local->push_back(block);
    if (local->size() > 2 * kBatch) TheShared(cls).Absorb(*local, kBatch, BlockFor(bytes));
}

std::size_t PackagePool::FreeCount(std::size_t bytes) {
    const std::size_t cls = ClassOf(bytes);
    std::vector<void*>* local = TheLocal(cls);
    Shared& shared = TheShared(cls);
    std::lock_guard lock(shared.mutex);
    return (local ? local->size() : 0) + shared.blocks.size();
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
