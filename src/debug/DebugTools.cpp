// The test tools' component types for scenes and view templates.
#include "debug/DebugTools.h"

#include "debug/TestEditBtnControl.h"
#include "debug/TestRecordCommonAwardCardInfo.h"
#include "engine/assets/ComponentTypes.h"
#include "engine/ui/Selectable.h"

namespace bingo {

void DebugTools::RegisterViewTypes() {
    static const bool kOnce = [] {
        engine::ComponentTypes::Define<TestEditBtnControl>("TestEditBtnControl", [](auto& t) {
            using C = TestEditBtnControl;
            t.template Reference<engine::InputField>("expField", &C::expField);
            t.template Reference<engine::InputField>("ticketField", &C::ticketField);
            t.template Reference<engine::InputField>("itemField", &C::itemField);
            t.template Reference<engine::InputField>("itemNumField", &C::itemNumField);
            t.template Reference<engine::InputField>("addBallTimesField", &C::addBallTimesField);
            t.template Reference<engine::Dropdown>("HardLevelDropDown", &C::HardLevelDropDown);
            t.template Reference<engine::InputField>("changeUserLayer", &C::changeUserLayer);
            t.Custom("TestEditBgImage", [](C& c, const nlohmann::json& v, const engine::TemplateContext& ctx) {
                if (v.is_null()) {
                    c.TestEditBgImage = nullptr;
                    return true;
                }
                if (!v.is_string()) return false;
                engine::GameObject* target = engine::FindTemplateObject(c.gameObject(), ctx.root, v.get<std::string>());
                if (!target) return false;
                c.TestEditBgImage = target;
                return true;
            });
            t.template Reference<engine::Text>("userInfoText", &C::userInfoText);
            t.template Reference<engine::Button>("sureBtn", &C::sureBtn);
            t.template Reference<engine::Button>("closeBtn", &C::closeBtn);
            t.template Reference<engine::Button>("clearFaceBook", &C::clearFaceBook);
            t.template Reference<engine::Button>("openWSJ", &C::openWSJ);
            t.template Reference<engine::Button>("ClearAB_Btn", &C::ClearAB_Btn);
            t.template Reference<engine::Button>("RewardDebugViewBtn", &C::RewardDebugViewBtn);
            t.template Reference<engine::Button>("AdsDubugViewBtn", &C::AdsDubugViewBtn);
            t.template Reference<engine::Button>("LoadInterstitialBtn", &C::LoadInterstitialBtn);
            t.template Reference<engine::Button>("LongDynamicLinkBtn", &C::LongDynamicLinkBtn);
            t.template Reference<engine::Button>("ShortDynamicLincBtn", &C::ShortDynamicLincBtn);
            t.template Reference<engine::Button>("RecordCommonAwardCardInfo_Btn", &C::RecordCommonAwardCardInfo_Btn);
            t.template Reference<engine::Button>("GoMainLineButton", &C::GoMainLineButton);
            t.template Reference<engine::Button>("GoDecorationSystemButton", &C::GoDecorationSystemButton);
            t.template Reference<engine::Button>("GoTargetSystemButton", &C::GoTargetSystemButton);
        });
        engine::ComponentTypes::Define<TestRecordCommonAwardCardInfo>("TestRecordCommonAwardCardInfo", nullptr);
        return true;
    }();
    (void)kOnce;
}

}  // namespace bingo
