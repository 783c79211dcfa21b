// The dotted package version of content packages and float-system assets: two to four non-negative whole
// numbers, compared part by part from the left; a version with fewer parts is lower than the same version
// with more parts (1.2 < 1.2.0).
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace bingo {

class PackageVersion {
public:
    // None for anything but two to four '.'-separated decimal parts that fit an int (blanks around the whole
    // text are allowed).
    static std::optional<PackageVersion> Parse(std::string_view text);
    // The same, raising std::invalid_argument naming the text.
    static PackageVersion ParseOrThrow(std::string_view text);

    // Negative, zero or positive as a is lower than, equal to or greater than b.
    static int Compare(const PackageVersion& a, const PackageVersion& b);
    // a > b for two version texts; raises std::invalid_argument when either does not parse.
    static bool IsGreater(std::string_view a, std::string_view b);

    int parts() const { return count_; }
    int part(int i) const { return parts_[static_cast<std::size_t>(i)]; }

private:
    std::array<int, 4> parts_{-1, -1, -1, -1};  // a missing part is -1, lower than any number
    int count_ = 0;
};

}  // namespace bingo
