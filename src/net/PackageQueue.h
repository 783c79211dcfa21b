// PackageQueue: first in, first out, on one ring of slots that pushes and pops reuse, so a steady stream of
// frames allocates nothing for the queue itself. Not synchronised: the connection guards it with its lock.
#pragma once

#include "net/Package.h"

#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>

namespace bingo {

class PackageQueue {
public:
    PackageQueue() = default;
    PackageQueue(const PackageQueue&) = delete;
    PackageQueue& operator=(const PackageQueue&) = delete;
    PackageQueue(PackageQueue&& other) noexcept { swap(other); }
    PackageQueue& operator=(PackageQueue&& other) noexcept {
        PackageQueue(std::move(other)).swap(*this);
        return *this;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    void push_back(PackagePtr&& pack) {
        if (size_ == capacity_) Grow();
        slots_[(head_ + size_) & (capacity_ - 1)] = std::move(pack);
        ++size_;
    }
    // The oldest package; the queue must not be empty.
    PackagePtr& front() { return slots_[head_]; }
    void pop_front() {
        slots_[head_].reset();
        head_ = (head_ + 1) & (capacity_ - 1);
        if (--size_ == 0) Emptied();
    }
    void clear() {
        while (size_ > 0) pop_front();
    }
    // Removes the packages pred holds for, keeping the order of the others; the number removed.
    template <typename Pred>
    std::size_t erase_if(Pred pred) {
        std::size_t kept = 0;
        const std::size_t n = size_;
        for (std::size_t i = 0; i < n; ++i) {
            PackagePtr& p = slots_[(head_ + i) & (capacity_ - 1)];
            if (pred(p)) continue;
            if (kept != i) slots_[(head_ + kept) & (capacity_ - 1)] = std::move(p);
            ++kept;
        }
        for (std::size_t i = kept; i < n; ++i) slots_[(head_ + i) & (capacity_ - 1)].reset();
        size_ = kept;
        if (size_ == 0) Emptied();
        return n - kept;
    }
    void swap(PackageQueue& other) noexcept {
        std::swap(slots_, other.slots_);
        std::swap(capacity_, other.capacity_);
        std::swap(head_, other.head_);
        std::swap(size_, other.size_);
    }

    // Oldest first, for reading what waits.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = PackagePtr;
        using difference_type = std::ptrdiff_t;
        using pointer = const PackagePtr*;
        using reference = const PackagePtr&;
        const_iterator() = default;
        reference operator*() const { return q_->slots_[(q_->head_ + i_) & (q_->capacity_ - 1)]; }
        pointer operator->() const { return &**this; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++i_;
            return was;
        }
        bool operator==(const const_iterator& o) const { return i_ == o.i_; }

    private:
        friend class PackageQueue;
        const_iterator(const PackageQueue* q, std::size_t i) : q_(q), i_(i) {}
        const PackageQueue* q_ = nullptr;
        std::size_t i_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

private:
    // Slots kept while the queue is empty; a larger ring left by a burst is given back.
    static constexpr std::size_t kKeptSlots = 4096;

    void Grow() {
        const std::size_t next = capacity_ ? capacity_ * 2 : 64;
        auto bigger = std::make_unique<PackagePtr[]>(next);
        for (std::size_t i = 0; i < size_; ++i) bigger[i] = std::move(slots_[(head_ + i) & (capacity_ - 1)]);
        slots_ = std::move(bigger);
        capacity_ = next;
        head_ = 0;
    }
    void Emptied() {
        head_ = 0;
        if (capacity_ > kKeptSlots) {
            slots_.reset();
            capacity_ = 0;
        }
    }

    std::unique_ptr<PackagePtr[]> slots_;
    std::size_t capacity_ = 0;  // a power of two, or 0
    std::size_t head_ = 0;
    std::size_t size_ = 0;
};

}  // namespace bingo
