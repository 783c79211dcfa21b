// The readers' whole-number and fraction grammars.
#include "config/TableNumbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>

namespace {

TEST(TableNumbers, WholeNumbers) {
    struct Case {
        std::string text;
        std::optional<int> value;
    };
    // Blanks around the number are accepted but not inside it, and leading zeros stay decimal.
    // Both ends of the int range parse while one step beyond gives no value. The minimum is
    // written as -2147483647 - 1 because 2147483648 does not fit an int literal.
    const Case cases[] = {
        {"0", 0}, {"42", 42}, {"-7", -7}, {"+7", 7}, {" 12 ", 12}, {"\t3\r\n", 3}, {"007", 7},
        {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
        {"", std::nullopt}, {" ", std::nullopt}, {"-", std::nullopt}, {"+-1", std::nullopt},
        {"1.0", std::nullopt}, {"1e3", std::nullopt}, {"0x10", std::nullopt}, {"1 2", std::nullopt},
        {"2147483648", std::nullopt}, {"-2147483649", std::nullopt}, {"99999999999999999999", std::nullopt},
        {"１", std::nullopt}, {"1,000", std::nullopt}, {"abc", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(bingo::ParseWholeNumber(c.text), c.value) << "[" << c.text << "]";
}

TEST(TableNumbers, FractionsInTheInvariantFormat) {
    struct Case {
        std::string text;
        std::optional<float> value;
    };
    // "1e39" fits a double but exceeds the largest float, about 3.4e38, so it must be refused
    // rather than become infinity. The comparison is exact, so "1.5E-1" has to give the very float
    // 0.15f.
    const Case cases[] = {
        {"5.5", 5.5f}, {"-0.25", -0.25f}, {"+2", 2.0f}, {" 3 ", 3.0f}, {".5", 0.5f}, {"1.", 1.0f},
        {"1e2", 100.0f}, {"1.5E-1", 0.15f}, {"2e+1", 20.0f},
        {"", std::nullopt}, {".", std::nullopt}, {"1,5", std::nullopt}, {"inf", std::nullopt},
        {"NaN", std::nullopt}, {"Infinity", std::nullopt}, {"0x1p3", std::nullopt}, {"1e", std::nullopt},
        {"1e400", std::nullopt}, {"1e39", std::nullopt}, {"--1", std::nullopt}, {"1.2.3", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(bingo::ParseFraction(c.text), c.value) << "[" << c.text << "]";
}

TEST(TableNumbers, IndependentOfTheDeviceLocale) {
    // A locale with a decimal comma, when the machine has one; the grammar must not change with it.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) std::setlocale(LC_ALL, "fr_FR.UTF-8");
    // If neither locale is installed, the locale stays as it was and these checks still hold.
    EXPECT_EQ(bingo::ParseFraction("5.5"), 5.5f);
    EXPECT_EQ(bingo::ParseFraction("5,5"), std::nullopt);
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_ALL, "C");
}

}  // namespace
