// Accounts::Install: template types, the application object's hook and the static resets.
#include "accounts/Accounts.h"

#include "accounts/AppleLoginBtnControl.h"
#include "accounts/DynamicLinkManager.h"
#include "accounts/AvatarUpload.h"
#include "accounts/ChatManager.h"
#include "accounts/FBMgr.h"
#include "accounts/FriendGifts.h"
#include "accounts/FacebookSignIn.h"
#include "accounts/IronManager.h"
#include "accounts/MaxAdsManager.h"
#include "accounts/UIadvertising2.h"
#include "accounts/Login.h"
#include "accounts/LoginBgCanvasControl.h"
#include "engine/assets/ComponentTypes.h"
#include "engine/core/Engine.h"
#include "engine/image/Sprite.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "ui/EmojiText.h"
#include "net/LobbyServices.h"
#include "startup/LoginHooks.h"

#include <nlohmann/json.hpp>

namespace bingo {
namespace {

// Registers the component types of the login, chat, friends, avatar and ad screens with the
// engine, and plugs this module's functions into hooks that other modules call. Each definition
// ties a string to a member pointer, a setter or an operation, so that a view template can fill
// and drive a component by name. DefineTypes handles the login and ad components and then calls
// the chat and friend functions. Install runs all of this once per process, together with adding a
// reset hook, but sets the two function hooks on every call.
void DefineChatTypes() {
    // Since the lambda takes auto&, t has a dependent type and the word template must stand before
    // Reference and Member; without it the < would be parsed as less-than. The string is the name
    // used from outside and the pointer is the destination, so a C++ member can be renamed alone,
    // while its string has to keep matching the view template.
    engine::ComponentTypes::Define<ChatManager>("ChatManager", [](auto& t) {
        t.template Reference<engine::ScrollRect>("scrollView", &ChatManager::scrollView);
        t.template Reference<EmojiText>("messageText_Global", &ChatManager::messageText_Global);
        t.template Reference<engine::Button>("sendMsgBtn", &ChatManager::sendMsgBtn);
        t.template Reference<engine::Button>("globalBtn", &ChatManager::globalBtn);
        t.template Reference<engine::Button>("clubBtn", &ChatManager::clubBtn);
        t.template Reference<engine::Button>("hideShowBtn", &ChatManager::hideShowBtn);
        t.template Reference<engine::InputField>("inputField", &ChatManager::inputField);
        // Reference is used for scene objects and components, Member for plain values such as this
        // float.
        t.template Member<float>("heightMargin", &ChatManager::heightMargin);
    });
    engine::ComponentTypes::Define<ChatItemInfo>("ChatItemInfo", [](auto& t) {
        t.template Member<std::string>("dataStr", &ChatItemInfo::dataStr);
        t.template Member<std::string>("playerIdStr", &ChatItemInfo::playerIdStr);
        t.template Member<std::string>("nameStr", &ChatItemInfo::nameStr);
        t.template Member<std::string>("timeStr", &ChatItemInfo::timeStr);
        t.template Member<std::string>("contentStr", &ChatItemInfo::contentStr);
    });
}

// Sprites are held by shared_ptr, unlike the objects and components registered with Reference, so
// they go through Field with an explicit setter. T is deduced both from t and from the member
// pointer, and the two must agree: passing a Friend_SendGift field while defining
// Friend_CollectGift does not compile.
template <class T>
void SpriteField(engine::ComponentTypes::Fields<T>& t, const char* name, std::shared_ptr<engine::Sprite> T::*field) {
    // The member pointer is captured by value because the setter can be called after SpriteField
    // has returned and its parameters are gone. Moving s hands over its share of the sprite
    // without another reference count change.
    t.template Field<std::shared_ptr<engine::Sprite>>(name, [field](T& c, std::shared_ptr<engine::Sprite> s) { c.*field = std::move(s); });
}

void DefineFriendTypes() {
    engine::ComponentTypes::Define<Friend_CollectGift>("Friend_CollectGift", [](auto& t) {
        t.template Reference<engine::GameObject>("ItemPrefabObj", &Friend_CollectGift::ItemPrefabObj);
        t.template Reference<engine::GameObject>("ContentObj", &Friend_CollectGift::ContentObj);
        SpriteField(t, "ticketSp", &Friend_CollectGift::ticketSp);
        SpriteField(t, "powerSp", &Friend_CollectGift::powerSp);
        t.template Reference<engine::GameObject>("CollectTipsModel", &Friend_CollectGift::CollectTipsModel);
        t.template Reference<engine::Button>("CollectTipsModel_CloseBtn", &Friend_CollectGift::CollectTipsModel_CloseBtn);
        t.template Reference<engine::Button>("collectAllBtn", &Friend_CollectGift::collectAllBtn);
        t.template Reference<engine::GameObject>("CollectTipsModel_TicketModel", &Friend_CollectGift::CollectTipsModel_TicketModel);
        t.template Reference<engine::GameObject>("CollectTipsModel_PowerModel", &Friend_CollectGift::CollectTipsModel_PowerModel);
    });
    // Friend_SendGift and Friend_CollectGift both have an ItemPrefabObj. The names do not clash,
    // as each Define has its own field list.
    engine::ComponentTypes::Define<Friend_SendGift>("Friend_SendGift", [](auto& t) {
        t.template Reference<engine::Button>("ticketBtn", &Friend_SendGift::ticketBtn);
        t.template Reference<engine::Button>("powerBtn", &Friend_SendGift::powerBtn);
        t.template Member<std::int32_t>("index", &Friend_SendGift::index);
        t.template Reference<engine::GameObject>("FriendView", &Friend_SendGift::FriendView);
        t.template Reference<engine::GameObject>("ItemPrefabObj", &Friend_SendGift::ItemPrefabObj);
        t.template Reference<engine::GameObject>("ScrollContentObj", &Friend_SendGift::ScrollContentObj);
        t.template Reference<engine::Button>("SendBtn", &Friend_SendGift::SendBtn);
        t.template Reference<engine::Button>("SelectAllBtn", &Friend_SendGift::SelectAllBtn);
        SpriteField(t, "SelectSp", &Friend_SendGift::SelectSp);
        SpriteField(t, "UnSelectSp", &Friend_SendGift::UnSelectSp);
        t.template Reference<engine::GameObject>("SendSuccessModel", &Friend_SendGift::SendSuccessModel);
        t.template Reference<engine::Button>("SendSuccessModel_CloseBtn", &Friend_SendGift::SendSuccessModel_CloseBtn);
    });
    // Besides its fields this type exposes operations, which are methods called by name. Each
    // lambda drops the JSON argument because the method behind it takes none; an operation with
    // parameters would have to read them from there.
    engine::ComponentTypes::Define<UIFriends>("UIFriends", [](auto& t) {
        t.template Reference<engine::GameObject>("button_a", &UIFriends::button_a);
        t.template Reference<engine::GameObject>("button_b", &UIFriends::button_b);
        t.template Reference<engine::GameObject>("button_c", &UIFriends::button_c);
        t.template Reference<engine::GameObject>("friends", &UIFriends::friends);
        t.template Reference<engine::GameObject>("send", &UIFriends::send);
        t.template Reference<engine::GameObject>("collect", &UIFriends::collect);
        // The popup's buttons are bound to these in the view template.
        t.Operation("OnButton_A", [](UIFriends& c, const nlohmann::json&) { c.OnButton_A(); });
        t.Operation("OnButton_B", [](UIFriends& c, const nlohmann::json&) { c.OnButton_B(); });
        t.Operation("OnButton_C", [](UIFriends& c, const nlohmann::json&) { c.OnButton_C(); });
        t.Operation("OnButtonFacebook", [](UIFriends& c, const nlohmann::json&) { c.OnButtonFacebook(); });
        t.Operation("OnButton_X", [](UIFriends& c, const nlohmann::json&) { c.OnButton_X(); });
    });
    engine::ComponentTypes::Define<FBLogInTips_ForFriend>("FBLogInTips_ForFriend", [](auto& t) {
        t.template Reference<engine::GameObject>("ShowModel_AfterFBLogin", &FBLogInTips_ForFriend::ShowModel_AfterFBLogin);
        t.template Reference<engine::Button>("loginBtn", &FBLogInTips_ForFriend::loginBtn);
    });
    engine::ComponentTypes::Define<Friend_Invite>("Friend_Invite", [](auto& t) {
        t.template Reference<engine::Button>("InviteBtn", &Friend_Invite::InviteBtn);
    });
    // playerId is the file name the picture is saved and uploaded under, so it has to be set
    // before one of the saving operations runs. PreviewImage is not among the operations, since it
    // needs a scene object as its argument.
    engine::ComponentTypes::Define<IVPickerExample>("IVPickerExample", [](auto& t) {
        t.template Member<std::string>("playerId", &IVPickerExample::playerId);
        t.Operation("SelectImage", [](IVPickerExample& c, const nlohmann::json&) { c.SelectImage(); });
        t.Operation("SelectAffirm", [](IVPickerExample& c, const nlohmann::json&) { c.SelectAffirm(); });
        t.Operation("TestPost", [](IVPickerExample& c, const nlohmann::json&) { c.TestPost(); });
    });
}

// The one entry point for all definitions. A new component type belongs here or in one of the two
// functions called at the end; otherwise it is not registered by Install.
void DefineTypes() {
    engine::ComponentTypes::Define<Login>("Login", [](auto& t) {
        t.template Reference<engine::Dropdown>("dropDown", &Login::dropDown);
        t.template Reference<engine::Text>("ipInputText", &Login::ipInputText);
        t.template Reference<engine::Button>("netBtn", &Login::netBtn);
        t.template Reference<engine::Text>("displayText", &Login::displayText);
        t.template Reference<engine::Button>("facebookBtn", &Login::facebookBtn);
        t.template Reference<engine::Button>("touristBtn", &Login::touristBtn);
        t.template Reference<engine::GameObject>("ForIosObj", &Login::ForIosObj);
        t.template Reference<engine::Button>("AppleBtn", &Login::AppleBtn);
        t.template Reference<engine::GameObject>("otherLoginViewObj", &Login::otherLoginViewObj);
        t.template Reference<engine::Button>("HaveAnAccountBtn", &Login::HaveAnAccountBtn);
        t.template Member<bool>("hasNetToServer", &Login::hasNetToServer);
    });
    engine::ComponentTypes::Define<LoginBgCanvasControl>("LoginBgCanvasControl", [](auto& t) {
        t.template Member<float>("timer", &LoginBgCanvasControl::timer);
    });
    // A null callback registers the type with no named fields. AppleLoginBtnControl needs none,
    // because its Awake finds the button on its own object.
    engine::ComponentTypes::Define<AppleLoginBtnControl>("AppleLoginBtnControl", nullptr);
    engine::ComponentTypes::Define<MaxAdsManager>("MaxAdsManager", nullptr);
    engine::ComponentTypes::Define<DynamicLinkManager>("DynamicLinkManager", [](auto& t) {
        t.template Reference<engine::Text>("TestText", &DynamicLinkManager::TestText);
    });
    engine::ComponentTypes::Define<IronManager>("IronManager", [](auto& t) {
        t.template Member<float>("countDownTime", &IronManager::countDownTime);
        t.template Member<float>("CheckAdStateTime", &IronManager::CheckAdStateTime);
    });
    engine::ComponentTypes::Define<UIadvertising2>("UIadvertising2", [](auto& t) {
        t.template Reference<engine::GameObject>("GrayBg", &UIadvertising2::GrayBg);
        t.template Reference<engine::Button>("CollectBtn", &UIadvertising2::CollectBtn);
    });
    DefineChatTypes();
    DefineFriendTypes();
}

}  // namespace

void Accounts::Install() {
    // A function-local static is initialised by the first call only, so later calls skip the
    // lambda. That is what makes Install idempotent: a second pass would define the types again
    // and add a second reset hook. The value true has no meaning of its own.
    static const bool kOnce = [] {
        DefineTypes();
        // Runs at each engine reset. The type definitions are not repeated here, so they have to
        // outlast a reset. IVPickerExample's instance is missing from the list because its header
        // registers its own reset with ENGINE_RESET_HOOK.
        engine::Engine::AddResetHook([] {
            LoginBgCanvasControl::ResetStatics();
            FBMgr::ResetStatics();
            MyFB::ResetStatics();
            // Both hooks are set again, so they are in place after a reset even if it has cleared
            // or replaced them. The same two assignments stand at the end of Install, and a hook
            // added to one place is needed in the other too.
            LoginHooks::TouristFaceBookLoginClick = [] { FacebookSignIn::TouristFaceBookLoginClick(); };
            LobbyServices::DownloadFBHeadAndUpload = &FacebookAvatar::DownloadFBHeadAndUpload;
        });
        return true;
    }();
    (void)kOnce;
    // Adding the reset hook does not run the assignments inside it, so the first call has to make
    // them here. Being outside the static block, they also restore the hooks whenever Install is
    // called again.
    LoginHooks::TouristFaceBookLoginClick = [] { FacebookSignIn::TouristFaceBookLoginClick(); };
    // A plain function address is enough, as DownloadFBHeadAndUpload is static and needs no
    // object.
    LobbyServices::DownloadFBHeadAndUpload = &FacebookAvatar::DownloadFBHeadAndUpload;
}

}  // namespace bingo
