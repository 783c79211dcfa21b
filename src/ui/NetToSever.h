// NetToSever: the waiting overlay around server requests. A request is bracketed by BeginNetToSever and
// EndNetToSever, optionally tagged; the overlay shows only when a tagged wait lasts longer than 0.2 s and is
// cleared by force 5 s after the latest start, so that a lost reply never leaves it on screen.
#pragma once

#include "engine/core/Engine.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>
#include <vector>

namespace bingo {

// Main thread only. The overlay object (progressBg) belongs to the overlay's screen and may be absent: the
// calls then only keep the timer and the tags.
class NetToSever : public engine::Component {
public:
    static constexpr float kClearAfterSeconds = 5.0f;

    static inline engine::Ref<NetToSever> Instance;

    engine::Ref<engine::GameObject> progressBg;
    float netToSeverTime = 0;
    bool startNetToSever = false;
    bool hasShowTimeOut = false;
    float targetNetToSeverTime = 0.2f;
    std::vector<std::string> ProgressSignArr;  // pending tags, each once

    // Starts (or restarts) the timer; the tagged form also adds the tag unless it is pending already.
    void BeginNetToSever();
    void BeginNetToSever(const std::string& sign);
    // Untagged: with no tag pending, stops the timer and hides the overlay. With tags pending the timer
    // keeps running, so the 5 s clearing still comes if their replies are lost.
    void EndNetToSever();
    // Removes the tag; when none remains, stops the timer and hides the overlay.
    void EndNetToSever(const std::string& sign);
    // Hides the overlay unless a tag is pending.
    void HiddenProgressUI();
    // Shows the overlay; the timer is not touched.
    void ShowProgressUI();

    bool IsShown() const;

    static void ResetStatics() { Instance = nullptr; }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void StopTimer();
};
ENGINE_RESET_HOOK(NetToSever);

}  // namespace bingo
