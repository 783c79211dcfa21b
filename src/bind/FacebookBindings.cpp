// Script bindings of the Facebook wrappers FBMgr and MyFB, the access token their log-in hands over, and
// the login screen's automatic sign-in. The token's text reaches the scripts only as an opaque Secret,
// which prints as "***".
#include "lua/LuaClass.h"

#include "accounts/FBMgr.h"
#include "accounts/Login.h"
#include "engine/core/Component.h"
#include "services/sdk/SignInSdks.h"

#include <string>

namespace bingo {

// Hands four classes to the script layer: a token record, two wrappers whose bound members are all
// static, and the login component. Scripts call the wrappers on the class itself, so no object is
// needed, and what the wrappers remember sits in static members shared by every script. The
// token's three fields are bound read-only, so a script can inspect a log-in result but not alter
// it through this binding.
BINGO_LUA_BINDING(FacebookWrappers) {
    lua::Class<sdk::FacebookAccessToken>("AccessToken")
        .ReadOnlyField("UserId", &sdk::FacebookAccessToken::UserId)
        .ReadOnlyField("TokenString", &sdk::FacebookAccessToken::TokenString)
        .ReadOnlyField("Permissions", &sdk::FacebookAccessToken::Permissions);

    using S = const std::string&;
    // FBLog goes through a getter that returns by value, so a script gets a copy, while appLinkUrl
    // and FBID are bound by the address of the static itself.
    lua::Class<FBMgr>("FBMgr")
        .StaticProperty("FBLog", [] { return FBMgr::FBLog; })
        .StaticField("appLinkUrl", &FBMgr::appLinkUrl)
        .StaticField("FBID", &FBMgr::FBID)
        .StaticFunction("Init", &FBMgr::Init)
        .StaticFunction("FBLogin", &FBMgr::FBLogin)
        .StaticFunction("FBShareLink", &FBMgr::FBShareLink)
        .StaticFunction("GetMyInfo", &FBMgr::GetMyInfo)
        .StaticFunction("GetFBFriendInGame", &FBMgr::GetFBFriendInGame)
        .StaticFunction("FBInvite", &FBMgr::FBInvite)
        .StaticFunction("InviteInfoToArry", &FBMgr::InviteInfoToArry);

    // Here appLinkUrl has only a by-value getter and no setter, unlike the field of the same name
    // on FBMgr.
    lua::Class<MyFB>("MyFB")
        .StaticProperty("appLinkUrl", [] { return MyFB::appLinkUrl; })
        .StaticFunction("Init", &MyFB::Init)
        .StaticFunction("FBLogin", &MyFB::FBLogin)
        .StaticFunction("FBShareLink", &MyFB::FBShareLink)
        .StaticFunction("FBShareLinkWithAction",
                        [](S url, S title, S desc, S photo, std::function<void(std::string)> onSucced,
                           std::function<void(bool, std::string)> onFaild) {
                            // The callbacks arrive by value, so they can be moved on instead of
                            // being copied again.
                            MyFB::FBShareLinkWithAction(url, title, desc, photo, std::move(onSucced), std::move(onFaild));
                        })
        .StaticFunction("GetMyInfo", &MyFB::GetMyInfo)
        .StaticFunction("GetFBFriendInGame", &MyFB::GetFBFriendInGame)
        .StaticFunction("GetFBFriendInvitable", &MyFB::GetFBFriendInvitable)
        .StaticFunction("FBInvite", &MyFB::FBInvite)
        .StaticFunction("FBGetAPPLinkUrl", &MyFB::FBGetAPPLinkUrl);

    lua::Class<Login>("Login").Base<engine::Component>().Method("AutoLogin", &Login::AutoLogin);
}

}  // namespace bingo
