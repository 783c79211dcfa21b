// Testpack: at start builds a message with id 1, 9999 and a text, scrambles its frame as a send does and
// logs every byte.
#pragma once

#include "engine/core/Component.h"

#include <cstdint>
#include <vector>

namespace bingo {

class Testpack : public engine::Cloneable<Testpack> {
public:
    static constexpr const char* kText = "这是测试网络的字符串";

    Testpack() { SetReceivesUpdates(false); }
    // The scrambled frame bytes of the test message.
    static std::vector<std::uint8_t> ScrambledFrame();

protected:
    void Start() override;
};

}  // namespace bingo
