// The hall screens for the scripts: their components by name, and the script API's map-node and
// daily-progress hooks, which reach the map node component and the achievement canvas.
#include "lua/LuaClass.h"

#include "bind/LuaCallHost.h"
#include "config/csvBigMapModel.h"
#include "config/csvMod_Activity.h"
#include "config/csvSystemUIBtnModel.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Animator.h"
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

#include <cstdint>
#include <map>

namespace bingo {

namespace {

// Fills four static slots of LuaCallHost::Hooks, through which the script API reaches the hall
// classes. The lambdas capture nothing and each slot is simply overwritten, so running this again
// after a reset puts back the same hooks and leaves no second set behind.
void InstallHallHooks() {
    using Hooks = LuaCallHost::Hooks;
    Hooks::setUpCheckpoint = [](engine::GameObject* node, const CheckpointSetup& s) {
        // The node is tested before GetComponent is called on it; a null node and a node without a
        // CheckpointClick both end in a null c.
        auto* c = node ? node->GetComponent<CheckpointClick>() : nullptr;
        // Leaves before the first write, so a failed lookup changes nothing. The caller gets no
        // sign of it, since the hook returns no value.
        if (!c) return;
        // These five assignments are the whole set-up. Other fields, such as
        // theLevelAllowToJoinGame, keep their values when a node is set up a second time, and no
        // method of the component is called here to act on the new data.
        c->BigMapModel = s.BigMapModel;
        c->gameId = s.gameId;
        c->RootAssetName = s.RootAssetName;
        c->SceneAssetName = s.SceneAssetName;
        c->SceneName = s.SceneName;
    };
    // The node is passed on as it comes, null included, so the result for a node without a
    // CheckpointClick is decided in GameIdOf and not here.
    Hooks::checkpointGameId = [](engine::GameObject* node) { return CheckpointClick::GameIdOf(node); };
    // The canvas is looked up at each call and not when the hook is installed, because Instance
    // may be set, cleared or changed in between.
    Hooks::showDailyProgress = [] {
        // With no achievement canvas the request is dropped, not queued: a canvas that appears
        // later does not show the progress on account of it.
        if (AchievementCanvasControl* c = AchievementCanvasControl::Instance.get()) c->ShowDailyProgressWithDownAnimation();
    };
    // Makes its own lookup, so hiding reaches whichever canvas is current now, even if another one
    // was current when the progress was shown.
    Hooks::hideDailyProgress = [] {
        if (AchievementCanvasControl* c = AchievementCanvasControl::Instance.get()) c->HiddenDailyProgressWithUpAnimation();
    };
}

// Installed now and after every reset of the statics (the hooks' own reset is registered before this).
[[maybe_unused]] const bool kHallHooks =
    (InstallHallHooks(), engine::Engine::AddResetHook([] { InstallHallHooks(); }), true);

}  // namespace

// Each class below names Component as its base and then lists its own members. A member pointer
// ties a name to its member at compile time, so removing a member stops the build here, while a
// script that still uses a dropped name fails only when it runs.
BINGO_LUA_BINDING(HallScreens) {
    using engine::Component;

    // BigMapModel, gameId, RootAssetName, SceneAssetName and SceneName are the fields that the
    // setUpCheckpoint hook writes, so a script that reads them after a set-up sees the values of
    // that set-up. HalloweenProgerss is a field and GetHalloweenProgress a method; the two
    // spellings differ, and a script has to use each as it stands. A finished download, a failed
    // one and an end without a download have separate methods, so a caller has to choose the one
    // that fits its case.
    lua::Class<CheckpointClick>("CheckpointClick")
        .Base<Component>()
        .Field("comingSoonImg", &CheckpointClick::comingSoonImg)
        .Field("iconBtn", &CheckpointClick::iconBtn)
        .Field("clickBtn", &CheckpointClick::clickBtn)
        .Field("progressModel", &CheckpointClick::progressModel)
        .Field("downLoadBtn", &CheckpointClick::downLoadBtn)
        .Field("RightTopProgressModel", &CheckpointClick::RightTopProgressModel)
        .Field("RightTopProgressText", &CheckpointClick::RightTopProgressText)
        .Field("RightBottomProgressModel", &CheckpointClick::RightBottomProgressModel)
        .Field("RightBottomProgressText", &CheckpointClick::RightBottomProgressText)
        .Field("finishProgressObj", &CheckpointClick::finishProgressObj)
        .Field("bottomPicHolidayObj", &CheckpointClick::bottomPicHolidayObj)
        .Field("bottomPicHolidayProgressText", &CheckpointClick::bottomPicHolidayProgressText)
        .Field("parentScrollRect", &CheckpointClick::parentScrollRect)
        .Field("BigMapModel", &CheckpointClick::BigMapModel)
        .Field("gameId", &CheckpointClick::gameId)
        .Field("RootAssetName", &CheckpointClick::RootAssetName)
        .Field("SceneAssetName", &CheckpointClick::SceneAssetName)
        .Field("SceneName", &CheckpointClick::SceneName)
        .Field("theLevelAllowToJoinGame", &CheckpointClick::theLevelAllowToJoinGame)
        .Field("halloweenProgressAllowJoinGame", &CheckpointClick::halloweenProgressAllowJoinGame)
        .Field("localDefPos", &CheckpointClick::localDefPos)
        .Field("HalloweenProgerss", &CheckpointClick::HalloweenProgerss)
        .Field("HiddenRightTopPictureProgress", &CheckpointClick::HiddenRightTopPictureProgress)
        .Method("BtnClick", &CheckpointClick::BtnClick)
        .Method("downLoadBtnClick", &CheckpointClick::downLoadBtnClick)
        .Method("AddIcon", &CheckpointClick::AddIcon)
        .Method("GetHalloweenProgress", &CheckpointClick::GetHalloweenProgress)
        .Method("ShowComingSoonState", &CheckpointClick::ShowComingSoonState)
        .Method("DownLoadEnd", &CheckpointClick::DownLoadEnd)
        .Method("DownLoadFail", &CheckpointClick::DownLoadFail)
        .Method("EndWithOutDownLoad", &CheckpointClick::EndWithOutDownLoad);

    // The lower part is spelled buttom in both buttom_ui and buttom_pos, and scripts depend on
    // that spelling. FinishGuid and FinishGuid1 are two separate methods, and UIHuaYuan has a
    // FinishGuid of its own; names are looked up per class, so the three do not collide.
    lua::Class<MainInAndOut>("MainInAndOut")
        .Base<Component>()
        .Field("top_ui", &MainInAndOut::top_ui)
        .Field("buttom_ui", &MainInAndOut::buttom_ui)
        .Field("topPosObj", &MainInAndOut::topPosObj)
        .Field("btn_play", &MainInAndOut::btn_play)
        .Field("btn_jiazu", &MainInAndOut::btn_jiazu)
        .Field("top_pos", &MainInAndOut::top_pos)
        .Field("buttom_pos", &MainInAndOut::buttom_pos)
        .Field("bWelcome", &MainInAndOut::bWelcome)
        .Method("MainShowIn", &MainInAndOut::MainShowIn)
        .Method("MainShowOut", &MainInAndOut::MainShowOut)
        .Method("BeginMainGUID", &MainInAndOut::BeginMainGUID)
        .Method("FinishGuid", &MainInAndOut::FinishGuid)
        .Method("FinishGuid1", &MainInAndOut::FinishGuid1)
        .Method("CheckMainGUID", &MainInAndOut::CheckMainGUID)
        .Method("finishTopInAni_await", &MainInAndOut::finishTopInAni_await)
        .Method("CreateWelcome", &MainInAndOut::CreateWelcome)
        .Method("ShowWelcome", &MainInAndOut::ShowWelcome)
        .Method("PlayMusic", &MainInAndOut::PlayMusic);

    // This gameId is a field of the button's own component, apart from the gameId of a
    // CheckpointClick; the setUpCheckpoint hook does not write it. PlayBtnAni and ResetPlayAni are
    // bound separately, and bPlayLoop is open to scripts as a plain field, so changing the flag
    // calls neither of them.
    lua::Class<BottonUI>("BottonUI")
        .Base<Component>()
        .Field("btn_play", &BottonUI::btn_play)
        .Field("gameId", &BottonUI::gameId)
        .Field("init_scale_btn", &BottonUI::init_scale_btn)
        .Field("aniTime", &BottonUI::aniTime)
        .Field("bPlayLoop", &BottonUI::bPlayLoop)
        .Method("PlayBtnAni", &BottonUI::PlayBtnAni)
        .Method("ResetPlayAni", &BottonUI::ResetPlayAni)
        .Method("onClickPlayBtn", &BottonUI::onClickPlayBtn)
        .Method("EnterMap", &BottonUI::EnterMap);

    // The money display has its text and its time bound here, while the item and ticket values sit
    // on RightTopUI, so a script that refreshes all of them needs both components.
    lua::Class<LeftTopUI>("LeftTopUI")
        .Base<Component>()
        .Field("moneyTex", &LeftTopUI::moneyTex)
        .Field("moneyTime", &LeftTopUI::moneyTime)
        .Method("onClickMoneyBuyBtn", &LeftTopUI::onClickMoneyBuyBtn)
        .Method("onClickPlayerInfoBtn", &LeftTopUI::onClickPlayerInfoBtn);

    // Two times are bound, itemTime and ticketTime, but a text for the item alone. The two buy
    // handlers are separate methods, one for each kind.
    lua::Class<RightTopUI>("RightTopUI")
        .Base<Component>()
        .Field("itemText", &RightTopUI::itemText)
        .Field("itemTime", &RightTopUI::itemTime)
        .Field("ticketTime", &RightTopUI::ticketTime)
        .Method("onClickTicketBuyBtn", &RightTopUI::onClickTicketBuyBtn)
        .Method("onClickItemBuyBtn", &RightTopUI::onClickItemBuyBtn);

    // ShowNumStr and ShowPicView are independent entry points; a script that wants both the number
    // and the picture view calls both.
    lua::Class<HallShowTopPic>("HallShowTopPic")
        .Base<Component>()
        .Field("NumText", &HallShowTopPic::NumText)
        .Field("BgBtn", &HallShowTopPic::BgBtn)
        .Method("ShowNumStr", &HallShowTopPic::ShowNumStr)
        .Method("ShowPicView", &HallShowTopPic::ShowPicView);

    // The doubled ending of RefreshDownLoadProgressProgress is part of the name that scripts call
    // and has to stay.
    lua::Class<SetMidRightProgress>("SetMidRightProgress")
        .Base<Component>()
        .Field("gamePoint1", &SetMidRightProgress::gamePoint1)
        .Field("gamePoint2", &SetMidRightProgress::gamePoint2)
        .Method("RefreshDownLoadProgressProgress", &SetMidRightProgress::RefreshDownLoadProgressProgress);

    // Instance reads the same static as the two daily-progress hooks above, so a script reaches
    // the same canvas by either way. The hooks test it for null first; a script that goes through
    // Instance has to make that test itself. ShowDailyProgressOverAwardWithDownAnimation has no
    // hook in InstallHallHooks and is reached through this class.
    lua::Class<AchievementCanvasControl>("AchievementCanvasControl")
        .Base<Component>()
        .StaticProperty("Instance", [] { return AchievementCanvasControl::Instance.get(); })
        .Field("AchievementObjModel", &AchievementCanvasControl::AchievementObjModel)
        .Field("defaultPos", &AchievementCanvasControl::defaultPos)
        .Method("ShowUserAchievement", &AchievementCanvasControl::ShowUserAchievement)
        .Method("HiddenDailyProgressWithUpAnimation", &AchievementCanvasControl::HiddenDailyProgressWithUpAnimation)
        .Method("ShowDailyProgressWithDownAnimation", &AchievementCanvasControl::ShowDailyProgressWithDownAnimation)
        .Method("ShowDailyProgressOverAwardWithDownAnimation",
                &AchievementCanvasControl::ShowDailyProgressOverAwardWithDownAnimation);

    // The fields model and ActivityModel are two different members, so setting one does not touch
    // the other. The success callback is named DownLoadEndWithSysId here but DownLoadEnd on
    // CheckpointClick, while DownLoadFail has the same name on both, so code that serves both
    // classes has to tell them apart on success.
    lua::Class<ActiveBtnPrefab>("ActiveBtnPrefab")
        .Base<Component>()
        .Field("canvasBlackBg", &ActiveBtnPrefab::canvasBlackBg)
        .Field("model", &ActiveBtnPrefab::model)
        .Field("ActivityModel", &ActiveBtnPrefab::ActivityModel)
        .Field("showObj", &ActiveBtnPrefab::showObj)
        .Field("IsCheckActiveFromServer", &ActiveBtnPrefab::IsCheckActiveFromServer)
        .Method("BtnClick", &ActiveBtnPrefab::BtnClick)
        .Method("GetGiftClick", &ActiveBtnPrefab::GetGiftClick)
        .Method("DownLoadEndWithSysId", &ActiveBtnPrefab::DownLoadEndWithSysId)
        .Method("DownLoadFail", &ActiveBtnPrefab::DownLoadFail);

    lua::Class<ShowActiveAwardTime>("ShowActiveAwardTime").Base<Component>().Field("timeText", &ShowActiveAwardTime::timeText);
    // No field is bound for this class, so ShowRankList is all that a script finds here beyond the
    // Component members.
    lua::Class<HallShowRank>("HallShowRank").Base<Component>().Method("ShowRankList", &HallShowRank::ShowRankList);
    lua::Class<HallGamePointClickColorControl>("HallGamePointClickColorControl")
        .Base<Component>()
        .Field("iconBtn", &HallGamePointClickColorControl::iconBtn);
    // The flag is a plain field: assigning it stores the value and runs no refresh by itself.
    lua::Class<HallAwardTimeRefreshControl>("HallAwardTimeRefreshControl")
        .Base<Component>()
        .Field("isShowTimeTextAndHiddenFirstObj", &HallAwardTimeRefreshControl::isShowTimeTextAndHiddenFirstObj);
    // Here id is the component's own field, so it has to be set on each button separately.
    lua::Class<TouchBgBtnClick>("TouchBgBtnClick")
        .Base<Component>()
        .Field("UIBottom", &TouchBgBtnClick::UIBottom)
        .Field("UIBottomGameList", &TouchBgBtnClick::UIBottomGameList)
        .Field("id", &TouchBgBtnClick::id)
        .Method("BtnClick", &TouchBgBtnClick::BtnClick);
    lua::Class<ShowKeFuView>("ShowKeFuView").Base<Component>().Field("btn", &ShowKeFuView::btn);
    // Three handlers and no fields: the screen position is chosen by the method called, not by an
    // argument or a stored value.
    lua::Class<HallComingClickControl>("HallComingClickControl")
        .Base<Component>()
        .Method("RankListBtnClick", &HallComingClickControl::RankListBtnClick)
        .Method("RightMidBtnClick", &HallComingClickControl::RightMidBtnClick)
        .Method("RightBottomBtnClick", &HallComingClickControl::RightBottomBtnClick);
    lua::Class<HallActiveModelForTimeDown>("HallActiveModelForTimeDown")
        .Base<Component>()
        .Field("model", &HallActiveModelForTimeDown::model);
    // Has a model field like HallActiveModelForTimeDown above and adds countDownTime; the two are
    // separate classes, and filling the model of one leaves the other unset.
    lua::Class<HallActiveTimeLimit>("HallActiveTimeLimit")
        .Base<Component>()
        .Field("countDownTime", &HallActiveTimeLimit::countDownTime)
        .Field("model", &HallActiveTimeLimit::model);

    // Out1, Out2 and Out3 are bound one by one beside UIShowOut, so a script can call any of them
    // alone. Nothing in the binding keeps their order; a script that calls them directly has to
    // see to that.
    lua::Class<UISaiMa>("UISaiMa")
        .Base<Component>()
        .Method("UIShowIn", &UISaiMa::UIShowIn)
        .Method("OnClickCloseBtn", &UISaiMa::OnClickCloseBtn)
        .Method("UIShowOut", &UISaiMa::UIShowOut)
        .Method("OnClickEffect", &UISaiMa::OnClickEffect)
        .Method("Out1", &UISaiMa::Out1)
        .Method("Out2", &UISaiMa::Out2)
        .Method("Out3", &UISaiMa::Out3);
    // Lua names are case-sensitive: this class ends in a small m, Saima, while the screen above is
    // written UISaiMa.
    lua::Class<BuildSaima>("BuildSaima")
        .Base<Component>()
        .Field("offset_time", &BuildSaima::offset_time)
        .Field("diff_time", &BuildSaima::diff_time)
        .Field("init_scale_btn", &BuildSaima::init_scale_btn)
        .Method("InAni", &BuildSaima::InAni)
        .Method("onClickBtn", &BuildSaima::onClickBtn);
    // ShowAward is also the name of a method on UIAward, but the two are bound to different
    // classes, so the object it is called on decides which one runs.
    lua::Class<UIHuaYuan>("UIHuaYuan")
        .Base<Component>()
        .Method("ShowIn", &UIHuaYuan::ShowIn)
        .Method("FinishGuid", &UIHuaYuan::FinishGuid)
        .Method("onClickBtn1", &UIHuaYuan::onClickBtn1)
        .Method("onClickBtnMen", &UIHuaYuan::onClickBtnMen)
        .Method("ShowAward", &UIHuaYuan::ShowAward);
    // The class needs one lambda because PlayeAni takes an enumeration, which scripts pass as a
    // plain number; aniName and index are bound directly.
    lua::Class<RoleAni>("RoleAni")
        .Base<Component>()
        .Field("aniName", &RoleAni::aniName)
        .Field("index", &RoleAni::index)
        .Method("PlayeAni", [](RoleAni& r, const std::string& name, int dire) {
            // The cast turns the number into the enumerator with that value, so a script's 1
            // becomes whichever AniDirection equals 1. It does not test the range, so scripts must
            // pass defined values, and renumbering AniDirection changes what existing scripts
            // mean.
            r.PlayeAni(name, static_cast<AniDirection>(dire));
        });
}

}  // namespace bingo
