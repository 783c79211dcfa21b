// The hall screens' template types and the "1Main" builder.
#include "hall/HallScene.h"

#include "engine/assets/ComponentTypes.h"
#include "engine/assets/Resources.h"
#include "engine/assets/ViewTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/EventSystem.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "hall/AchievementCanvasControl.h"
#include "hall/ActiveBtnPrefab.h"
#include "hall/CheckpointClick.h"
#include "hall/HallMainScreen.h"
#include "hall/HallSmallControls.h"
#include "hall/UIHuaYuan.h"
#include "hall/UISaiMa.h"
#include "engine/ui/Dropdown.h"
#include "hall/ShowSetting.h"
#include "hall/UISettings.h"

#include <nlohmann/json.hpp>

namespace bingo {

namespace {

using engine::ComponentTypes;

// Teaches the view-template loader the hall's component types and builds the "1Main" scene from a
// template. DefineTypes ties the field and operation names used in template data to C++ members,
// with this Ref helper shortening the entries that point at other objects and StepFrom checking
// each step of a RoleAni animation. HallScene::RegisterTypes runs DefineTypes a single time per
// process. HallScene::Build calls it first, because instantiating the hall template creates
// components of these types, then makes the marker object and the canvas and puts the template's
// tree under the canvas.
template <class T, class R>
void Ref(ComponentTypes::Fields<T>& t, const char* name, engine::Ref<R> T::*field) {
    t.template Reference<R>(name, field);
}

// Turns one JSON object into an animation step. Each key may be left out and then keeps the
// AniStrcut default, but a key that is present with a bad value rejects the whole step. For
// example {"dir": 2, "targetPos": [10, 20], "time": 0.5} gives direction 2, target (10, 20, 0) and
// half a unit of time.
std::optional<AniStrcut> StepFrom(const nlohmann::json& v) {
    if (!v.is_object()) return std::nullopt;
    AniStrcut step;
    const auto dir = v.find("dir");
    if (dir != v.end()) {
        // The range is checked before the cast so that no number outside 0 to 3 becomes an
        // AniDirection. A fractional form such as 2.0 is refused too, since JSON keeps it as a
        // float. A direction added to the enum needs this limit raised.
        if (!dir->is_number_integer() || dir->get<int>() < 0 || dir->get<int>() > 3) return std::nullopt;
        step.dir = static_cast<AniDirection>(dir->get<int>());
    }
    const auto pos = v.find("targetPos");
    if (pos != v.end()) {
        // Two or three entries are accepted, and each must be a number before get<float> reads it
        // below.
        if (!pos->is_array() || pos->size() < 2 || pos->size() > 3) return std::nullopt;
        for (const auto& e : *pos) {
            if (!e.is_number()) return std::nullopt;
        }
        // Two numbers leave z at 0, so [10, 20] and [10, 20, 0] give the same target.
        step.targetPos = {(*pos)[0].get<float>(), (*pos)[1].get<float>(), pos->size() == 3 ? (*pos)[2].get<float>() : 0};
    }
    const auto time = v.find("time");
    if (time != v.end()) {
        // Zero passes, a negative time does not.
        if (!time->is_number() || time->get<double>() < 0) return std::nullopt;
        step.time = time->get<float>();
    }
    return step;
}

// The quoted names are the contract with the template data: renaming a C++ member is free, while
// changing a string here means changing the templates that use it. The lambdas take auto&, so t
// has a dependent type and its templated calls need the "template" keyword.
void DefineTypes() {
    ComponentTypes::Define<CheckpointClick>("CheckpointClick", [](auto& t) {
        Ref(t, "comingSoonImg", &CheckpointClick::comingSoonImg);
        Ref(t, "iconBtn", &CheckpointClick::iconBtn);
        Ref(t, "clickBtn", &CheckpointClick::clickBtn);
        Ref(t, "progressModel", &CheckpointClick::progressModel);
        Ref(t, "downLoadBtn", &CheckpointClick::downLoadBtn);
        Ref(t, "RightTopProgressModel", &CheckpointClick::RightTopProgressModel);
        Ref(t, "RightTopProgressText", &CheckpointClick::RightTopProgressText);
        Ref(t, "RightBottomProgressModel", &CheckpointClick::RightBottomProgressModel);
        Ref(t, "RightBottomProgressText", &CheckpointClick::RightBottomProgressText);
        Ref(t, "finishProgressObj", &CheckpointClick::finishProgressObj);
        Ref(t, "bottomPicHolidayObj", &CheckpointClick::bottomPicHolidayObj);
        Ref(t, "bottomPicHolidayProgressText", &CheckpointClick::bottomPicHolidayProgressText);
        t.template Member<std::int32_t>("gameId", &CheckpointClick::gameId);
        t.template Member<bool>("HiddenRightTopPictureProgress", &CheckpointClick::HiddenRightTopPictureProgress);
    });
    // ui_welcome, top_pos, buttom_pos and bWelcome are public in the class but not offered to
    // templates; they are run-time state of the screen.
    ComponentTypes::Define<MainInAndOut>("MainInAndOut", [](auto& t) {
        Ref(t, "top_ui", &MainInAndOut::top_ui);
        Ref(t, "buttom_ui", &MainInAndOut::buttom_ui);
        Ref(t, "topPosObj", &MainInAndOut::topPosObj);
        Ref(t, "btn_play", &MainInAndOut::btn_play);
        Ref(t, "btn_jiazu", &MainInAndOut::btn_jiazu);
    });
    // Of the numbers in BottonUI just gameId can be set from a template; it starts at 100 in the
    // class. The button scale and the pulse state stay out of the template's reach.
    ComponentTypes::Define<BottonUI>("BottonUI", [](auto& t) {
        Ref(t, "btn_play", &BottonUI::btn_play);
        t.template Member<std::int32_t>("gameId", &BottonUI::gameId);
    });
    // moneyTime and diff_money are left out on purpose of this list's role: they change while the
    // screen runs and are not layout data.
    ComponentTypes::Define<LeftTopUI>("LeftTopUI", [](auto& t) {
        Ref(t, "btn_moneyBuy", &LeftTopUI::btn_moneyBuy);
        Ref(t, "btn_info", &LeftTopUI::btn_info);
        Ref(t, "btn_level", &LeftTopUI::btn_level);
        Ref(t, "uiPlayerInfo", &LeftTopUI::uiPlayerInfo);
        Ref(t, "moneyTex", &LeftTopUI::moneyTex);
        Ref(t, "ticketShop", &LeftTopUI::ticketShop);
        Ref(t, "moneyAniControl", &LeftTopUI::moneyAniControl);
    });
    ComponentTypes::Define<RightTopUI>("RightTopUI", [](auto& t) {
        Ref(t, "btn_ticketBuy", &RightTopUI::btn_ticketBuy);
        Ref(t, "btn_itemBuy", &RightTopUI::btn_itemBuy);
        Ref(t, "ticketShop", &RightTopUI::ticketShop);
        Ref(t, "itemShop", &RightTopUI::itemShop);
        Ref(t, "itemAniControl", &RightTopUI::itemAniControl);
        Ref(t, "ticketAniControl", &RightTopUI::ticketAniControl);
        Ref(t, "itemText", &RightTopUI::itemText);
    });
    ComponentTypes::Define<HallShowTopPic>("HallShowTopPic", [](auto& t) {
        Ref(t, "NumText", &HallShowTopPic::NumText);
        Ref(t, "BgBtn", &HallShowTopPic::BgBtn);
    });
    ComponentTypes::Define<SetMidRightProgress>("SetMidRightProgress", [](auto& t) {
        Ref(t, "gamePoint1", &SetMidRightProgress::gamePoint1);
        Ref(t, "gamePoint2", &SetMidRightProgress::gamePoint2);
    });
    ComponentTypes::Define<AchievementCanvasControl>("AchievementCanvasControl", [](auto& t) {
        Ref(t, "AchievementObjModel", &AchievementCanvasControl::AchievementObjModel);
        Ref(t, "leftIconImage", &AchievementCanvasControl::leftIconImage);
        Ref(t, "midText", &AchievementCanvasControl::midText);
        Ref(t, "rightIconImage", &AchievementCanvasControl::rightIconImage);
        Ref(t, "numText", &AchievementCanvasControl::numText);
        Ref(t, "defaultPos", &AchievementCanvasControl::defaultPos);
    });
    // An operation makes a method callable by name. The JSON argument that comes with the call is
    // ignored here, as GetGiftClick takes no parameters.
    ComponentTypes::Define<ActiveBtnPrefab>("ActiveBtnPrefab", [](auto& t) {
        t.template Member<bool>("IsCheckActiveFromServer", &ActiveBtnPrefab::IsCheckActiveFromServer);
        t.Operation("GetGiftClick", [](ActiveBtnPrefab& c, const nlohmann::json&) { c.GetGiftClick(); });
    });
    ComponentTypes::Define<ShowActiveAwardTime>("ShowActiveAwardTime", [](auto& t) {
        Ref(t, "timeText", &ShowActiveAwardTime::timeText);
    });
    // A null setup registers the type name alone: templates can attach the component, but this
    // definition gives it no fields or operations.
    ComponentTypes::Define<HallShowRank>("HallShowRank", nullptr);
    ComponentTypes::Define<HallGamePointClickColorControl>("HallGamePointClickColorControl", [](auto& t) {
        Ref(t, "iconBtn", &HallGamePointClickColorControl::iconBtn);
    });
    ComponentTypes::Define<HallAwardTimeRefreshControl>("HallAwardTimeRefreshControl", nullptr);
    ComponentTypes::Define<TouchBgBtnClick>("TouchBgBtnClick", [](auto& t) {
        Ref(t, "UIBottom", &TouchBgBtnClick::UIBottom);
        Ref(t, "UIBottomGameList", &TouchBgBtnClick::UIBottomGameList);
        t.template Member<std::int32_t>("id", &TouchBgBtnClick::id);
    });
    ComponentTypes::Define<ShowKeFuView>("ShowKeFuView", [](auto& t) { Ref(t, "btn", &ShowKeFuView::btn); });
    ComponentTypes::Define<HallComingClickControl>("HallComingClickControl", [](auto& t) {
        Ref(t, "RankListBtn", &HallComingClickControl::RankListBtn);
        Ref(t, "RightMidBtn", &HallComingClickControl::RightMidBtn);
        Ref(t, "RightBottomBtn", &HallComingClickControl::RightBottomBtn);
        Ref(t, "TestEditBtn", &HallComingClickControl::TestEditBtn);
    });
    ComponentTypes::Define<HallActiveModelForTimeDown>("HallActiveModelForTimeDown", nullptr);
    ComponentTypes::Define<HallActiveTimeLimit>("HallActiveTimeLimit", [](auto& t) {
        t.template Member<std::int32_t>("countDownTime", &HallActiveTimeLimit::countDownTime);
    });
    ComponentTypes::Define<UISaiMa>("UISaiMa", [](auto& t) {
        Ref(t, "closeBtn", &UISaiMa::closeBtn);
        Ref(t, "info", &UISaiMa::info);
        Ref(t, "tf_top1", &UISaiMa::tf_top1);
        Ref(t, "tf_top2", &UISaiMa::tf_top2);
        Ref(t, "tf_top3", &UISaiMa::tf_top3);
        Ref(t, "tf_center", &UISaiMa::tf_center);
        Ref(t, "tf_bottom", &UISaiMa::tf_bottom);
        Ref(t, "btn1", &UISaiMa::btn1);
        Ref(t, "btn2", &UISaiMa::btn2);
        Ref(t, "btn3", &UISaiMa::btn3);
        Ref(t, "btn4", &UISaiMa::btn4);
        Ref(t, "tf_1", &UISaiMa::tf_1);
        Ref(t, "tf_2", &UISaiMa::tf_2);
        Ref(t, "tf_3", &UISaiMa::tf_3);
        Ref(t, "tf_4", &UISaiMa::tf_4);
        Ref(t, "bgImg", &UISaiMa::bgImg);
    });
    // Unlike the member of the same name in BottonUI, init_scale_btn can be set from the template
    // here, as a Vector3.
    ComponentTypes::Define<BuildSaima>("BuildSaima", [](auto& t) {
        Ref(t, "uisaima", &BuildSaima::uisaima);
        Ref(t, "btn", &BuildSaima::btn);
        t.template Member<engine::Vector3>("init_scale_btn", &BuildSaima::init_scale_btn);
    });
    ComponentTypes::Define<UIHuaYuan>("UIHuaYuan", [](auto& t) {
        Ref(t, "btn", &UIHuaYuan::btn);
        Ref(t, "bgImg", &UIHuaYuan::bgImg);
        Ref(t, "tf_up", &UIHuaYuan::tf_up);
        Ref(t, "btn_men", &UIHuaYuan::btn_men);
        Ref(t, "img_kuang", &UIHuaYuan::img_kuang);
        Ref(t, "img_sanjiao", &UIHuaYuan::img_sanjiao);
        Ref(t, "img_buildmen", &UIHuaYuan::img_buildmen);
        Ref(t, "particleObj", &UIHuaYuan::particleObj);
        Ref(t, "uiAward", &UIHuaYuan::uiAward);
    });
    ComponentTypes::Define<ShowSetting>("ShowSetting", [](auto& t) {
        t.Operation("BtnClick", [](ShowSetting& c, const nlohmann::json&) { c.BtnClick(); });
    });
    // UISettings combines plain flags, widget references and a table of operations that its
    // buttons can call by name.
    ComponentTypes::Define<UISettings>("UISettings", [](auto& t) {
        t.template Member<bool>("on_offMusic", &UISettings::on_offMusic);
        Ref(t, "MusicButton_Off", &UISettings::MusicButton_Off);
        Ref(t, "MusicButton_ON", &UISettings::MusicButton_ON);
        Ref(t, "SoundButton_Off", &UISettings::SoundButton_Off);
        Ref(t, "SoundButton_ON", &UISettings::SoundButton_ON);
        Ref(t, "VoiceButton_Off", &UISettings::VoiceButton_Off);
        Ref(t, "VoiceButton_ON", &UISettings::VoiceButton_ON);
        Ref(t, "ChangeLanguageBtn", &UISettings::ChangeLanguageBtn);
        Ref(t, "LanguageDropDown", &UISettings::LanguageDropDown);
        Ref(t, "showBut", &UISettings::showBut);
        Ref(t, "text_Lg", &UISettings::text_Lg);
        t.template Member<bool>("isLg", &UISettings::isLg);
        Ref(t, "text_Version", &UISettings::text_Version);
        Ref(t, "text_ID", &UISettings::text_ID);
        Ref(t, "ForIosObj", &UISettings::ForIosObj);
        Ref(t, "ForIos_FB_Btn", &UISettings::ForIos_FB_Btn);
        Ref(t, "ForIos_Apple_Btn", &UISettings::ForIos_Apple_Btn);
        // One pointer type for the whole table below, so a handler listed there must be a void
        // member function without parameters. One with another signature needs its own t.Operation
        // call.
        Ref(t, "ForIos_LogOut_Btn", &UISettings::ForIos_LogOut_Btn);
        using Op = void (UISettings::*)();
        // Each pair joins the name used by callers to its handler. The table is local to this
        // setup call, so nothing registered may keep a reference into it.
        const std::pair<const char*, Op> ops[] = {
            {"OnMusicButton_Off", &UISettings::OnMusicButton_Off}, {"OnMusicButton_ON", &UISettings::OnMusicButton_ON},
            {"OnSoundButton_Off", &UISettings::OnSoundButton_Off}, {"OnSoundButton_ON", &UISettings::OnSoundButton_ON},
            {"OnVoiceButton_Off", &UISettings::OnVoiceButton_Off}, {"OnVoiceButton_ON", &UISettings::OnVoiceButton_ON},
            {"OnLanguageButton", &UISettings::OnLanguageButton},   {"OnLoginButton", &UISettings::OnLoginButton},
            {"OnLobbyButton", &UISettings::OnLobbyButton},         {"OnButton_X", &UISettings::OnButton_X},
            {"OnMouseButtonSupport", &UISettings::OnMouseButtonSupport},
            {"OnMouseButtonRatcUs", &UISettings::OnMouseButtonRatcUs},
            {"ForIos_FB_BtnClick", &UISettings::ForIos_FB_BtnClick},
        };
        // The init-capture op = op copies the member pointer into the lambda. A structured binding
        // cannot be captured by its plain name in C++17, and a reference would dangle once the
        // local table is gone.
        for (const auto& [name, op] : ops) {
            t.Operation(name, [op = op](UISettings& c, const nlohmann::json&) { (c.*op)(); });
        }
    });
    ComponentTypes::Define<RoleAni>("RoleAni", [](auto& t) {
        // aniConfig needs custom parsing because it is an array of structures. It is taken as a
        // whole or not at all: a value that is not an array, or a single bad step, returns false.
        t.Custom("aniConfig", [](RoleAni& c, const nlohmann::json& v, const engine::TemplateContext&) {
            if (!v.is_array()) return false;
            // Steps are gathered in a local list first, so a failure halfway leaves the
            // component's own list as it was. With three entries whose second has "dir": 4, the
            // first is parsed, the second fails and c.aniConfig is untouched.
            std::vector<AniStrcut> steps;
            for (const auto& e : v) {
                auto step = StepFrom(e);
                if (!step) return false;
                steps.push_back(*step);
            }
            // Replaces the earlier steps instead of adding to them; an empty array therefore
            // clears the list.
            c.aniConfig = std::move(steps);
            return true;
        });
        Ref(t, "ani", &RoleAni::ani);
        t.template Member<std::string>("aniName", &RoleAni::aniName);
    });
}

}  // namespace

void HallScene::RegisterTypes() {
    // The comma expression runs DefineTypes and yields true as the static's initial value. C++
    // initialises a function-local static once, so later calls, including the one from Build, pass
    // straight through.
    static const bool kOnce = (DefineTypes(), true);
    (void)kOnce;
}

// Does not look for objects of an earlier call, so calling it twice in one scene creates a second
// marker and a second canvas.
engine::GameObject* HallScene::Build() {
    // Registration must come before the template is instantiated below. Calling it here keeps
    // Build working even when nobody registered the types earlier.
    RegisterTypes();
    // The scene's marker object, which tools and tests find the hall by.
    engine::GameObject::Create(kSceneName);
    auto* canvas = engine::GameObject::CreateWith<engine::RectTransform>("Canvas");
    canvas->AddComponent<engine::Canvas>();
    // The raycaster lets pointer input reach the widgets under this canvas; without it the hall
    // would be drawn but its buttons would not get clicks.
    canvas->AddComponent<engine::GraphicRaycaster>();
    auto view = engine::Resources::Load<engine::ViewTemplate>(kMainTemplate);
    // A missing template is logged and the bare canvas is still returned, so a non-null result
    // does not prove that the hall screen exists.
    if (!view) {
        engine::Log::Error(std::string("HallScene: 没有大厅模板 ") + kMainTemplate);
        return canvas;
    }
    // Passing the canvas transform makes the hall tree its child.
    engine::GameObject* main = engine::Instantiate(view, canvas->transform());
    // The root gets the fixed name "HallMain" in place of the one it was created with. If
    // instantiation gave null, the canvas is returned empty without a log line here.
    if (main) main->SetName("HallMain");
    return canvas;
}

}  // namespace bingo
