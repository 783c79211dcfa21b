// ShowSetting: the settings icon of the hall or of a room. A tap reports the click and queues the settings
// popup, which opens from its bundle on the mid canvas's dim layer. A brand-new player outside the hall
// gets nothing. Main thread only.
#pragma once

#include "engine/core/Component.h"

namespace bingo {

class ShowSetting : public engine::Cloneable<ShowSetting> {
public:
    static constexpr const char* kBundle = "SceneUIPrefab/HallSceneUIPrefab/UISetting/uisetting.abpack";
    static constexpr const char* kTemplate = "UISetting";

    ShowSetting() { SetReceivesUpdates(false); }

    void BtnClick();
    // The queued action: loads the template and opens it under the dim layer with the pop-open tween.
    void ShowSettingView();

    // Level 1 without experience, outside the hall.
    static bool IsNewPlayerOutsideHall();

protected:
    void Start() override;
};

}  // namespace bingo
