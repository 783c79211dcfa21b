// GuideCanvasControl: the persistent tutorial canvas with its dim layer `blackBg` (carrying the spotlight
// Guide), the guide character, its speech box and five anchor positions; the scripts drive it. It installs
// LobbyServices::SetGuideTarget while it lives. A second one destroys its own object. Main thread only.
#pragma once

#include "engine/core/Engine.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace bingo {

class GuideCanvasControl : public engine::Cloneable<GuideCanvasControl> {
public:
    static constexpr int kSortingOrder = 800;  // above the mid canvas, below the top overlay
    static inline engine::Ref<GuideCanvasControl> Instance;

    engine::Ref<engine::GameObject> blackBg;
    engine::Ref<engine::GameObject> NPCModel;
    engine::Ref<engine::GameObject> NPCSayKuangImage;
    engine::Ref<engine::GameObject> SayText;
    engine::Ref<engine::GameObject> NPCPos0;
    engine::Ref<engine::GameObject> NPCPos1;
    engine::Ref<engine::GameObject> NPCPos2;
    engine::Ref<engine::GameObject> NPCPos4;
    engine::Ref<engine::GameObject> NPCPos5;
    bool isReadyToClickNext = true;

    // The canvas as the start-up scene holds it: "GuideCanvas" with its inactive dim layer "blackBg" (an
    // image with the spotlight), the character, the speech box with its text and the anchors.
    static GuideCanvasControl* Create();

    engine::GameObject* GetBlackBg() const { return blackBg.get(); }
    // The spotlight frames target from the next showing of the dim layer; null is ignored.
    void SetTarget(engine::GameObject* target);
    // The spotlight's target; null when none or destroyed.
    engine::GameObject* GetTarget() const;
    void HiddenAndResetNpcModelPos();

    void RemapReferences(const engine::CloneMap& map) override;
    static void ResetStatics() { Instance = nullptr; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    bool enabledOnce_ = false;
};
ENGINE_RESET_HOOK(GuideCanvasControl);

}  // namespace bingo
