// Script entry points of the hall popups: the welcome gift, the award popup, the item and ticket shops and
// the player info popup, with every field and step by its name.
#include "lua/LuaClass.h"

#include "engine/core/Component.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/Dropdown.h"
#include "hall/ShowSetting.h"
#include "hall/UIAward.h"
#include "hall/UIPlayerInfo.h"
#include "hall/UISettings.h"
#include "hall/UIShop.h"
#include "hall/UIWelcome.h"

namespace bingo {
namespace {

using engine::Component;

// The fields and steps both shops share.
template <class T>
lua::Class<T>& ShopMembers(lua::Class<T>& c) {
    // T must derive from UIShop, since every field is named through that base. The steps go
    // through lambdas that take a T, so a step declared again in the concrete shop is found before
    // the one in UIShop; whatever a step returns is dropped. FinishIn1 to FinishIn4 and Out1 to
    // Out3 are bound singly and nothing here enforces their order. The reference returned is the
    // caller's own registration, ready for more members.
    return c.template Base<Component>()
        .Field("btn_close", &UIShop::btn_close)
        .Field("img1", &UIShop::img1)
        .Field("img2", &UIShop::img2)
        .Field("img3", &UIShop::img3)
        .Field("info", &UIShop::info)
        .Field("allinfo", &UIShop::allinfo)
        .Field("btn1", &UIShop::btn1)
        .Field("btn2", &UIShop::btn2)
        .Field("btn3", &UIShop::btn3)
        .Field("bgImg", &UIShop::bgImg)
        .Field("init_img1_pos", &UIShop::init_img1_pos)
        .Field("init_img2_pos", &UIShop::init_img2_pos)
        .Field("init_img3_pos", &UIShop::init_img3_pos)
        .Field("init_info_scale", &UIShop::init_info_scale)
        .Method("UIShowIn", [](T& s) { s.UIShowIn(); })
        .Method("onClickClose", [](T& s) { s.onClickClose(); })
        .Method("UIShowOut", [](T& s) { s.UIShowOut(); })
        .Method("OnClickAudio", [](T& s) { s.OnClickAudio(); })
        .Method("FinishIn1", [](T& s) { s.FinishIn1(); })
        .Method("FinishIn2", [](T& s) { s.FinishIn2(); })
        .Method("FinishIn3", [](T& s) { s.FinishIn3(); })
        .Method("FinishIn4", [](T& s) { s.FinishIn4(); })
        .Method("Out1", [](T& s) { s.Out1(); })
        .Method("Out2", [](T& s) { s.Out2(); })
        .Method("Out3", [](T& s) { s.Out3(); });
}

}  // namespace

// Registers the popups one after another. The two shops share their members through ShopMembers,
// and the other classes list theirs in full, so a field added to UIShop has to be entered in that
// helper to reach the scripts of both shops.
BINGO_LUA_BINDING(HallPopups) {
    // WaitSecondsTemp is the one entry that is not a plain member pointer. The call creates the
    // routine with its two arguments, hands it to StartRoutine on the same screen and returns to
    // the script without waiting: WaitSecondsTemp(0.5, 2) starts a wait built from 0.5 seconds and
    // index 2. The lambda returns nothing, so the script gets no handle with which to stop the
    // wait. The other steps, from ShowIn to FinishAll, are bound one by one and can each be called
    // alone, so a script that skips one has to leave the screen in the state the next step needs.
    lua::Class<UIWelcome>("UIWelcome")
        .Base<Component>()
        .Field("bgImg", &UIWelcome::bgImg)
        .Field("btn_ok", &UIWelcome::btn_ok)
        .Field("allInfo", &UIWelcome::allInfo)
        .Field("renwu", &UIWelcome::renwu)
        .Field("tuzi", &UIWelcome::tuzi)
        .Field("tf_box", &UIWelcome::tf_box)
        .Field("tf_boxGai", &UIWelcome::tf_boxGai)
        .Field("diban", &UIWelcome::diban)
        .Field("top_info", &UIWelcome::top_info)
        .Field("itemList", &UIWelcome::itemList)
        .Field("itemTextList", &UIWelcome::itemTextList)
        .Field("ticketTarget", &UIWelcome::ticketTarget)
        .Field("fly_target", &UIWelcome::fly_target)
        .Field("item_effect", &UIWelcome::item_effect)
        .Field("allInfo_scale", &UIWelcome::allInfo_scale)
        .Field("ticketText", &UIWelcome::ticketText)
        .Field("itemText", &UIWelcome::itemText)
        .Field("TalkModel", &UIWelcome::TalkModel)
        .Field("count", &UIWelcome::count)
        .Method("ShowIn", &UIWelcome::ShowIn)
        .Method("onClickOk", &UIWelcome::onClickOk)
        .Method("CallItemFly", &UIWelcome::CallItemFly)
        // Starts the wait on the screen itself (a script cannot hold a compiled routine).
        .Method("WaitSecondsTemp", [](UIWelcome& w, float seconds, int index) { w.StartRoutine(w.WaitSecondsTemp(seconds, index)); })
        .Method("FlyItem", &UIWelcome::FlyItem)
        .Method("paopaoOut", &UIWelcome::paopaoOut)
        .Method("CallMainShowIn", &UIWelcome::CallMainShowIn)
        .Method("FinishAll", &UIWelcome::FinishAll)
        .Method("finishShowIn", &UIWelcome::finishShowIn)
        .Method("beginBoxAni", &UIWelcome::beginBoxAni)
        .Method("beginBoxOpenAni", &UIWelcome::beginBoxOpenAni)
        .Method("beginDiBanAni", &UIWelcome::beginDiBanAni)
        .Method("beginItemAni", &UIWelcome::beginItemAni)
        .Method("BeginItem", &UIWelcome::BeginItem)
        .Method("ShowTalk", &UIWelcome::ShowTalk)
        .Method("ShowButton", &UIWelcome::ShowButton);

    // The fields come in pairs, one for menpiao and one for jinqian: the object, its top
    // counterpart, its text, its starting position and its arrival effect. A script that changes
    // one side usually has to change the other. The effect of the first pair is spelled
    // menpian_daoda_effect, with an n, unlike the rest of its group, so a name built from the
    // prefix menpiao misses it.
    lua::Class<UIAward>("UIAward")
        .Base<Component>()
        .Field("tf_menpiao", &UIAward::tf_menpiao)
        .Field("tf_jinqian", &UIAward::tf_jinqian)
        .Field("tf_guang", &UIAward::tf_guang)
        .Field("tf_top_menpiao", &UIAward::tf_top_menpiao)
        .Field("tf_top_jinqian", &UIAward::tf_top_jinqian)
        .Field("tf_biaoti", &UIAward::tf_biaoti)
        .Field("text_menpiao", &UIAward::text_menpiao)
        .Field("text_jinqian", &UIAward::text_jinqian)
        .Field("topGroup", &UIAward::topGroup)
        .Field("btnCollect", &UIAward::btnCollect)
        .Field("bgImg", &UIAward::bgImg)
        .Field("particleObj_open", &UIAward::particleObj_open)
        .Field("init_menpiao_pos", &UIAward::init_menpiao_pos)
        .Field("init_jinqian_pos", &UIAward::init_jinqian_pos)
        .Field("menpian_daoda_effect", &UIAward::menpian_daoda_effect)
        .Field("jinqian_daoda_effect", &UIAward::jinqian_daoda_effect)
        .Field("upperObj", &UIAward::upperObj)
        .Method("ShowIn", &UIAward::ShowIn)
        .Method("ShowTop", &UIAward::ShowTop)
        .Method("ShowAward", &UIAward::ShowAward)
        .Method("FlyAni", &UIAward::FlyAni)
        .Method("CloseUI", &UIAward::CloseUI);

    // Both shops need a named registration, because ShopMembers takes a non-const reference and a
    // temporary cannot bind to it.
    lua::Class<UIItemShop> item("UIItemShop");
    // The members shared by both shops come first, then the closing callback of this shop, which
    // is called FinishCallBack3 here and FinishOutCallBack3 on the ticket shop.
    ShopMembers(item).Method("FinishCallBack3", &UIItemShop::FinishCallBack3);
    lua::Class<UITicketShop> ticket("UITicketShop");
    // The fourth button is bound for the ticket shop alone; the shared set stops at btn3, so
    // script code that serves both shops must not expect btn4.
    ShopMembers(ticket).Field("btn4", &UITicketShop::btn4).Method("FinishOutCallBack3", &UITicketShop::FinishOutCallBack3);

    // The close button and its handler are closeBtn and onClickCloseBtn here, but btn_close and
    // onClickClose in the shops, so one script routine cannot close both kinds of popup by the
    // same name.
    lua::Class<UIPlayerInfo>("UIPlayerInfo")
        .Base<Component>()
        .Field("closeBtn", &UIPlayerInfo::closeBtn)
        .Field("info", &UIPlayerInfo::info)
        .Field("bgImg", &UIPlayerInfo::bgImg)
        .Field("initScale", &UIPlayerInfo::initScale)
        .Method("ShowIn", &UIPlayerInfo::ShowIn)
        .Method("onClickCloseBtn", &UIPlayerInfo::onClickCloseBtn)
        .Method("FinishUIOut", &UIPlayerInfo::FinishUIOut);

    // A class apart from UISettings below, with two methods and no fields of its own; the switches
    // and texts of the settings are bound on UISettings.
    lua::Class<ShowSetting>("ShowSetting")
        .Base<Component>()
        .Method("BtnClick", &ShowSetting::BtnClick)
        .Method("ShowSettingView", &ShowSetting::ShowSettingView);
    // Music, sound and voice each have two button fields and two handlers, and a handler's name is
    // the field's name with On in front: MusicButton_Off goes with OnMusicButton_Off. The endings
    // are written _Off and _ON, and Lua tells the cases apart, so _On finds nothing.
    // OnMouseButtonRatcUs and FaceBookExitClick also have to be called exactly as spelled. Flags
    // such as isLg and IsShowFBLoginText are plain fields: writing one does not call
    // RefreshUIWithState, which is bound separately.
    lua::Class<UISettings>("UISettings")
        .Base<Component>()
        .Field("on_offMusic", &UISettings::on_offMusic)
        .Field("MusicButton_Off", &UISettings::MusicButton_Off)
        .Field("MusicButton_ON", &UISettings::MusicButton_ON)
        .Field("SoundButton_Off", &UISettings::SoundButton_Off)
        .Field("SoundButton_ON", &UISettings::SoundButton_ON)
        .Field("VoiceButton_Off", &UISettings::VoiceButton_Off)
        .Field("VoiceButton_ON", &UISettings::VoiceButton_ON)
        .Field("ChangeLanguageBtn", &UISettings::ChangeLanguageBtn)
        .Field("LanguageDropDown", &UISettings::LanguageDropDown)
        .Field("showBut", &UISettings::showBut)
        .Field("text_Lg", &UISettings::text_Lg)
        .Field("isLg", &UISettings::isLg)
        .Field("text_Version", &UISettings::text_Version)
        .Field("text_ID", &UISettings::text_ID)
        .Field("getBG", &UISettings::getBG)
        .Field("ForIosObj", &UISettings::ForIosObj)
        .Field("ForIos_FB_Btn", &UISettings::ForIos_FB_Btn)
        .Field("ForIos_Apple_Btn", &UISettings::ForIos_Apple_Btn)
        .Field("ForIos_LogOut_Btn", &UISettings::ForIos_LogOut_Btn)
        .Field("version", &UISettings::version)
        .Field("IsShowFBLoginText", &UISettings::IsShowFBLoginText)
        .Method("OnMusicButton_Off", &UISettings::OnMusicButton_Off)
        .Method("OnMusicButton_ON", &UISettings::OnMusicButton_ON)
        .Method("OnSoundButton_Off", &UISettings::OnSoundButton_Off)
        .Method("OnSoundButton_ON", &UISettings::OnSoundButton_ON)
        .Method("OnVoiceButton_Off", &UISettings::OnVoiceButton_Off)
        .Method("OnVoiceButton_ON", &UISettings::OnVoiceButton_ON)
        .Method("OnLanguageButton", &UISettings::OnLanguageButton)
        .Method("OnLoginButton", &UISettings::OnLoginButton)
        .Method("OnLobbyButton", &UISettings::OnLobbyButton)
        .Method("OnButton_X", &UISettings::OnButton_X)
        .Method("OnMouseButtonSupport", &UISettings::OnMouseButtonSupport)
        .Method("OnMouseButtonRatcUs", &UISettings::OnMouseButtonRatcUs)
        .Method("ForIos_FB_BtnClick", &UISettings::ForIos_FB_BtnClick)
        .Method("ForIos_LogOut_BtnClick", &UISettings::ForIos_LogOut_BtnClick)
        .Method("FaceBookExitClick", &UISettings::FaceBookExitClick)
        .Method("RefreshUIWithState", &UISettings::RefreshUIWithState)
        .Method("GotoEmail", &UISettings::GotoEmail);
}

}  // namespace bingo
