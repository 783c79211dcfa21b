// FBMgr and MyFB: the Facebook SDK behind plain callbacks for the friends and gift screens, the test panels
// and the scripts: initialise, log in, share a link, the own profile and the friends who play, app requests
// (invitations) and the app link. Graph and request results are handed on as raw JSON text. The two
// classes differ in their log prefix, permission list, not-logged-in checks and extras. Main thread only;
// a null callback is not called.
#pragma once

#include "engine/core/Engine.h"

#include "services/sdk/SignInSdks.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bingo {

// The callback shapes both classes use.
struct FBCallbacks {
    using OnFBLoginSucced = std::function<void(const sdk::FacebookAccessToken&)>;
    using OnFBLoginFaild = std::function<void(bool isCancel, const std::string& errorInfo)>;
    using OnFBShareLinkSucced = std::function<void(const std::string& postId)>;
    using OnFBShareLinkFaild = std::function<void(bool isCancel, const std::string& errorInfo)>;
    using OnGotFBMyInfo = std::function<void(const std::string& resultJsonStr)>;
    using OnGotFBFriendInGame = std::function<void(const std::string& resultJsonStr)>;
    using OnFBInvitedSucceed = std::function<void(const std::string& resultJsonStr)>;
};

class FBMgr : public FBCallbacks {
public:
    static inline std::string FBLog = "MyFbLog:";
    static inline std::string appLinkUrl;
    static inline std::string FBID;

    static void Init();
    static void FBLogin(OnFBLoginSucced onSucced, OnFBLoginFaild onFaild);
    // Addresses that are not absolute URIs are the caller's error: logged, nothing is sent.
    static void FBShareLink(const std::string& contentURL, const std::string& contentTitle,
                            const std::string& contentDesc, const std::string& photoURL,
                            OnFBShareLinkSucced onSucced, OnFBShareLinkFaild onFaild);
    // Without a logged-in SDK: logs "FBNotLogin" and never calls back.
    static void GetMyInfo(OnGotFBMyInfo callback);
    static void GetFBFriendInGame(OnGotFBFriendInGame callback);
    static void FBInvite(const std::string& message, OnFBInvitedSucceed callback);
    // The ids of the member "to" of an app-request result (split at commas); empty without it.
    static std::vector<std::string> InviteInfoToArry(const std::string& resultJsonStr);

    static const std::vector<std::string>& ReadPermissions();
    static void ResetStatics();
};
ENGINE_RESET_HOOK(FBMgr);

class MyFB : public FBCallbacks {
public:
    static inline std::optional<std::string> appLinkUrl;

    static void Init();
    static void FBLogin(OnFBLoginSucced onSucced, OnFBLoginFaild onFaild);
    static void FBShareLink(const std::string& contentURL, const std::string& contentTitle,
                            const std::string& contentDesc, const std::string& photoURL,
                            OnFBShareLinkSucced onSucced, OnFBShareLinkFaild onFaild);
    // The same with the plain callbacks the scripts give.
    static void FBShareLinkWithAction(const std::string& contentURL, const std::string& contentTitle,
                                      const std::string& contentDesc, const std::string& photoURL,
                                      std::function<void(std::string)> onSucced,
                                      std::function<void(bool, std::string)> onFaild);
    // Without a logged-in SDK these return silently.
    static void GetMyInfo(OnGotFBMyInfo callback);
    static void GetFBFriendInGame(OnGotFBFriendInGame callback);
    static void GetFBFriendInvitable();
    // Chooses the link (the given one, else appLinkUrl) and checks the addresses; sends nothing.
    static void FBInvite(const std::string& link, const std::string& previewImageUrl, OnFBInvitedSucceed callback);
    static void FBGetAPPLinkUrl();

    static const std::vector<std::string>& ReadPermissions();
    static void ResetStatics();
};
ENGINE_RESET_HOOK(MyFB);

// Whether text is an absolute URI: a scheme (a letter, then letters, digits, '+', '-', '.'), ':' and a rest
// without blanks or control characters.
bool IsAbsoluteUri(const std::string& text);

}  // namespace bingo
