// TestEditBtnControl: the testers' GM panel. Its own button opens the panel (and asks the hall for the
// player's test information, 592); the panel's fields and buttons change the account through test requests
// (5, 594, 7), switch the scripts' game recording, log out of Facebook, unload every bundle, try the ads and
// the mediation debugger, share test deep links and post three scene jumps. In the development editor on
// Windows one more button switches the award card recorder. Only scenes and templates place it; no message
// opens it. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "net/Package.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bingo {

class TestEditBtnControl : public engine::Cloneable<TestEditBtnControl> {
public:
    static constexpr const char* kRecorderOn = "开启通用奖励卡牌记录(已开启)";
    static constexpr const char* kRecorderOff = "开启通用奖励卡牌记录(未开启)";
    static constexpr const char* kAdPlacement = "hallTest";

    engine::Ref<engine::InputField> expField, ticketField, itemField, itemNumField;
    engine::Ref<engine::InputField> addBallTimesField;
    engine::Ref<engine::Dropdown> HardLevelDropDown;
    engine::Ref<engine::InputField> changeUserLayer;
    engine::Ref<engine::GameObject> TestEditBgImage;
    engine::Ref<engine::Text> userInfoText;
    engine::Ref<engine::Button> sureBtn, closeBtn, clearFaceBook, openWSJ, ClearAB_Btn, RewardDebugViewBtn,
        AdsDubugViewBtn, LoadInterstitialBtn, LongDynamicLinkBtn, ShortDynamicLincBtn,
        RecordCommonAwardCardInfo_Btn, GoMainLineButton, GoDecorationSystemButton, GoTargetSystemButton;

    TestEditBtnControl() { SetReceivesUpdates(false); }
    TestEditBtnControl(const TestEditBtnControl& other);

    void TestEditBtnClick();
    void SureBtnClick();
    void CloseBtnClick();
    void ClearFB();
    void OpenWSJ();
    void ClearAB();
    void ShowRewardVideo();
    void ShowInterstitialDebugView();
    void LoadInterstitialBtnClick();
    void LongDynamicLinkBtnClick();
    void ShortDynamicLincBtnClick();
    void RecordCommonAwardCardInfo_Btn_Click();
    void GoMainLineBtnClick();
    void GoDecorationSystemBtnClick();
    void GoTargetSystemBtnClick();
    // Handler of 593: R, F, M (little-endian float) and the user layer into userInfoText. A reply that
    // does not fit is logged and leaves the text as it was.
    void RequestTestInfo(const PackagePtr& pack);
    void Open_RecordCommonAwardCardInfo();
    void Close_RecordCommonAwardCardInfo();

    // A whole number within the 32-bit range ("C" format, blanks around it allowed), else none.
    static std::optional<std::int32_t> ParseInt32(std::string_view text);

    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void SendToHall(std::int32_t id, std::optional<std::int32_t> value = std::nullopt);
    void PostLocal(std::int32_t id);
    void SetRecorderButtonText(const char* text);
    bool started_ = false;
};

}  // namespace bingo
