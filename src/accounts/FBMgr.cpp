// FBMgr and MyFB: each operation starts one SDK request and turns its result into a plain callback.
#include "accounts/FBMgr.h"

#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <cctype>

namespace bingo {
namespace {

using sdk::SignInSdks;

// Wraps the Facebook SDK's asynchronous requests for two static classes, which share the login and
// share steps and keep their own permission lists and app link. A call starts a request and
// returns; the answer arrives later in a lambda that holds copies of the caller's callbacks. Init
// belongs before the other operations, and in MyFB its completion also fetches the app link that
// FBInvite falls back on. Some paths end in a log line or in silence without calling back, so a
// caller must not wait for an answer unconditionally.
const char* Flag(bool b) { return b ? "True" : "False"; }

// Log in, shared by both classes; prefix is FBMgr's log prefix or empty for MyFB.
void Login(const std::vector<std::string>& permissions, const std::string& prefix, FBCallbacks::OnFBLoginSucced onSucced,
           FBCallbacks::OnFBLoginFaild onFaild) {
    SignInSdks::Facebook().LogInWithReadPermissions(
        permissions, [prefix, onSucced, onFaild](const sdk::FacebookLoginResult* result) {
            // A null result runs neither callback, so the caller hears nothing of this attempt.
            if (!result) {
                engine::Log::Info(prefix + "FBLogin: no response");
                return;
            }
            sdk::FacebookSdk& fb = SignInSdks::Facebook();
            // The SDK's login state decides the outcome, not the result's cancelled or error
            // values; those are read only when nobody is logged in.
            if (fb.IsLoggedIn()) {
                engine::Log::Info(prefix + "FBLoginSucceed");
                if (onSucced) {
                    // Being logged in is not enough for the success callback: without a current
                    // token neither callback runs.
                    if (auto token = fb.CurrentAccessToken()) onSucced(*token);
                }
                return;
            }
            // The empty prefix passed by MyFB selects the short line; with FBMgr's prefix the
            // error text is appended.
            engine::Log::Info(prefix.empty() ? std::string("FBLoginFaild") : prefix + "FBLoginFaild+" + result->error);
            engine::Log::Info(result->rawResult);
            if (onFaild) onFaild(result->cancelled, result->error);
        });
}

void Share(const std::string& contentURL, const std::string& title, const std::string& desc, const std::string& photoURL,
           FBCallbacks::OnFBShareLinkSucced onSucced, FBCallbacks::OnFBShareLinkFaild onFaild) {
    // The photo is optional, so an empty photoURL passes, but contentURL must always be a URI. A
    // refused address returns before the request and runs neither callback.
    if (!IsAbsoluteUri(contentURL) || (!photoURL.empty() && !IsAbsoluteUri(photoURL))) {
        engine::Log::Error("FBShareLink: not a URI: \"" + contentURL + "\" or \"" + photoURL + "\"");
        return;
    }
    SignInSdks::Facebook().ShareLink(contentURL, title, desc, photoURL,
                                     [onSucced, onFaild](const sdk::FacebookShareResult& result) {
                                         // A cancelled share need not carry an error text, so
                                         // either sign alone counts as failure.
                                         if (result.cancelled || !result.error.empty()) {
                                             engine::Log::Info("ShareLink Faild");
                                             if (onFaild) onFaild(result.cancelled, result.error);
                                             return;
                                         }
                                         engine::Log::Info("ShareLink success!");
                                         // A share can succeed without a post id; the callback
                                         // then gets an empty string.
                                         if (onSucced) onSucced(result.postId.value_or(std::string()));
                                     });
}

}  // namespace

// Checks the shape alone, in one pass over the scheme and one over the rest: "x:y" is accepted,
// and no scheme is preferred over another.
bool IsAbsoluteUri(const std::string& text) {
    const auto colon = text.find(':');
    // Refuses text with no colon, an empty scheme or an empty rest. For "https:" the colon is at 5
    // and the size is 6, so 5 + 1 >= 6 returns false.
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
    // The cast is needed because isalpha and isalnum are undefined for negative values, which a
    // plain char above 0x7f can be.
    if (!std::isalpha(static_cast<unsigned char>(text[0]))) return false;
    for (std::size_t i = 1; i < colon; ++i) {
        const char c = text[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    }
    for (std::size_t i = colon + 1; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // As an unsigned value, a byte from 0x80 up is greater than a blank, so UTF-8 text passes;
        // a signed char would make it negative and refuse it.
        if (c <= ' ' || c == 0x7f) return false;
    }
    return true;
}

// --- FBMgr.

const std::vector<std::string>& FBMgr::ReadPermissions() {
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const std::vector<std::string> kPermissions{"public_profile", "email", "user_friends",
                                                       "gaming_user_picture", "gaming_profile"};
    return kPermissions;
}

void FBMgr::Init() {
    sdk::FacebookSdk& fb = SignInSdks::Facebook();
    fb.Init(
        [] {
            // The SDK is fetched again here because the callback may run after Init has returned,
            // when the local fb is gone.
            sdk::FacebookSdk& f = SignInSdks::Facebook();
            engine::Log::Info(FBLog + "OnInitCompleteCalled IsLoggedIn='" + Flag(f.IsLoggedIn()) + "' IsInitialized='" +
                              Flag(f.IsInitialized()) + "'");
            engine::Log::Info(FBLog + f.AppId());
            engine::Log::Info(FBLog + f.GraphApiVersion());
        },
        [](bool isGameShown) { engine::Log::Info(FBLog + "OnHideUnity " + Flag(isGameShown)); });
}

void FBMgr::FBLogin(OnFBLoginSucced onSucced, OnFBLoginFaild onFaild) {
    Login(ReadPermissions(), FBLog, std::move(onSucced), std::move(onFaild));
}

void FBMgr::FBShareLink(const std::string& contentURL, const std::string& contentTitle, const std::string& contentDesc,
                        const std::string& photoURL, OnFBShareLinkSucced onSucced, OnFBShareLinkFaild onFaild) {
    Share(contentURL, contentTitle, contentDesc, photoURL, std::move(onSucced), std::move(onFaild));
}

void FBMgr::GetMyInfo(OnGotFBMyInfo callback) {
    if (!SignInSdks::Facebook().IsLoggedIn()) {
        engine::Log::Info(FBLog + "FBNotLogin");
        return;
    }
    // The answer's error member is not examined: the callback receives the raw text as it came and
    // has to judge it.
    SignInSdks::Facebook().API("me?fields=id,name,picture", "GET", [callback](const sdk::FacebookGraphResult& r) {
        engine::Log::Info(r.rawResult);
        if (callback) callback(r.rawResult);
    });
}

void FBMgr::GetFBFriendInGame(OnGotFBFriendInGame callback) {
    engine::Log::Info("GetFBFriendInGame");
    if (!SignInSdks::Facebook().IsLoggedIn()) {
        engine::Log::Info(FBLog + "FBNotLogin");
        return;
    }
    SignInSdks::Facebook().API("me/friends?fields=id,name,picture", "GET",
                               [callback](const sdk::FacebookGraphResult& r) {
                                   // This test comes before the log line, so without a callback
                                   // the answer is not logged, unlike in GetMyInfo.
                                   if (!callback) return;
                                   engine::Log::Info(r.rawResult);
                                   callback(r.rawResult);
                               });
}

void FBMgr::FBInvite(const std::string& message, OnFBInvitedSucceed callback) {
    SignInSdks::Facebook().AppRequest(message, [callback](const sdk::FacebookAppRequestResult& r) {
        engine::Log::Info(r.rawResult);
        if (!callback) return;
        callback(r.rawResult);
        // Called for the log line it writes, after the caller has had the raw result; the ids it
        // returns are not used here.
        InviteInfoToArry(r.rawResult);
    });
}

// Splits by hand and keeps empty pieces. For {"to":"11,22"} the first comma is at 2, giving "11";
// start becomes 3, no further comma is found, and the rest, "22", ends the loop. An empty "to"
// string gives one empty id, not an empty list.
std::vector<std::string> FBMgr::InviteInfoToArry(const std::string& resultJsonStr) {
    std::vector<std::string> ids;
    try {
        const auto doc = nlohmann::json::parse(resultJsonStr);
        if (!doc.is_object() || !doc.contains("to")) return ids;
        const auto& to = doc.at("to");
        // A value that is not a string is split as its JSON text, so the number 42 gives "42".
        const std::string text = to.is_string() ? to.get<std::string>() : to.dump();
        std::size_t start = 0;
        while (true) {
            const auto comma = text.find(',', start);
            ids.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        if (!ids.empty()) engine::Log::Info(FBLog + "invited: " + ids.front());
    } catch (const std::exception& e) {
        engine::Log::Error(FBLog + "InviteInfoToArry: not JSON: " + e.what());
    }
    return ids;
}

void FBMgr::ResetStatics() {
    FBLog = "MyFbLog:";
    appLinkUrl.clear();
    FBID.clear();
}

// --- MyFB.

const std::vector<std::string>& MyFB::ReadPermissions() {
    // Unlike FBMgr's list, this one does not ask for "user_friends".
    static const std::vector<std::string> kPermissions{"public_profile", "email", "gaming_user_picture",
                                                       "gaming_profile"};
    return kPermissions;
}

void MyFB::Init() {
    SignInSdks::Facebook().Init(
        [] {
            sdk::FacebookSdk& f = SignInSdks::Facebook();
            engine::Log::Info("FB OnInitComplete!");
            engine::Log::Info(f.AppId());
            engine::Log::Info(f.GraphApiVersion());
            // Requested from the completion callback, so the SDK is initialised before it is asked
            // for the link.
            FBGetAPPLinkUrl();
        },
        [](bool isGameShown) { engine::Log::Info(std::string("OnHideUnity ") + Flag(isGameShown)); });
}

void MyFB::FBLogin(OnFBLoginSucced onSucced, OnFBLoginFaild onFaild) {
    Login(ReadPermissions(), "", std::move(onSucced), std::move(onFaild));
}

void MyFB::FBShareLink(const std::string& contentURL, const std::string& contentTitle, const std::string& contentDesc,
                       const std::string& photoURL, OnFBShareLinkSucced onSucced, OnFBShareLinkFaild onFaild) {
    Share(contentURL, contentTitle, contentDesc, photoURL, std::move(onSucced), std::move(onFaild));
}

void MyFB::FBShareLinkWithAction(const std::string& contentURL, const std::string& contentTitle,
                                 const std::string& contentDesc, const std::string& photoURL,
                                 std::function<void(std::string)> onSucced, std::function<void(bool, std::string)> onFaild) {
    OnFBShareLinkSucced succeed;
    // Wrapped only when a function was given. A lambda around an empty one would itself count as
    // set, pass the null test in Share and throw std::bad_function_call when called.
    if (onSucced) succeed = [onSucced](const std::string& postId) { onSucced(postId); };
    OnFBShareLinkFaild fail;
    if (onFaild) fail = [onFaild](bool cancelled, const std::string& error) { onFaild(cancelled, error); };
    Share(contentURL, contentTitle, contentDesc, photoURL, std::move(succeed), std::move(fail));
}

void MyFB::GetMyInfo(OnGotFBMyInfo callback) {
    if (!SignInSdks::Facebook().IsLoggedIn()) return;
    SignInSdks::Facebook().API("me?fields=id,name,picture", "GET", [callback](const sdk::FacebookGraphResult& r) {
        engine::Log::Info(r.rawResult);
        if (callback) callback(r.rawResult);
    });
}

void MyFB::GetFBFriendInGame(OnGotFBFriendInGame callback) {
    engine::Log::Info("GetFBFriendInGame");
    if (!SignInSdks::Facebook().IsLoggedIn()) return;
    SignInSdks::Facebook().API("me/friends?fields=id,name,picture", "GET",
                               [callback](const sdk::FacebookGraphResult& r) {
                                   engine::Log::Info(r.rawResult);
                                   if (callback) callback(r.rawResult);
                               });
}

void MyFB::GetFBFriendInvitable() {
    if (!SignInSdks::Facebook().IsLoggedIn()) return;
    // The answer goes to the log and nowhere else, so this method takes no callback.
    SignInSdks::Facebook().API("/me/invitable_friends?fields=id,name,picture", "GET",
                               [](const sdk::FacebookGraphResult& r) { engine::Log::Info("result: " + r.rawResult); });
}

void MyFB::FBInvite(const std::string& link, const std::string& previewImageUrl, OnFBInvitedSucceed callback) {
    (void)callback;  // app invites are not sent: nothing calls back
    const std::string stored = appLinkUrl.value_or(std::string());
    // A given link wins over the stored one. If both are empty, IsAbsoluteUri finds no colon and
    // the error below is logged.
    const std::string assigned = link.empty() ? stored : link;
    engine::Log::Info("appLinkUrl: " + stored);
    engine::Log::Info("assignedLink: " + assigned);
    if (!IsAbsoluteUri(assigned) || !IsAbsoluteUri(previewImageUrl)) {
        engine::Log::Error("MyFB.FBInvite: not a URI: \"" + assigned + "\" or \"" + previewImageUrl + "\"");
    }
}

void MyFB::FBGetAPPLinkUrl() {
    SignInSdks::Facebook().GetAppLink([](const sdk::FacebookAppLinkResult& r) {
        engine::Log::Info(r.rawResult);
        engine::Log::Info("Ref: " + r.ref);
        engine::Log::Info("TargetUrl: " + r.targetUrl);
        engine::Log::Info("Url: " + r.url);
        // Filled when the answer arrives, not when this method returns; until then FBInvite sees
        // an empty stored link.
        appLinkUrl = r.url;
    });
}

void MyFB::ResetStatics() { appLinkUrl.reset(); }

}  // namespace bingo
