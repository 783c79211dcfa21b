// ActiveBtnPrefab: an activity or system icon of the hall. A tap reports the click, makes sure the icon's
// activity package is current (through the activity updater, with this icon's own end and fail actions)
// and opens the icon's popup on the mid canvas's dim layer. ShowActiveAwardTime shows the countdown to the
// next daily award. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class Text;
class ViewTemplate;
}  // namespace engine

namespace bingo {

struct ActivityModel;
struct SystemUIBtnModel;

class ActiveBtnPrefab : public engine::Cloneable<ActiveBtnPrefab> {
public:
    static constexpr std::int32_t kSomeViewPushOutToShow = 5013;

    engine::Ref<engine::GameObject> canvasBlackBg;
    std::shared_ptr<engine::ViewTemplate> activePrefab;
    std::shared_ptr<SystemUIBtnModel> model;
    std::shared_ptr<bingo::ActivityModel> ActivityModel;
    engine::Ref<engine::GameObject> showObj;
    bool IsCheckActiveFromServer = true;

    void BtnClick() { Click(false); }
    void GetGiftClick();
    // The activity package is current: acts only for this icon's own row.
    void DownLoadEndWithSysId(std::int32_t sysId);
    void DownLoadFail();

    // Gift buttons (ids 7 to 10) send the click log 182.
    static bool IsGiftButton(std::int32_t id) { return id >= 7 && id <= 10; }

protected:
    void Start() override;

private:
    // rerun: the second run after the package check, which reports no click and sends no 182 again.
    void Click(bool rerun);
    bool LoadTemplate();
    void OpenPopup();
    std::string RequestTag() const;
};

class ShowActiveAwardTime : public engine::Cloneable<ShowActiveAwardTime> {
public:
    engine::Ref<engine::Text> timeText;

protected:
    void Update() override;
};

}  // namespace bingo
