// PackageQueue: first in, first out, of packages and of the frames a receive thread cut. A run of cut
// frames is kept as their unscrambled bytes, back to back in a reused chunk, and each frame becomes its
// package only when it is taken. So the receive thread writes nothing but chunk bytes that the taking
// thread has only read, never package memory the taking thread released last. Not synchronised: the
// connection guards it with its lock.
#pragma once

#include "net/NetType.h"
#include "net/Package.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace bingo {

class PackageQueue {
public:
    // Bytes of one chunk of frames; a run of frames is never larger (the receive cache is smaller).
    static constexpr std::size_t kChunkBytes = 32 * 1024;
    // Empty chunks kept for reuse; more are given back.
    static constexpr std::size_t kKeptChunks = 4;

    PackageQueue() = default;
    PackageQueue(const PackageQueue&) = delete;
    PackageQueue& operator=(const PackageQueue&) = delete;
    ~PackageQueue();

    // Packages and frames waiting.
    std::size_t size() const { return waiting_; }
    bool empty() const { return waiting_ == 0; }

    void push_back(PackagePtr&& pack);
    // Appends count whole unscrambled frames that lie back to back in frames (each a checked header and
    // body, at most kChunkBytes in all), received on a connection of the given type. The bytes are copied.
    void push_frames(std::span<const std::uint8_t> frames, std::size_t count, NetType type);
    // Takes the oldest entry; a frame is made into its package now. Null when the queue is empty.
    PackagePtr take_front();
    void clear();
    // Removes the queued packages (not the received frames) that pred holds for, keeping the order of the
    // others; the number removed.
    template <typename Pred>
    std::size_t erase_if(Pred pred) {
        std::size_t kept = 0, removed = 0;
        const std::size_t n = size_;
        for (std::size_t i = 0; i < n; ++i) {
            Slot& s = At(i);
            if (!s.chunk && pred(s.pack)) {
                s.pack.reset();
                ++removed;
                continue;
            }
            if (kept != i) At(kept) = std::move(s);
            ++kept;
        }
        for (std::size_t i = kept; i < n; ++i) At(i) = Slot{};
        size_ = kept;
        waiting_ -= removed;
        if (size_ == 0) Emptied();
        return removed;
    }

private:
    struct Chunk {
        std::size_t refs = 0;  // runs in the queue, and one while it is the chunk being filled
        std::size_t fill = 0;
        std::uint8_t bytes[kChunkBytes];
    };
    // A package, or a run of frames in chunk from begin up to end.
    struct Slot {
        PackagePtr pack;
        Chunk* chunk = nullptr;
        std::uint32_t begin = 0;
        std::uint32_t end = 0;
        NetType type = NetType::HallNet;
    };
    // Slots kept while the queue is empty; a larger ring left by a burst is given back.
    static constexpr std::size_t kKeptSlots = 4096;

    Slot& At(std::size_t i) { return slots_[(head_ + i) & (capacity_ - 1)]; }
    Slot& PushSlot();
    void PopSlot();
    void Grow();
    void Emptied();
    Chunk* FreshChunk();
    void Unref(Chunk* chunk);

    std::unique_ptr<Slot[]> slots_;
    std::size_t capacity_ = 0;  // a power of two, or 0
    std::size_t head_ = 0;
    std::size_t size_ = 0;     // slots in use
    std::size_t waiting_ = 0;  // packages and frames
    Chunk* filling_ = nullptr;
    std::vector<Chunk*> free_;
};

}  // namespace bingo
