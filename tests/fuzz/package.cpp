// Package reads of a received frame: the input is one unscrambled frame; its first byte chooses the reads.
#include "net/Package.h"

#include "FuzzSupport.h"

// Builds one package from the bytes after the first and makes up to 64 reads of mixed types,
// stopping at the first that fails.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Scratch();
    if (size < 1) return 0;
    const std::uint8_t plan = data[0];
    std::span<const std::uint8_t> frame(data + 1, size - 1);
    try {
        bingo::Package p(frame, static_cast<int>(frame.size()));
        for (int step = 0; step < 64; ++step) {
            try {
                // Since 7 and 9 share no factor, nine steps in a row reach all nine cases. A plan
                // of 0 starts with cases 0, 7, 5, 3.
                switch ((plan + step * 7) % 9) {
                    case 0: p.ReadByte(); break;
                    case 1: p.ReadShort(); break;
                    case 2: p.ReadInt(); break;
                    case 3: p.ReadLong(); break;
                    case 4: p.ReadString(); break;
                    case 5: p.ReadFloat(); break;
                    case 6: p.ReadByteArray(); break;
                    case 7: p.ReadUInt(); break;
                    default: p.Remaining(); break;
                }
            } catch (const bingo::PackageError&) {
                // Outside the switch, so this leaves the loop.
                break;
            }
        }
    } catch (const bingo::PackageError&) {
    }
    return 0;
}
