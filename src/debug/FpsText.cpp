// The frame-rate text.
#include "debug/FpsText.h"

#include "engine/core/Time.h"

#include <charconv>
#include <string>

namespace bingo {

// Counts frames and, once the set interval of real time has passed, shows their average rate.
// Start sets the beginning of the first interval, Update counts and closes intervals, and
// FloatText formats the rate independently of the locale.
std::string FpsText::FloatText(float value) {
    char buf[32];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, result.ptr);
}

void FpsText::Start() { m_LastUpdateShowTime = engine::Time::realtimeSinceStartup(); }

void FpsText::Update() {
    ++m_FrameUpdate;
    const float now = engine::Time::realtimeSinceStartup();
    const float passed = now - m_LastUpdateShowTime;
    // The second test prevents a division by zero when the interval is set to 0 or less.
    if (passed < m_UpdateShowDeltaTime || passed <= 0) return;
    // 15 frames in 0.5 s give 30.
    m_FPS = static_cast<float>(m_FrameUpdate) / passed;
    if (auto* text = tvfpsinfo.get()) text->SetText("FPS: " + FloatText(m_FPS));
    // Count and start time are reset together, so the next rate covers only new frames.
    m_FrameUpdate = 0;
    m_LastUpdateShowTime = now;
}

void FpsText::RemapReferences(const engine::CloneMap& map) { tvfpsinfo = map.Map(tvfpsinfo); }

}  // namespace bingo
