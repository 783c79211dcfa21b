// Column lookup of parsed CSV tables.
#include "config/CsvTable.h"

#include <stdexcept>

namespace bingo {

// Builds the name index once per header; lookups by column name then go from At through Find to
// IndexOf.
CsvHeader::CsvHeader(std::vector<std::string> names) : names_(std::move(names)) {
    index_.reserve(names_.size());
    for (std::size_t i = 0; i < names_.size(); ++i) {
        // emplace leaves an existing key alone: a,b,a gives a=0, b=1 and sets repeated_, while
        // size() stays 3.
        if (!index_.emplace(names_[i], static_cast<int>(i)).second) repeated_ = true;
    }
}

int CsvHeader::IndexOf(std::string_view name) const {
    const auto it = index_.find(name);
    return it == index_.end() ? -1 : it->second;
}

std::string_view CsvRow::At(std::string_view column) const {
    const auto cell = Find(column);
    // An empty cell still counts as found.
    if (!cell) throw std::out_of_range("no column \"" + std::string(column) + "\"");
    return *cell;
}

}  // namespace bingo
