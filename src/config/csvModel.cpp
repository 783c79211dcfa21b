// Cell access and list splitting shared by the table readers.
#include "config/csvModel.h"

#include "config/TableNumbers.h"

namespace bingo {

// Turns cells into values, or into an error that tells where the table is broken. Int and Float
// fetch a cell with Text and parse it with IntField and FloatField, which readers also call on
// pieces cut by SplitKeep. Failures end in Fail, which throws and does not return, so the
// dereference after each check is reached only with a value.
void TableRow::Fail(std::string_view column, std::string_view why) const {
    throw TableLoadError(std::string(table_) + ": row " + std::to_string(index_) + ", column \"" +
                         std::string(column) + "\": " + std::string(why));
}

std::string_view TableRow::Text(std::string_view column) const {
    const auto cell = row_.Find(column);
    // Only an absent column fails here; an empty cell is returned as empty text.
    if (!cell) Fail(column, "missing column");
    return *cell;
}

int TableRow::Int(std::string_view column) const { return IntField(column, Text(column)); }

float TableRow::Float(std::string_view column) const { return FloatField(column, Text(column)); }

int TableRow::IntField(std::string_view column, std::string_view field) const {
    const auto value = ParseWholeNumber(field);
    if (!value) Fail(column, "\"" + std::string(field) + "\" is not a whole number");
    return *value;
}

float TableRow::FloatField(std::string_view column, std::string_view field) const {
    const auto value = ParseFraction(field);
    if (!value) Fail(column, "\"" + std::string(field) + "\" is not a number");
    return *value;
}

std::vector<std::string> SplitKeep(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            // The rest after the last separator is added even when empty, so the result has at
            // least one piece: "a#b#" gives "a", "b" and "".
            pieces.emplace_back(text.substr(start));
            return pieces;
        }
        pieces.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
}

}  // namespace bingo
