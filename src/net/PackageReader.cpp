// Checked field reads over a Package.
#include "net/PackageReader.h"

namespace bingo {

// Guards reads from a package: each one first asks Need whether its bytes are there, and Need
// compares the size with Left. The first failure fills error_, and from then on Need and Count
// refuse without touching the position.
int PackageReader::Left() const {
    const int left = pack_.m_Buffer.GetDataCount() - pack_.m_iPosition;
    return left > 0 ? left : 0;
}

bool PackageReader::Need(int bytes, const char* field) {
    if (!ok()) return false;
    if (bytes < 0 || pack_.m_iPosition < 0 || Left() < bytes) {
        error_ = std::string(field) + ": needs " + std::to_string(bytes) + " bytes, " + std::to_string(Left()) +
                 " left at " + std::to_string(pack_.m_iPosition);
        return false;
    }
    return true;
}

bool PackageReader::Byte(std::uint8_t& out) {
    if (!Need(1, "byte")) return false;
    out = pack_.ReadByte();
    return true;
}

bool PackageReader::Short(std::int16_t& out) {
    if (!Need(2, "int16")) return false;
    out = pack_.ReadShort();
    return true;
}

bool PackageReader::UShort(std::uint16_t& out) {
    if (!Need(2, "uint16")) return false;
    out = pack_.ReadUShort();
    return true;
}

bool PackageReader::Int(std::int32_t& out) {
    if (!Need(4, "int32")) return false;
    out = pack_.ReadInt();
    return true;
}

bool PackageReader::Long(std::int64_t& out) {
    if (!Need(8, "int64")) return false;
    out = pack_.ReadLong();
    return true;
}

bool PackageReader::String(std::string& out) {
    if (!Need(2, "string length")) return false;
    const int start = pack_.m_iPosition;
    const int length = pack_.ReadUShort();
    // Rewound because ReadString reads the length itself, and a refused string must leave the
    // position unmoved. A length of 5 needs 2 + 5 = 7 bytes.
    pack_.m_iPosition = start;
    if (!Need(2 + length, "string")) return false;
    out = pack_.ReadString();
    return true;
}

bool PackageReader::Skip(int bytes, const char* field) {
    if (!Need(bytes, field)) return false;
    // Need refuses negative sizes, so the position cannot move backwards.
    pack_.m_iPosition += bytes;
    return true;
}

bool PackageReader::Count(std::int64_t count, int minBytes, std::int64_t max, const char* field) {
    if (!ok()) return false;
    // Reads nothing; it checks a count the caller already has. With 30 bytes left, 10 elements of
    // 4 bytes are refused, since they need 40.
    if (count < 0 || count > max || count * minBytes > Left()) {
        error_ = std::string(field) + ": count " + std::to_string(count) + " does not fit (" +
                 std::to_string(Left()) + " bytes left, at most " + std::to_string(max) + ")";
        return false;
    }
    return true;
}

}  // namespace bingo
