// Script bindings of the avatar loader, the avatar upload (the picker and GameManager's avatar
// operations), the friends popup's components and the chat panel.
#include "accounts/AvatarUpload.h"
#include "accounts/ChatManager.h"
#include "accounts/FriendGifts.h"
#include "accounts/LoadHeadIcon.h"
#include "engine/core/GameObject.h"
#include "engine/image/Sprite.h"
#include "engine/image/Texture2D.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Material.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "lua/LuaClass.h"
#include "net/RabbitMQClient.h"
#include "ui/EmojiText.h"
#include "startup/GameManager.h"

#include <cstdint>
#include <memory>
#include <string>

namespace bingo {

using engine::GameObject;
using engine::Texture2D;
using TexturePtr = std::shared_ptr<Texture2D>;

// Binds the avatar classes so that scripts can load, pick, scale and upload player images. Most
// entries pass a member straight to lua::Class; a lambda stands in where the script's call has to
// differ from the C++ one, for example to reach a static through an instance, to turn a held
// handle into a raw pointer, or to stop an empty texture before it is dereferenced. The picker,
// the loader and GameManager all exchange textures as shared pointers, so a texture obtained from
// one can be passed to another without a conversion here.
BINGO_LUA_BINDING(AccountsAvatars) {
    lua::Class<engine::Material>("Material")
        .Base<engine::Asset>()
        .Property("mainTexture", [](const engine::Material& m) { return m.mainTexture(); });

    // The two constructors differ in argument count, seven against five. The shorter one leaves
    // out the second GameObject and the closing bool, so its second argument is already a string.
    // Every field bound here is a direct member pointer, so a script can still set RankItemObj or
    // IsCompareIconObjName_AfterDownload after using the short form.
    lua::Class<LoadIconModel>("LoadIconModel")
        .Constructors<void(GameObject*, GameObject*, std::string, std::string, std::string, IconLoadedCallback, bool),
                      void(GameObject*, std::string, std::string, std::string, IconLoadedCallback)>()
        .Field("IconObj", &LoadIconModel::IconObj)
        .Field("RankItemObj", &LoadIconModel::RankItemObj)
        .Field("playerId", &LoadIconModel::playerId)
        .Field("headIndex", &LoadIconModel::headIndex)
        .Field("sendKey", &LoadIconModel::sendKey)
        .Field("downloadOverAction", &LoadIconModel::downloadOverAction)
        .Field("downloadTimes", &LoadIconModel::downloadTimes)
        .Field("fileName", &LoadIconModel::fileName)
        .Field("IsCompareIconObjName_AfterDownload", &LoadIconModel::IsCompareIconObjName_AfterDownload);

    // SmallTexture_length is bound with a getter alone, so a script changes it through
    // Set_SmallTexture_length rather than by assignment. LoadIconQueneCount is computed from the
    // queue's size on each read, so it needs no separate counter to be kept in step; a queue of
    // three entries reads as 3. GetTextName, GetTextActivity and ImageCachePath are called on the
    // class in C++ but bound as methods, so scripts call them on a loader object whose state the
    // lambda ignores.
    lua::Class<LoadHeadIcon>("LoadHeadIcon")
        .Base<engine::Component>()
        .StaticProperty("instance", [] { return LoadHeadIcon::instance.get(); })
        .StaticProperty("SmallTexture_length", [] { return LoadHeadIcon::SmallTexture_length; })
        .Field("isSavaImage", &LoadHeadIcon::isSavaImage)
        .Field("placeholder", &LoadHeadIcon::placeholder)
        .Field("IsStartQuene", &LoadHeadIcon::IsStartQuene)
        .Field("sp_MoRen", &LoadHeadIcon::sp_MoRen)
        .Property("LoadIconQueneCount", [](const LoadHeadIcon& l) { return static_cast<std::int32_t>(l.LoadIconQuene.size()); })
        .Field("LoadIconQuene", &LoadHeadIcon::LoadIconQuene)
        .Field("FileNameDic", &LoadHeadIcon::FileNameDic)
        .Field("IconSpriteDic", &LoadHeadIcon::IconSpriteDic)
        .Method("LoadIconWithQuene",
                [](LoadHeadIcon& l, GameObject* icon, GameObject* cell, const std::string& playerId,
                   const std::string& headIndex, const std::string& sendKey, IconLoadedCallback done, bool compare) {
                    // The callback arrives by value and is moved on, since the lambda has no
                    // further use for it. The compare flag comes last, after the callback, and the
                    // lambda supplies no default for it.
                    l.LoadIconWithQuene(icon, cell, playerId, headIndex, sendKey, std::move(done), compare);
                })
        .Method("LoadIconFun",
                [](LoadHeadIcon& l, GameObject* icon, const std::string& playerId, const std::string& headIndex,
                   const std::string& sendKey, bool isLocal, IconLoadedCallback done) {
                    // Here the bool comes before the callback, the reverse of LoadIconWithQuene,
                    // and it is a different flag: isLocal, not compare. Keep this order when
                    // editing, because script calls pass these arguments by position.
                    l.LoadIconFun(icon, playerId, headIndex, sendKey, isLocal, std::move(done));
                })
        .Method("SetMaterialWithLocalImage", &LoadHeadIcon::SetMaterialWithLocalImage)
        .Method("AddModelToQuene", &LoadHeadIcon::AddModelToQuene)
        .Method("StartQuene", &LoadHeadIcon::StartQuene)
        .Method("CloseIEnumerator", &LoadHeadIcon::CloseIEnumerator)
        .Method("DownOver", &LoadHeadIcon::DownOver)
        .Method("PostOver", &LoadHeadIcon::PostOver)
        .Method("SaveTextureToFile", &LoadHeadIcon::SaveTextureToFile)
        .Method("GetTextName", [](LoadHeadIcon&, const std::string& f, const std::string& v) { return LoadHeadIcon::GetTextName(f, v); })
        .Method("GetTextActivity", [](LoadHeadIcon&, const std::string& f, const std::string& a, const std::string& b) {
            // The loader argument is unnamed because the result depends on the three strings alone
            // as far as this call goes; they are forwarded in the order the script gave them.
            return LoadHeadIcon::GetTextActivity(f, a, b);
        })
        .Method("Init", &LoadHeadIcon::Init)
        .Method("ImageCachePath", [](LoadHeadIcon&) { return LoadHeadIcon::ImageCachePath(); })
        .StaticFunction("Set_SmallTexture_length", &LoadHeadIcon::Set_SmallTexture_length)
        .StaticFunction("HandleLargeTextureToSmallTexture", &LoadHeadIcon::HandleLargeTextureToSmallTexture)
        .StaticFunction("ScaleMinTexture", [](const TexturePtr& t, int w, int h) {
            // ScaleMinTexture takes the texture itself rather than the pointer, so an empty
            // pointer must be caught before the dereference. An empty t with w = 64 and h = 64
            // gives back an empty TexturePtr and never enters the scaler; otherwise both sizes
            // pass through unchanged.
            return t ? LoadHeadIcon::ScaleMinTexture(*t, w, h) : TexturePtr{};
        })
        .StaticFunction("Bilinear", [](const TexturePtr& t, int w, int h) {
            // The same guard as for ScaleMinTexture: without the test, an empty pointer would be
            // dereferenced to form the argument.
            return t ? LoadHeadIcon::Bilinear(*t, w, h) : TexturePtr{};
        });

    // PostOver and PostOverfail are called on the class, not on the picker object, so the lambdas
    // exist only to let scripts keep the method form of the call. The instance property has no
    // setter: scripts can read the current picker but not replace it. Assigning texture or
    // playerId writes the member directly and runs none of the picker's methods, so a preview or
    // an upload has to be requested by its own call.
    lua::Class<IVPickerExample>("IVPickerExample")
        .Base<engine::Component>()
        .StaticProperty("instance", [] { return IVPickerExample::instance.get(); })
        .Field("texture", &IVPickerExample::texture)
        .Field("playerId", &IVPickerExample::playerId)
        .Field("log", &IVPickerExample::log)
        .Method("SelectImage", &IVPickerExample::SelectImage)
        .Method("PreviewImage", &IVPickerExample::PreviewImage)
        .Method("SelectAffirm", &IVPickerExample::SelectAffirm)
        .Method("SaveTextureToFile", &IVPickerExample::SaveTextureToFile)
        .Method("TestPost", &IVPickerExample::TestPost)
        .Method("PostOver", [](IVPickerExample&) { IVPickerExample::PostOver(); })
        .Method("PostOverfail", [](IVPickerExample&) { IVPickerExample::PostOverfail(); })
        .Method("duplicateTexture", &IVPickerExample::duplicateTexture);

    // The empty constructor and the plain fields let a script build a result by hand, fill in
    // error, rawResult or texture, and pass it to GameManager's ProfilePhotoCallback bound below.
    lua::Class<sdk::FacebookGraphResult>("FacebookGraphResult")
        .Constructor<>()
        .Field("error", &sdk::FacebookGraphResult::error)
        .Field("rawResult", &sdk::FacebookGraphResult::rawResult)
        .Field("texture", &sdk::FacebookGraphResult::texture);

    // The application object's avatar operations, under its own name.
    lua::Class<GameManager>("GameManager")
        .Method("ProfilePhotoCallback", [](GameManager&, const sdk::FacebookGraphResult& result) {
            // GameManager serves only as the name scripts call through; the work is done by a
            // static of FacebookAvatar, so the object is left unnamed. AppObjectScripts registers
            // further members under this same class name, so look through both blocks before
            // adding or renaming one.
            FacebookAvatar::ProfilePhotoCallback(result);
        })
        .Method("SetUserFBIcon", [](GameManager&, const std::string& fbId, GameObject* obj) { FacebookAvatar::SetUserFBIcon(fbId, obj); })
        .Method("SaveTextureToFile", [](GameManager&, const TexturePtr& t) { FacebookAvatar::SaveTextureToFile(t); })
        .Method("ImageSaveLocal", [](GameManager&, const TexturePtr& t, const std::string& name) {
            // The result of ImageSaveLocal is handed back to the script, whereas the
            // SaveTextureToFile binding above returns nothing.
            return FacebookAvatar::ImageSaveLocal(t, name);
        })
        .Method("GetLocalImagePath", [](GameManager&, const std::string& name) { return FacebookAvatar::GetLocalImagePath(name); })
        .Method("duplicateTexture", [](GameManager&, const TexturePtr& t) { return AvatarUpload::duplicateTexture(t); })
        .Method("DownloadFBHeadAndUpload", [](GameManager& gm, const std::string& fbId) {
            // This is the one avatar lambda here that uses its GameManager: the call produces a
            // routine, and gm runs it through StartRoutine. The lambda returns nothing, so a
            // script gets neither a handle to the routine nor its outcome from this call.
            gm.StartRoutine(FacebookAvatar::DownloadFBHeadAndUpload(fbId));
        });
}

// Binds the gift records and the components of the friends popup. The records can be built by
// scripts, while the components have no constructor bound here and are reached as existing
// objects. Nearly everything is a direct member pointer, so changing a parameter list or a field
// type in C++ also changes what scripts must pass or will read.
BINGO_LUA_BINDING(AccountsFriends) {
    // A script creates an empty record without arguments and then fills the fields one at a time;
    // nothing here checks that they were all set.
    lua::Class<ShowGiftModel>("ShowGiftModel")
        .Constructor<>()
        .Field("id", &ShowGiftModel::id)
        .Field("fbId", &ShowGiftModel::fbId)
        .Field("itemType", &ShowGiftModel::itemType)
        .Field("itemNum", &ShowGiftModel::itemNum);
    // fbId and isSelect can be assigned, but itemObj has a getter only. It hands out the raw
    // pointer of the held handle, so a script can use the row's object but cannot point the record
    // at another one.
    lua::Class<SendGiftModel>("SendGiftModel")
        .Constructor<>()
        .Field("fbId", &SendGiftModel::fbId)
        .Field("isSelect", &SendGiftModel::isSelect)
        .Property("itemObj", [](const SendGiftModel& m) { return m.itemObj.get(); });

    // ShowGiftDic itself is not bound; scripts see only its size, narrowed to a 32-bit integer. It
    // is read afresh each time, so a dictionary that goes from three entries to two reads as 3 and
    // then as 2 with no refresh call.
    lua::Class<Friend_CollectGift>("Friend_CollectGift")
        .Base<engine::Component>()
        .Property("ShowGiftCount", [](const Friend_CollectGift& c) { return static_cast<std::int32_t>(c.ShowGiftDic.size()); })
        .Field("ItemPrefabObj", &Friend_CollectGift::ItemPrefabObj)
        .Field("ContentObj", &Friend_CollectGift::ContentObj)
        .Field("ticketSp", &Friend_CollectGift::ticketSp)
        .Field("powerSp", &Friend_CollectGift::powerSp)
        .Field("CollectTipsModel", &Friend_CollectGift::CollectTipsModel)
        .Field("CollectTipsModel_CloseBtn", &Friend_CollectGift::CollectTipsModel_CloseBtn)
        .Field("collectAllBtn", &Friend_CollectGift::collectAllBtn)
        .Field("CollectTipsModel_TicketModel", &Friend_CollectGift::CollectTipsModel_TicketModel)
        .Field("CollectTipsModel_PowerModel", &Friend_CollectGift::CollectTipsModel_PowerModel)
        .Method("GetGiftList", &Friend_CollectGift::GetGiftList)
        .Method("GetGift_FriendsSend", &Friend_CollectGift::GetGift_FriendsSend)
        .Method("AddItemWithShowModel", &Friend_CollectGift::AddItemWithShowModel)
        .Method("CollectOne", &Friend_CollectGift::CollectOne)
        .Method("CollectAllBtnClick", &Friend_CollectGift::CollectAllBtnClick)
        .Method("SetCollectTipsModelData", &Friend_CollectGift::SetCollectTipsModelData)
        .Method("ShowTestView", &Friend_CollectGift::ShowTestView)
        .Method("SetUserIcon", &Friend_CollectGift::SetUserIcon);
    // The selection state, such as SendGiftArr, select_type and hasSendGiftFBId_Arr, is open to
    // scripts as plain fields. An assignment only stores the value and does not call
    // RefreshSelectState or any other method, so a script that changes the selection must ask for
    // the refresh itself.
    lua::Class<Friend_SendGift>("Friend_SendGift")
        .Base<engine::Component>()
        .Field("ticketBtn", &Friend_SendGift::ticketBtn)
        .Field("powerBtn", &Friend_SendGift::powerBtn)
        .Field("index", &Friend_SendGift::index)
        .Field("FriendView", &Friend_SendGift::FriendView)
        .Field("ItemPrefabObj", &Friend_SendGift::ItemPrefabObj)
        .Field("ScrollContentObj", &Friend_SendGift::ScrollContentObj)
        .Field("SendBtn", &Friend_SendGift::SendBtn)
        .Field("SelectAllBtn", &Friend_SendGift::SelectAllBtn)
        .Field("SelectSp", &Friend_SendGift::SelectSp)
        .Field("UnSelectSp", &Friend_SendGift::UnSelectSp)
        .Field("SendSuccessModel", &Friend_SendGift::SendSuccessModel)
        .Field("SendSuccessModel_CloseBtn", &Friend_SendGift::SendSuccessModel_CloseBtn)
        .Field("SendGiftArr", &Friend_SendGift::SendGiftArr)
        .Field("select_type", &Friend_SendGift::select_type)
        .Field("hasSendGiftFBId_Arr", &Friend_SendGift::hasSendGiftFBId_Arr)
        .Field("isGetHasSendGiftFBIdFromServer", &Friend_SendGift::isGetHasSendGiftFBIdFromServer)
        .Method("TicketBtnClick", &Friend_SendGift::TicketBtnClick)
        .Method("PowerBtnClick", &Friend_SendGift::PowerBtnClick)
        .Method("ShowFriendsView", &Friend_SendGift::ShowFriendsView)
        .Method("SendBtnClick", &Friend_SendGift::SendBtnClick)
        .Method("SelectAllBtnClick", &Friend_SendGift::SelectAllBtnClick)
        .Method("RefreshSelectState", &Friend_SendGift::RefreshSelectState)
        .Method("AddItemWithShowModel", &Friend_SendGift::AddItemWithShowModel)
        .Method("AddTestData", &Friend_SendGift::AddTestData)
        .Method("GetHasSendGiftFriends", &Friend_SendGift::GetHasSendGiftFriends)
        .Method("GetGift_FriendsSend", &Friend_SendGift::GetGift_FriendsSend)
        .Method("OnGotFBFriendInGame", &Friend_SendGift::OnGotFBFriendInGame);
    // No lambda stands between scripts and this component, so a button handler called from a
    // script runs the same function as one called from C++, with the same parameters.
    lua::Class<UIFriends>("UIFriends")
        .Base<engine::Component>()
        .Field("button_a", &UIFriends::button_a)
        .Field("button_b", &UIFriends::button_b)
        .Field("button_c", &UIFriends::button_c)
        .Field("friends", &UIFriends::friends)
        .Field("send", &UIFriends::send)
        .Field("collect", &UIFriends::collect)
        .Field("isConnect", &UIFriends::isConnect)
        .Field("getBG", &UIFriends::getBG)
        .Method("OnButton_A", &UIFriends::OnButton_A)
        .Method("OnButton_B", &UIFriends::OnButton_B)
        .Method("OnButton_C", &UIFriends::OnButton_C)
        .Method("OnButtonFacebook", &UIFriends::OnButtonFacebook)
        .Method("FBLoginSuccess", &UIFriends::FBLoginSuccess)
        .Method("OnButton_X", &UIFriends::OnButton_X)
        .Method("Sta", &UIFriends::Sta);
    // Both the login request and its success handler are bound, so a script can run LogSuccess by
    // itself, without going through OnLoginButton first.
    lua::Class<FBLogInTips_ForFriend>("FBLogInTips_ForFriend")
        .Base<engine::Component>()
        .Field("ShowModel_AfterFBLogin", &FBLogInTips_ForFriend::ShowModel_AfterFBLogin)
        .Field("loginBtn", &FBLogInTips_ForFriend::loginBtn)
        .Method("OnLoginButton", &FBLogInTips_ForFriend::OnLoginButton)
        .Method("LogSuccess", &FBLogInTips_ForFriend::LogSuccess);
    // Click and OnFBInvitedSucceed are separate entries, so a script can invoke the success
    // handler without a click having come before it.
    lua::Class<Friend_Invite>("Friend_Invite")
        .Base<engine::Component>()
        .Field("InviteBtn", &Friend_Invite::InviteBtn)
        .Method("Click", &Friend_Invite::Click)
        .Method("OnFBInvitedSucceed", &Friend_Invite::OnFBInvitedSucceed);
}

// Binds the chat panel and its message rows. The chat type is an enum in C++ but a 32-bit integer
// to scripts, so each place where it crosses the border casts it by hand; the other fields and the
// input handler are bound directly.
BINGO_LUA_BINDING(AccountsChat) {
    // currentChatType has both a getter and a setter, each a plain cast between ChatType and a
    // 32-bit integer. The cast checks no range, so a script must assign a number that belongs to a
    // ChatType value. Renumbering the enum would silently change what the numbers already used in
    // scripts mean.
    lua::Class<ChatManager>("ChatManager")
        .Base<engine::Component>()
        .StaticProperty("instance", [] { return ChatManager::instance.get(); })
        .Property("currentChatType", [](const ChatManager& c) { return static_cast<std::int32_t>(c.currentChatType); },
                  [](ChatManager& c, std::int32_t v) { c.currentChatType = static_cast<ChatType>(v); })
        .Field("rabbitMQClient", &ChatManager::rabbitMQClient)
        .Field("scrollView", &ChatManager::scrollView)
        .Field("messageText_Global", &ChatManager::messageText_Global)
        .Field("sendMsgBtn", &ChatManager::sendMsgBtn)
        .Field("globalBtn", &ChatManager::globalBtn)
        .Field("clubBtn", &ChatManager::clubBtn)
        .Field("hideShowBtn", &ChatManager::hideShowBtn)
        .Field("inputField", &ChatManager::inputField)
        .Field("textItemArr", &ChatManager::textItemArr)
        .Field("isShow", &ChatManager::isShow)
        .Field("textWid", &ChatManager::textWid)
        .Field("scrollViewHeight", &ChatManager::scrollViewHeight)
        .Field("heightMargin", &ChatManager::heightMargin)
        .Field("currentClubId", &ChatManager::currentClubId)
        .Field("hasAddEachItemMarginToRefresh", &ChatManager::hasAddEachItemMarginToRefresh)
        .Field("_parseTextBuilder", &ChatManager::_parseTextBuilder)
        .Method("SendOtherMsg", [](ChatManager& c, const std::string& content, std::int32_t chatType) {
            // The type comes in as a number and is cast just as in the currentChatType setter. It
            // is passed as an argument of this one message, and the lambda itself leaves
            // currentChatType alone.
            c.SendOtherMsg(content, static_cast<ChatType>(chatType));
        })
        .Method("inputFieldStringChanged", &ChatManager::inputFieldStringChanged);
    // The row's fields are separate plain members, so writing contentStr or timeStr does not
    // rebuild dataStr or any other field.
    lua::Class<ChatItemInfo>("ChatItemInfo")
        .Base<engine::Component>()
        .Field("dataStr", &ChatItemInfo::dataStr)
        .Field("playerIdStr", &ChatItemInfo::playerIdStr)
        .Field("nameStr", &ChatItemInfo::nameStr)
        .Field("timeStr", &ChatItemInfo::timeStr)
        .Field("contentStr", &ChatItemInfo::contentStr);
}

}  // namespace bingo
