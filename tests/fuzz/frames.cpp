// The receive path's frame cutter: the input is what a server sent, in pieces of the sizes its first bytes
// give; every frame cut is parsed as the handlers would.
#include "net/NetBase.h"
#include "net/Package.h"

#include "FuzzSupport.h"

#include "engine/core/GameObject.h"

#include <algorithm>
#include <cstring>

namespace bingo {

struct NetBaseProbe {
    // Appends bytes to the receive cache as the socket would and cuts; false on a bad header.
    static bool Receive(NetBase& net, std::span<const std::uint8_t> bytes) {
        const std::size_t room = NetBase::kCacheSize - static_cast<std::size_t>(net.cacheBuffLen);
        const std::size_t n = std::min(room, bytes.size());
        if (n > 0) std::memcpy(net.cacheBuff.data() + net.cacheBuffLen, bytes.data(), n);
        net.cacheBuffLen += static_cast<int>(n);
        if (!net.CutFrames()) {
            net.cacheBuffLen = 0;
            return false;
        }
        return true;
    }
    static std::vector<PackagePtr> Drain(NetBase& net) {
        std::lock_guard lock(net.queueMutex_);
        std::vector<PackagePtr> out;
        while (auto p = net.packQueue.take_front()) out.push_back(std::move(p));
        return out;
    }
};

}  // namespace bingo

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Scratch();
    static bingo::NetBase* net = engine::GameObject::Create("FuzzNet")->AddComponent<bingo::NetBase>();
    if (size < 1) return 0;
    const std::size_t piece = 1 + data[0] % 200;
    std::span<const std::uint8_t> rest(data + 1, size - 1);
    while (!rest.empty()) {
        const std::size_t n = std::min(piece, rest.size());
        if (!bingo::NetBaseProbe::Receive(*net, rest.first(n))) break;
        rest = rest.subspan(n);
    }
    for (const auto& p : bingo::NetBaseProbe::Drain(*net)) {
        try {
            while (p->Remaining() > 0) p->ReadString();
        } catch (const bingo::PackageError&) {
        }
    }
    bingo::NetBaseProbe::Receive(*net, {});  // keeps what waits; a bad header emptied it
    return 0;
}
