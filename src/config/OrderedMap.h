// A map that remembers the order in which keys were first added: the readers' "first", "last" and "in table
// order" answers depend on it. Assigning to an existing key keeps its place.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

namespace bingo {

template <class K, class V>
class OrderedMap {
public:
    using value_type = std::pair<K, V>;

    // Adds or replaces; a replaced key keeps its position. True when the key was new.
    bool InsertOrAssign(const K& key, V value) {
        const auto it = index_.find(key);
        if (it != index_.end()) {
            entries_[it->second].second = std::move(value);
            return false;
        }
        index_.emplace(key, entries_.size());
        entries_.emplace_back(key, std::move(value));
        return true;
    }
    // Adds only when the key is new (keep-first tables). True when added.
    bool TryAdd(const K& key, V value) {
        if (index_.count(key) != 0) return false;
        index_.emplace(key, entries_.size());
        entries_.emplace_back(key, std::move(value));
        return true;
    }

    V* Find(const K& key) {
        const auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    const V* Find(const K& key) const {
        const auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    bool Contains(const K& key) const { return index_.count(key) != 0; }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() {
        entries_.clear();
        index_.clear();
    }

    const value_type& front() const { return entries_.front(); }
    const value_type& back() const { return entries_.back(); }
    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    std::vector<value_type> entries_;
    std::unordered_map<K, std::size_t> index_;
};

}  // namespace bingo
