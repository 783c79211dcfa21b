// FpsText: shows the frame rate "FPS: " + rate on a text, measured over at least 0.5 s of real time.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

#include <cstdint>
#include <string>

namespace bingo {

class FpsText : public engine::Cloneable<FpsText> {
public:
    float m_LastUpdateShowTime = 0;  // real time since start at the last display
    float m_UpdateShowDeltaTime = 0.5f;
    std::int32_t m_FrameUpdate = 0;  // frames since the last display
    float m_FPS = 0;
    engine::Ref<engine::Text> tvfpsinfo;

    void Start() override;
    void Update() override;
    void RemapReferences(const engine::CloneMap& map) override;

    // A float in its shortest round-trip decimal form ("30", "29.99999").
    static std::string FloatText(float value);
};

}  // namespace bingo
