// The package pool: a free list a thread, refilled from and spilled to one shared list under a lock. The
// lists hold block addresses, so moving a batch touches no block. The shared list is first in, first out:
// a block another thread dropped waits longest before it is used again, and its thread has moved on.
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
    void Absorb(std::vector<void*>& from, std::size_t n) {
        n = std::min(n, from.size());
        const auto end = from.begin() + static_cast<std::ptrdiff_t>(n);
        std::size_t kept = 0;
        {
            std::lock_guard lock(mutex);
            kept = std::min(n, PackagePool::kMaxSharedFree - blocks.size());
            blocks.insert(blocks.end(), from.begin(), from.begin() + static_cast<std::ptrdiff_t>(kept));
        }
        for (auto it = from.begin() + static_cast<std::ptrdiff_t>(kept); it != end; ++it) ::operator delete(*it);
        from.erase(from.begin(), end);
    }
};

// Never destroyed: threads that end after the static destructors still return their blocks here.
Shared& TheShared() {
    static Shared* shared = new Shared;
    return *shared;
}

// Set once the thread's own list is gone (thread exit); later calls on that thread use the shared list.
thread_local bool tLocalGone = false;

struct Local {
    std::vector<void*> blocks;

    Local() { blocks.reserve(2 * PackagePool::kBatch + 1); }
    ~Local() {
        TheShared().Absorb(blocks, blocks.size());
        tLocalGone = true;
    }
};

Local* TheLocal() {
    if (tLocalGone) return nullptr;
    thread_local Local local;
    return &local;
}

}  // namespace

void* PackagePool::Take() {
    Local* local = TheLocal();
    if (!local) return ::operator new(kBlockBytes);
    if (local->blocks.empty()) {
        Shared& shared = TheShared();
        std::lock_guard lock(shared.mutex);
        const std::size_t n = std::min(kBatch, shared.blocks.size());
        local->blocks.insert(local->blocks.end(), shared.blocks.begin(), shared.blocks.begin() + static_cast<std::ptrdiff_t>(n));
        shared.blocks.erase(shared.blocks.begin(), shared.blocks.begin() + static_cast<std::ptrdiff_t>(n));
    }
    if (local->blocks.empty()) return ::operator new(kBlockBytes);
    void* block = local->blocks.back();
    local->blocks.pop_back();
    // The blocks were most likely last written on another thread: fetch their first lines early.
    if (local->blocks.size() >= kPrefetchAhead) {
        auto* next = static_cast<const char*>(local->blocks[local->blocks.size() - kPrefetchAhead]);
        __builtin_prefetch(next, 1);
        __builtin_prefetch(next + 64, 1);
    }
    return block;
}

void PackagePool::Give(void* block) noexcept {
    if (!block) return;
    Local* local = TheLocal();
    if (!local) {
        std::vector<void*> one{block};
        TheShared().Absorb(one, 1);
        return;
    }
    local->blocks.push_back(block);
    if (local->blocks.size() > 2 * kBatch) TheShared().Absorb(local->blocks, kBatch);
}

std::size_t PackagePool::FreeCount() {
    Local* local = TheLocal();
    Shared& shared = TheShared();
    std::lock_guard lock(shared.mutex);
    return (local ? local->blocks.size() : 0) + shared.blocks.size();
}

}  // namespace bingo
