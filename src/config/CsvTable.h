// A parsed CSV table: rows in file order, each row a map from column name to cell text in header order.
// Rows of one table share their header; tables are shared read-only through the CSV cache.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace bingo {

// Column names of one table with the position of each name. A repeated name keeps its first position.
class CsvHeader {
public:
    explicit CsvHeader(std::vector<std::string> names);

    const std::vector<std::string>& names() const { return names_; }
    std::size_t size() const { return names_.size(); }
    // Position of the column, or -1 when the table has no such column.
    int IndexOf(std::string_view name) const;
    bool HasRepeatedName() const { return repeated_; }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::vector<std::string> names_;
    std::unordered_map<std::string, int, Hash, std::equal_to<>> index_;
    bool repeated_ = false;
};

// One row: exactly one cell per header column.
class CsvRow {
public:
    CsvRow(std::shared_ptr<const CsvHeader> header, std::vector<std::string> cells)
        : header_(std::move(header)), cells_(std::move(cells)) {}

    // The cell of the column, or nullptr when the table has no such column.
    const std::string* Find(std::string_view column) const {
        const int i = header_->IndexOf(column);
        return i < 0 ? nullptr : &cells_[static_cast<std::size_t>(i)];
    }
    bool Has(std::string_view column) const { return header_->IndexOf(column) >= 0; }
    // The cell of the column; std::out_of_range when the table has no such column.
    const std::string& At(std::string_view column) const;

    std::size_t size() const { return cells_.size(); }
    const CsvHeader& header() const { return *header_; }
    const std::vector<std::string>& cells() const { return cells_; }

private:
    std::shared_ptr<const CsvHeader> header_;
    std::vector<std::string> cells_;
};

using CsvTable = std::vector<CsvRow>;
using CsvTablePtr = std::shared_ptr<const CsvTable>;

// A row to write: (column name, cell text) pairs in insertion order.
using CsvRecord = std::vector<std::pair<std::string, std::string>>;

}  // namespace bingo
