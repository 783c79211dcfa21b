// PackageQueue: the slot ring, and the chunks that hold received frames until they are taken.
#include "net/PackageQueue.h"

#include "net/PackagePool.h"

#include <cstring>
#include <stdexcept>
#include <utility>

namespace bingo {

// Keeps waiting entries in a ring of slots, where a slot holds either one package or a run of
// received frames inside a chunk. push_back and push_frames add at the tail; take_front works at
// the head and cuts one frame at a time off a run. A chunk's count covers the slots pointing into
// it plus one while it is being filled, and at zero it is reused or deleted. size_ counts slots
// while waiting_ counts packages and frames, so they can differ.
PackageQueue::~PackageQueue() {
    clear();
    // After clear() only the filling reference is left, so this moves the chunk to free_ or
    // deletes it.
    if (filling_) Unref(filling_);
    for (Chunk* c : free_) delete c;
}

void PackageQueue::push_back(PackagePtr&& pack) {
    Slot& s = PushSlot();
    s.pack = std::move(pack);
    ++waiting_;
}

void PackageQueue::push_frames(std::span<const std::uint8_t> frames, std::size_t count, NetType type) {
    if (count == 0 || frames.empty()) return;
    if (frames.size() > kChunkBytes) throw std::length_error("PackageQueue: a run of frames larger than a chunk");
    if (!filling_ || kChunkBytes - filling_->fill < frames.size()) {
        Chunk* next = FreshChunk();
        if (filling_) Unref(filling_);
        filling_ = next;
    }
    Chunk& c = *filling_;
    const auto begin = static_cast<std::uint32_t>(c.fill);
    std::memcpy(c.bytes + begin, frames.data(), frames.size());
    c.fill += frames.size();
    waiting_ += count;
    // Frames that follow the last run in the same chunk only lengthen it.
    if (size_ > 0) {
        Slot& last = At(size_ - 1);
        // A slot has one type for its whole run, so the types must match too. A run ending at 180
        // followed by 40 bytes then ends at 220.
        if (last.chunk == &c && last.end == begin && last.type == type) {
            last.end = static_cast<std::uint32_t>(c.fill);
            return;
        }
    }
    Slot& s = PushSlot();
    s.chunk = &c;
    s.begin = begin;
    s.end = static_cast<std::uint32_t>(c.fill);
    s.type = type;
    ++c.refs;
}

PackagePtr PackageQueue::take_front() {
    if (size_ == 0) return nullptr;
    Slot& s = At(0);
    if (!s.chunk) {
        PackagePtr pack = std::move(s.pack);
        --waiting_;
        PopSlot();
        return pack;
    }
    const std::uint8_t* frame = s.chunk->bytes + s.begin;
    const std::size_t length = Package::kHeaderSize + (Package::HeaderWordAt(frame) & Package::kLengthMask);
    // Counts and begin change only once the package exists, so a failed allocation leaves the
    // frame at the front.
    PackagePtr pack = MakeReceivedPackage({frame, length}, static_cast<int>(length));
    pack->netType = s.type;
    --waiting_;
    s.begin += static_cast<std::uint32_t>(length);
    if (s.begin >= s.end) {
        // Saved first, because PopSlot resets the slot and may free the whole ring.
        Chunk* c = s.chunk;
        PopSlot();
        Unref(c);
    }
    return pack;
}

void PackageQueue::clear() {
    while (size_ > 0) {
        Chunk* c = At(0).chunk;
        PopSlot();
        if (c) Unref(c);
    }
    waiting_ = 0;
}

PackageQueue::Slot& PackageQueue::PushSlot() {
    if (size_ == capacity_) Grow();
    // The slot is in its default state here, which push_back relies on: it sets only pack and
    // needs chunk to be null.
    return At(size_++);
}

void PackageQueue::PopSlot() {
    At(0) = Slot{};
    // The mask wraps the index: with 64 slots, head 63 moves to 64 & 63 = 0.
    head_ = (head_ + 1) & (capacity_ - 1);
    if (--size_ == 0) Emptied();
}

void PackageQueue::Grow() {
    const std::size_t next = capacity_ ? capacity_ * 2 : 64;
    auto bigger = std::make_unique<Slot[]>(next);
    // Moved in queue order, so the oldest entry lands at index 0 and head_ can restart there.
    for (std::size_t i = 0; i < size_; ++i) bigger[i] = std::move(At(i));
    slots_ = std::move(bigger);
    capacity_ = next;
    head_ = 0;
}

void PackageQueue::Emptied() {
    head_ = 0;
    if (capacity_ > kKeptSlots) {
        slots_.reset();
        capacity_ = 0;
    }
}

PackageQueue::Chunk* PackageQueue::FreshChunk() {
    Chunk* c;
    if (!free_.empty()) {
        c = free_.back();
        free_.pop_back();
    } else {
        c = new Chunk;
    }
    c->refs = 1;
    c->fill = 0;
    return c;
}

void PackageQueue::Unref(Chunk* chunk) {
    if (--chunk->refs > 0) {
        // Only the chunk being filled holds it now: fill it again from the start.
        if (chunk == filling_ && chunk->refs == 1) chunk->fill = 0;
        return;
    }
    if (chunk == filling_) filling_ = nullptr;
    if (free_.size() < kKeptChunks) free_.push_back(chunk);
    else delete chunk;
}

}  // namespace bingo
