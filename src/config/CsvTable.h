// A parsed CSV table: rows in file order, each row a map from column name to cell text in header order.
// The cells of one table live in one shared block (cheap to parse and to keep); a row keeps that block
// alive, so rows stay valid after the table or its cache entry is gone. Read-only once parsed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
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

// The header and every cell of one table: cell texts back to back in text, cell i ending at cellEnds[i].
struct CsvTableStorage {
    explicit CsvTableStorage(CsvHeader h) : header(std::move(h)) {}
    CsvHeader header;
    std::unique_ptr<char[]> text;
    std::vector<std::uint32_t> cellEnds;
};

// One row: exactly one cell per header column.
class CsvRow {
public:
    CsvRow(std::shared_ptr<const CsvTableStorage> storage, std::size_t firstCell)
        : storage_(std::move(storage)), first_(firstCell) {}

    // The cell of the column, or none when the table has no such column.
    std::optional<std::string_view> Find(std::string_view column) const {
        const int i = storage_->header.IndexOf(column);
        if (i < 0) return std::nullopt;
        return Cell(static_cast<std::size_t>(i));
    }
    bool Has(std::string_view column) const { return storage_->header.IndexOf(column) >= 0; }
    // The cell of the column; std::out_of_range when the table has no such column.
    std::string_view At(std::string_view column) const;

    std::size_t size() const { return storage_->header.size(); }
    const CsvHeader& header() const { return storage_->header; }
    // Cell j in header order, j < size().
    std::string_view Cell(std::size_t j) const {
        const std::size_t i = first_ + j;
        const std::uint32_t begin = i == 0 ? 0 : storage_->cellEnds[i - 1];
        return std::string_view(storage_->text.get() + begin, storage_->cellEnds[i] - begin);
    }

private:
    std::shared_ptr<const CsvTableStorage> storage_;
    std::size_t first_;
};

using CsvTable = std::vector<CsvRow>;
using CsvTablePtr = std::shared_ptr<const CsvTable>;

// A row to write: (column name, cell text) pairs in insertion order.
using CsvRecord = std::vector<std::pair<std::string, std::string>>;

}  // namespace bingo
