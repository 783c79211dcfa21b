// The base of every table reader, the error a load stops with, and the cell access every reader shares.
#pragma once

#include "config/CsvTable.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace bingo {

// Marks a class as a table reader. Readers have only static members.
class csvModel {};

// A missing column or a cell that does not parse: the load stops, rows added before it stay.
class TableLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Cells of one row by column name, with the strict number grammars. Every failure throws TableLoadError
// naming the table, the row (1 = the first row after the header) and the column.
class TableRow {
public:
    TableRow(const CsvRow& row, std::string_view table, std::size_t index) : row_(row), table_(table), index_(index) {}

    bool Has(std::string_view column) const { return row_.Has(column); }
    std::string_view Text(std::string_view column) const;
    int Int(std::string_view column) const;
    float Float(std::string_view column) const;

    // A field taken out of a list cell of column.
    int IntField(std::string_view column, std::string_view field) const;
    float FloatField(std::string_view column, std::string_view field) const;

    [[noreturn]] void Fail(std::string_view column, std::string_view why) const;

private:
    const CsvRow& row_;
    std::string_view table_;
    std::size_t index_;
};

// Splits at every separator, keeping empty pieces: "" gives one empty piece, "a||b" three.
std::vector<std::string> SplitKeep(std::string_view text, char separator);

// The row stored under key, or null.
template <class Map, class K>
auto FindRow(const Map& map, const K& key) -> typename std::remove_cvref_t<decltype(map.front().second)> {
    const auto* found = map.Find(key);
    return found == nullptr ? nullptr : *found;
}

// Runs fn(TableRow) for each row of the table at path (read through the CSV cache).
template <class Fn>
void ForEachTableRow(const std::string& path, std::string_view table, Fn&& fn);

}  // namespace bingo

#include "config/CsvMgr.h"

template <class Fn>
void bingo::ForEachTableRow(const std::string& path, std::string_view table, Fn&& fn) {
    const CsvTablePtr rows = CsvMgr::ReadLocalCsv(path);
    for (std::size_t i = 0; i < rows->size(); ++i) fn(TableRow((*rows)[i], table, i + 1));
}
