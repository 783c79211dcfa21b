// PackageReader: reads the fields of one received Package with every read checked against the bytes the
// message holds, for readers of outside data that must refuse a short or inconsistent message whole. It
// uses only Package's public reads and read position; the package is not changed until a read succeeds.
// Main thread, or whichever thread owns the package.
#pragma once

#include "net/Package.h"

#include <cstdint>
#include <string>

namespace bingo {

class PackageReader {
public:
    // Reads from the package's read position up to its bytes in use.
    explicit PackageReader(Package& pack) : pack_(pack) {}

    // Each read answers false, and reads nothing, when the field does not fit in the bytes left or an
    // earlier read of this reader failed; the first failure is kept in error().
    bool Byte(std::uint8_t& out);
    bool Short(std::int16_t& out);
    bool UShort(std::uint16_t& out);
    bool Int(std::int32_t& out);
    bool Long(std::int64_t& out);
    bool String(std::string& out);
    bool Skip(int bytes, const char* field);
    // A count of elements of at least minBytes each that follow: false when it is negative, above max, or
    // more than the bytes left could hold.
    bool Count(std::int64_t count, int minBytes, std::int64_t max, const char* field);

    int Left() const;
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

private:
    bool Need(int bytes, const char* field);

    Package& pack_;
    std::string error_;
};

}  // namespace bingo
