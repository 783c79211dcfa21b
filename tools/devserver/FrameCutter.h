// Cuts whole frames of the wire format out of a TCP byte stream and turns frames back into bytes. Shared by
// the development servers and the loopback test server, so both read and write frames the client's way.
#pragma once

#include "net/Package.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace devserver {

class FrameCutter {
public:
    // maxBody: the largest body accepted; a larger length is a bad frame.
    explicit FrameCutter(std::size_t maxBody = bingo::Package::kLengthMask) : maxBody_(maxBody) {}

    // Appends received bytes and hands every complete frame, unscrambled and parsed, to onPackage (read
    // position at the first field). A header without the frame flag 163, a body shorter than its id or longer
    // than maxBody is a bad frame: false, and everything buffered is dropped (the stream can't be resynced).
    bool Feed(const std::uint8_t* data, std::size_t size, const std::function<void(bingo::PackagePtr)>& onPackage);
    std::size_t Buffered() const { return cache_.size(); }

    // The bytes of a package as they go on the wire: header, body, scrambled start.
    static std::vector<std::uint8_t> FrameOf(const bingo::Package& package);

private:
    std::size_t maxBody_;
    std::vector<std::uint8_t> cache_;
};

}  // namespace devserver
