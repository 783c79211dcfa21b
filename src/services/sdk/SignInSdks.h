// The social sign-in services: the Facebook SDK (initialise, log in with read permissions, access token,
// Graph requests, link share, app requests, app link) and the Sign in with Apple plug-in, each behind a small
// interface. The default implementations are stand-ins that record every call (SdkRecorder, service
// "Facebook" or "AppleSignIn") and answer as a test or a sample account tells them. They answer on a later
// frame through the main-thread queue, as the real services call back. Tokens never reach a record or
// a log line. Main thread only.
#pragma once

#include "engine/core/Engine.h"

#include "engine/core/Component.h"
#include "engine/platform/Secret.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class Texture2D;
}

namespace bingo::sdk {

struct FacebookAccessToken {
    std::string UserId;
    engine::Secret TokenString;
    std::vector<std::string> Permissions;
};

// What a login answers. rawResult is what the SDK shows of the result; it never carries the token text.
struct FacebookLoginResult {
    bool cancelled = false;
    std::string error;
    std::string rawResult;
};
// A picture query ("/me/picture") also answers the picture itself; like the SDK's, it is not readable.
struct FacebookGraphResult {
    std::string error;
    std::string rawResult;
    std::shared_ptr<engine::Texture2D> texture;
};
struct FacebookShareResult {
    bool cancelled = false;
    std::string error;
    std::optional<std::string> postId;
    std::string rawResult;
};
struct FacebookAppRequestResult {
    bool cancelled = false;
    std::string error;
    std::string rawResult;
};
struct FacebookAppLinkResult {
    std::string rawResult, ref, targetUrl, url;
};

class FacebookSdk {
public:
    virtual ~FacebookSdk() = default;
    virtual bool IsInitialized() const = 0;
    // onInitComplete runs once the SDK has tried to start (IsInitialized says how it went); onHideUnity
    // runs with false when the SDK covers the game and with true when the game shows again.
    virtual void Init(std::function<void()> onInitComplete, std::function<void(bool isGameShown)> onHideUnity) = 0;
    virtual void ActivateApp() = 0;
    // done gets null when the SDK gives no result object.
    virtual void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                          std::function<void(const FacebookLoginResult*)> done) = 0;
    virtual bool IsLoggedIn() const = 0;
    // Forgets the signed-in user and the access token.
    virtual void LogOut() = 0;
    virtual std::optional<FacebookAccessToken> CurrentAccessToken() const = 0;
    virtual void API(const std::string& query, const std::string& method,
                     std::function<void(const FacebookGraphResult&)> done) = 0;
    virtual void ShareLink(const std::string& contentUrl, const std::string& title, const std::string& description,
                           const std::string& photoUrl, std::function<void(const FacebookShareResult&)> done) = 0;
    virtual void AppRequest(const std::string& message, std::function<void(const FacebookAppRequestResult&)> done) = 0;
    virtual void GetAppLink(std::function<void(const FacebookAppLinkResult&)> done) = 0;
    virtual std::string AppId() const = 0;
    virtual std::string GraphApiVersion() const = 0;
};

struct AppleSignInResult {
    std::string error;  // not empty: the sign-in failed and nothing else is set
    std::string userId, email, displayName;
    engine::Secret identityToken;
};

class AppleSignInSdk {
public:
    virtual ~AppleSignInSdk() = default;
    virtual void LoginWithAppleId(std::function<void(const AppleSignInResult&)> done) = 0;
};

// How the stand-ins answer. A sample account file sets these from JSON:
//   {"facebook": {"initialized": true, "initOnCall": true, "initSucceeds": true, "userId": "...",
//                 "token": "...", "name": "...", "permissions": [...], "loginError": "", "cancelled": false,
//                 "noResponse": false, "graph": {"<query>": {"raw": "...", "error": "..."}},
//                 "appLink": "...", "shareCancelled": false, "shareError": "", "postId": "...",
//                 "appRequest": "..."},
//    "apple": {"userId": "...", "email": "...", "displayName": "...", "identityToken": "...", "error": ""}}
struct FacebookAnswers {
    bool initialized = false;   // already initialised before any Init
    bool initOnCall = true;     // Init completes on the next frame; false: when CompleteInit is called
    bool initSucceeds = true;
    std::string userId = "100000000000001";
    engine::Secret token{"sample-facebook-token"};
    std::string name = "Sample Player";
    std::optional<std::vector<std::string>> permissions;  // granted; none: the ones asked for
    std::string loginError;
    bool cancelled = false;
    bool noResponse = false;
    // Graph replies by query (raw text, error). A query not listed: the own profile for "/" + userId + "/"
    // and "me?fields=id,name,picture", an empty friends list for "me/friends?fields=id,name,picture", else
    // an error.
    std::map<std::string, std::pair<std::string, std::string>> graph;
    // Picture queries (ending in "/picture", any query text after '?'): the picture listed here, else one of
    // pictureWidth x pictureHeight; null in the map answers an error.
    std::map<std::string, std::shared_ptr<engine::Texture2D>> pictures;
    int pictureWidth = 200, pictureHeight = 200;
    bool shareCancelled = false;
    std::string shareError;
    std::optional<std::string> postId;
    std::string appRequest = R"({"request":"1","to":""})";
    std::string appLink = "https://example.invalid/app";
    std::string appId = "000000000000000";
    std::string graphApiVersion = "v12.0";
};

struct AppleAnswers {
    std::string userId = "000001.sample.apple";
    std::string email;
    std::string displayName = "Apple Player";
    engine::Secret identityToken{"sample-apple-identity-token"};
    std::string error;
};

class SignInSdks {
public:
    static FacebookSdk& Facebook();
    static AppleSignInSdk& Apple();
    static void Install(std::shared_ptr<FacebookSdk> s);
    static void Install(std::shared_ptr<AppleSignInSdk> s);

    // The stand-ins' answers; changes apply to the next call.
    static FacebookAnswers& FacebookScript();
    static AppleAnswers& AppleScript();
    // Completes a pending Init of the Facebook stand-in (initOnCall false); nothing when none is pending.
    static void CompleteFacebookInit();
    // Reads a sample account file into the answers. False, logged, when it is missing or malformed; the
    // answers are then left as they were.
    static bool LoadSampleAccount(const std::string& path);

    static void ResetStatics();  // stand-ins again with their default answers
};
ENGINE_RESET_HOOK(SignInSdks);

// The plug-in's component, added to the Apple button's object: logs in through the installed service.
class SignInWithApple : public engine::Cloneable<SignInWithApple> {
public:
    SignInWithApple() { SetReceivesUpdates(false); }
    SignInWithApple(const SignInWithApple&) = default;
    void Login(std::function<void(const AppleSignInResult&)> done);
};

}  // namespace bingo::sdk
