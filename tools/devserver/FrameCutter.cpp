// Frame cutting: little-endian header word (length in the low 22 bits, flag above), then the body.
#include "devserver/FrameCutter.h"

#include "net/CryptologyHelper.h"

namespace devserver {

// Bytes of an unfinished frame stay in cache_ between calls, so a frame may arrive in pieces and
// one call may deliver several. onPackage runs inside the loop while at points into cache_, so it
// must not call Feed on the same cutter.
bool FrameCutter::Feed(const std::uint8_t* data, std::size_t size,
                       const std::function<void(bingo::PackagePtr)>& onPackage) {
    cache_.insert(cache_.end(), data, data + size);
    std::size_t at = 0;
    bool good = true;
    while (cache_.size() - at >= 4) {
        const std::uint32_t head = bingo::Package::HeaderWordAt(cache_.data() + at);
        const std::size_t body = head & bingo::Package::kLengthMask;
        if ((head >> bingo::Package::kFlagShift) != static_cast<std::uint32_t>(bingo::Package::kFlag) || body < 4 ||
            body > maxBody_) {
            good = false;
            // Frames cut earlier in this call have already been delivered; the rest is dropped by
            // the erase below.
            at = cache_.size();
            break;
        }
        // A body length of 10 needs 14 bytes with the header; with 9 buffered the loop waits for
        // the next call.
        if (cache_.size() - at < 4 + body) break;
        std::vector<std::uint8_t> frame(cache_.begin() + static_cast<std::ptrdiff_t>(at),
                                        cache_.begin() + static_cast<std::ptrdiff_t>(at + 4 + body));
        at += 4 + body;
        bingo::CryptologyHelper::DecryptByteArr(frame);
        onPackage(std::make_shared<bingo::Package>(frame, static_cast<int>(frame.size())));
    }
    cache_.erase(cache_.begin(), cache_.begin() + static_cast<std::ptrdiff_t>(at));
    return good;
}

std::vector<std::uint8_t> FrameCutter::FrameOf(const bingo::Package& package) {
    // A copy, so scrambling leaves the caller's package readable.
    auto frame = package.GetBuffer();
    bingo::CryptologyHelper::EncryptByteArr(frame);
    return frame;
}

}  // namespace devserver
