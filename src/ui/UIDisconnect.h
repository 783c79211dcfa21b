// UIDisconnect: the disconnect panel of the top overlay. Its reconnect button reopens the hall and
// social-contact connections that were open before, then stays disabled for a 10 s cool-down, after which
// the panel comes back when the re-login reply did not arrive.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "net/Package.h"

#include <cstdint>

namespace engine {
class Button;
}  // namespace engine

namespace bingo {

// Main thread only. The cool-down is counted each frame by the overlay (TopUI), so that it runs while the
// panel is hidden; the panel's own Update does nothing.
class UIDisconnect : public engine::Cloneable<UIDisconnect> {
public:
    static constexpr float kCoolDownSeconds = 10.0f;

    engine::Ref<engine::GameObject> quitBtn;
    engine::Ref<engine::GameObject> recBtn;

    UIDisconnect() = default;
    UIDisconnect(const UIDisconnect& other);

    // Wires the buttons and registers the handler of 1027, once (the handler holds the panel weakly). Runs on the panel's first frame, and from
    // the overlay's first frame so that 1027 works before the panel was ever shown.
    void Setup();
    void ReconnectBtnClickMsg(const PackagePtr& pack);
    // Ignored while a reconnect is under way; else reconnects the opened connections, hides the panel and
    // disables the reconnect button for 10 s.
    void OnReconnect();
    void OnQuit();
    // One frame of the cool-down.
    void CountDown(float deltaTime);
    // Removes the button listeners and the handler of 1027 (also run by the overlay when it goes, since a
    // panel that was never shown gets no OnDestroy).
    void Teardown();
    void RemapReferences(const engine::CloneMap& map) override;

    bool begainReconnect() const { return begainRecon; }
    float coolDownLeft() const { return countDownTime; }

protected:
    void Start() override { Setup(); }
    void OnDestroy() override;

private:
    engine::Button* ReconnectButton() const;

    float countDownTime = 0;
    bool begainRecon = false;
    bool setUp_ = false;
    std::uint64_t quitListener_ = 0;
    std::uint64_t recListener_ = 0;
    engine::Ref<engine::Button> quitListenerOn_;
    engine::Ref<engine::Button> recListenerOn_;
};

}  // namespace bingo
