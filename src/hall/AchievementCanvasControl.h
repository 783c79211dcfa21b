// AchievementCanvasControl: the persistent achievement canvas. It collects the achievement ids the server
// reports (134) and, when the Ready scene starts, slides a toast of the last one in and out; it queues the
// daily-task notice on 158 with 5. ActiveBtnPrefab and ShowActiveAwardTime are in ActiveBtnPrefab.h.
// Main thread only.
#pragma once

#include "engine/core/Engine.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "net/Package.h"

#include <vector>

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace bingo {

class AchievementCanvasControl : public engine::Cloneable<AchievementCanvasControl> {
public:
    static constexpr std::int32_t kAchievementRet = 134;
    static constexpr std::int32_t kDailyTaskFinishRet = 158;
    static constexpr float kReferenceWidth = 1280.0f;

    static inline engine::Ref<AchievementCanvasControl> Instance;
    engine::Ref<engine::GameObject> AchievementObjModel;
    engine::Ref<engine::Image> leftIconImage;
    engine::Ref<engine::Text> midText;
    engine::Ref<engine::Image> rightIconImage;
    engine::Ref<engine::Text> numText;
    engine::Ref<engine::GameObject> defaultPos;
    engine::Ref<engine::GameObject> showPos, showObj;
    static inline std::vector<engine::Ref<engine::GameObject>> showObjArr;

    // The canvas and its toast as the start-up scene holds them (one for the run).
    static AchievementCanvasControl* Create();

    void UserGetAchievement(const PackagePtr& pack);
    void GetChangleProgressFromDayChangle(const PackagePtr& pack);
    void ShowUserAchievement();
    void HiddenDailyProgressWithUpAnimation();
    void ShowDailyProgressWithDownAnimation() {}
    void ShowDailyProgressOverAwardWithDownAnimation() {}

    static void ResetStatics();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    bool registered_ = false;
};
ENGINE_RESET_HOOK(AchievementCanvasControl);

}  // namespace bingo
