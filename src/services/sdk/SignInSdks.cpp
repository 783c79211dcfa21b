// The sign-in stand-ins: recorded calls, scripted answers on the next frame, sample account files.
#include "services/sdk/SignInSdks.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/image/Texture2D.h"
#include "services/sdk/SdkRecorder.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace bingo::sdk {
namespace {

// Answers go through the main-thread queue so that a caller never sees its callback inside its own call.
template <class F>
void Later(F fn) {
    engine::MainThread::Post(std::move(fn));
}

// A picture answer: the listed picture or a plain one of the scripted size, handed out unreadable.
FacebookGraphResult PictureAnswer(const FacebookAnswers& a, const std::string& query) {
    FacebookGraphResult result;
    std::shared_ptr<engine::Texture2D> picture;
    // The lookup uses the whole query, text after '?' included, so "/me/picture?type=large" and
    // "/me/picture" are separate entries. A null entry is a scripted failure: the result then has
    // an error and no texture.
    if (auto it = a.pictures.find(query); it != a.pictures.end()) {
        if (!it->second) {
            result.error = "no picture for " + query;
            return result;
        }
        // A copy is handed out because SetReadable(false) below would otherwise change the
        // scripted picture itself, which later queries answer from again.
        picture = it->second->Duplicate();
    } else {
        picture = std::make_shared<engine::Texture2D>(a.pictureWidth, a.pictureHeight);
        // The pixel buffer takes its length from the texture, so it fits whatever size is
        // scripted. The pixels are written before the texture is made unreadable.
        picture->SetPixels32(std::vector<engine::Color32>(picture->GetPixels32().size(), {90, 120, 200, 255}));
    }
    picture->SetReadable(false);
    result.texture = picture;
    // For the default 200 by 200 picture the text is {"picture":"200x200"}.
    result.rawResult = "{\"picture\":\"" + std::to_string(picture->width()) + "x" + std::to_string(picture->height()) + "\"}";
    return result;
}

// Keeps the session (initialised, logged in, token) itself and reads its answers from the shared
// script. Answers that change the session hold only a weak reference, so they lapse once this
// object is replaced. The object must therefore be owned by a shared_ptr, since weak_from_this
// gives an empty reference otherwise.
class StandInFacebook : public FacebookSdk, public std::enable_shared_from_this<StandInFacebook> {
public:
    // True either after a successful Init or at once when the script says the SDK was already
    // initialised.
    bool IsInitialized() const override { return initialized_ || Script().initialized; }

    // Parks the callback until CompleteInit runs it, from the queue or from
    // SignInSdks::CompleteFacebookInit. A second Init before completion replaces the parked
    // callback, so only the later one runs.
    void Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideUnity) override {
        SdkRecorder::Record({"Facebook", "Init", nlohmann::ordered_json::object()});
        pendingInit_ = std::move(onInitComplete);
        onHide_ = std::move(onHideUnity);
        if (Script().initOnCall) {
            Later([self = weak_from_this()] {
                if (auto me = self.lock()) me->CompleteInit();
            });
        }
    }

    // Reads initSucceeds at completion, not when Init was called, so a test can still change the
    // outcome in between. The callback runs after a failed start too; the caller learns the
    // outcome from IsInitialized.
    void CompleteInit() {
        if (!pendingInit_) return;
        initialized_ = Script().initSucceeds;
        // The callback is moved out and the member cleared before the call, so that done may call
        // Init again without its new callback being wiped, and a second completion finds nothing
        // pending.
        auto done = std::move(pendingInit_);
        pendingInit_ = nullptr;
        done();
    }

    void ActivateApp() override { SdkRecorder::Record({"Facebook", "ActivateApp", nlohmann::ordered_json::object()}); }

    void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                  std::function<void(const FacebookLoginResult*)> done) override {
        SdkRecorder::Record({"Facebook", "LogInWithReadPermissions", {{"permissions", permissions}}});
        const FacebookAnswers& a = Script();
        // The capture of a copies the whole script, although a is a reference here. The answer is
        // thus fixed at the time of the call, and script changes made before the next frame don't
        // affect it.
        Later([self = weak_from_this(), permissions, done = std::move(done), a]() {
            auto me = self.lock();
            if (!me) return;
            // A missing result object leaves the session as it was, as do a cancelled and a failed
            // login below: an earlier login and its token stay in force.
            if (a.noResponse) {
                if (done) done(nullptr);
                return;
            }
            FacebookLoginResult result;
            result.cancelled = a.cancelled;
            result.error = a.loginError;
            if (a.loginError.empty() && !a.cancelled) {
                me->loggedIn_ = true;
                // Without a scripted permission list everything asked for is granted; a scripted
                // empty list grants nothing. Asking for "email" with "public_profile" scripted
                // yields a token with "public_profile" alone.
                me->token_ = FacebookAccessToken{a.userId, a.token, a.permissions.value_or(permissions)};
                // Built from the user id and permissions only; the token text must stay out,
                // because callers may log rawResult.
                result.rawResult =
                    nlohmann::json({{"user_id", a.userId}, {"granted_permissions", me->token_->Permissions}}).dump();
            } else {
                result.rawResult = nlohmann::json({{"cancelled", a.cancelled}, {"error", a.loginError}}).dump();
            }
            // The result lives on this stack frame, so the pointer is valid only during the
            // callback; a caller that needs it later must copy it.
            if (done) done(&result);
        });
    }

    bool IsLoggedIn() const override { return loggedIn_; }
    void LogOut() override {
        SdkRecorder::Record({"Facebook", "LogOut", nlohmann::ordered_json::object()});
        loggedIn_ = false;
        token_.reset();
    }
    std::optional<FacebookAccessToken> CurrentAccessToken() const override { return loggedIn_ ? token_ : std::nullopt; }

    // Picks the answer in order: a scripted reply for the exact query, then a picture, then the
    // built-in profile and friends replies, else an error. It is worked out during the call and
    // only delivered later, without touching this object, so it arrives even after ResetStatics.
    void API(const std::string& query, const std::string& method,
             std::function<void(const FacebookGraphResult&)> done) override {
        SdkRecorder::Record({"Facebook", "API", {{"query", query}, {"method", method}}});
        const FacebookAnswers& a = Script();
        FacebookGraphResult result;
        // Without a '?' find gives npos and substr keeps the whole query. "/me/picture?type=large"
        // becomes "/me/picture", whose last 8 characters match.
        const std::string path = query.substr(0, query.find('?'));
        if (auto it = a.graph.find(query); it != a.graph.end()) {
            result.rawResult = it->second.first;
            // The length check must come first: for a shorter path the unsigned subtraction would
            // wrap round and compare would throw out_of_range.
            result.error = it->second.second;
        } else if (path.size() >= 8 && path.compare(path.size() - 8, 8, "/picture") == 0) {
            result = PictureAnswer(a, query);
        } else if (query == "/" + a.userId + "/" || query == "me?fields=id,name,picture") {
            result.rawResult = nlohmann::json({{"id", a.userId}, {"name", a.name}}).dump();
        } else if (query == "me/friends?fields=id,name,picture") {
            result.rawResult = R"({"data":[]})";
        } else {
            result.error = "no answer for " + query;
        }
        Later([done = std::move(done), result]() {
            if (done) done(result);
        });
    }

    void ShareLink(const std::string& contentUrl, const std::string& title, const std::string& description,
                   const std::string& photoUrl, std::function<void(const FacebookShareResult&)> done) override {
        SdkRecorder::Record({"Facebook", "ShareLink",
                             {{"contentURL", contentUrl}, {"title", title}, {"description", description},
                              {"photoURL", photoUrl}}});
        const FacebookAnswers& a = Script();
        FacebookShareResult result{a.shareCancelled, a.shareError, a.postId, "{}"};
        Later([done = std::move(done), result]() {
            if (done) done(result);
        });
    }

    void AppRequest(const std::string& message, std::function<void(const FacebookAppRequestResult&)> done) override {
        SdkRecorder::Record({"Facebook", "AppRequest", {{"message", message}}});
        FacebookAppRequestResult result{false, "", Script().appRequest};
        Later([done = std::move(done), result]() {
            if (done) done(result);
        });
    }

    void GetAppLink(std::function<void(const FacebookAppLinkResult&)> done) override {
        SdkRecorder::Record({"Facebook", "GetAppLink", nlohmann::ordered_json::object()});
        const std::string url = Script().appLink;
        // The fields are filled by position: rawResult, an empty ref, then the same link as
        // targetUrl and url.
        FacebookAppLinkResult result{nlohmann::json({{"url", url}}).dump(), "", url, url};
        Later([done = std::move(done), result]() {
            if (done) done(result);
        });
    }

    std::string AppId() const override { return Script().appId; }
    std::string GraphApiVersion() const override { return Script().graphApiVersion; }

    // Only declared here, because the script lives in State, which needs this class complete; the
    // body follows S().
    static FacebookAnswers& Script();

private:
    bool initialized_ = false;
    bool loggedIn_ = false;
    std::optional<FacebookAccessToken> token_;
    std::function<void()> pendingInit_;
    std::function<void(bool)> onHide_;
};

class StandInApple : public AppleSignInSdk {
public:
    // An error leaves the account fields and the identity token empty, so a caller must test error
    // before using them. The result is built at the call, so later script changes don't reach it.
    void LoginWithAppleId(std::function<void(const AppleSignInResult&)> done) override {
        SdkRecorder::Record({"AppleSignIn", "LoginWithAppleId", nlohmann::ordered_json::object()});
        const AppleAnswers& a = SignInSdks::AppleScript();
        AppleSignInResult result;
        result.error = a.error;
        if (a.error.empty()) {
            result.userId = a.userId;
            result.email = a.email;
            result.displayName = a.displayName;
            result.identityToken = a.identityToken;
        }
        Later([done = std::move(done), result]() {
            if (done) done(result);
        });
    }
};

struct State {
    FacebookAnswers facebookAnswers;
    AppleAnswers appleAnswers;
    std::shared_ptr<StandInFacebook> standInFacebook = std::make_shared<StandInFacebook>();
    std::shared_ptr<FacebookSdk> facebook = standInFacebook;
    std::shared_ptr<AppleSignInSdk> apple = std::make_shared<StandInApple>();
};

// Built on first use, which avoids any dependence on the start-up order of other statics. The
// second static registers the reset hook exactly once, with the comma operator turning the call
// into a value to store.
State& S() {
    static State state;
    static const bool kResetHook = (engine::Engine::AddResetHook([] { SignInSdks::ResetStatics(); }), true);
    (void)kResetHook;
    return state;
}

FacebookAnswers& StandInFacebook::Script() { return S().facebookAnswers; }

// An absent key keeps the value out already has. A value of the wrong type, null for a text
// included, throws, and LoadSampleAccount turns that into a failed load.
template <class T>
void Take(const nlohmann::json& j, const char* key, T& out) {
    if (j.contains(key)) out = j.at(key).get<T>();
}

}  // namespace

// The reference lasts as long as the installed object, so fetch it again after Install or
// ResetStatics rather than keeping it.
FacebookSdk& SignInSdks::Facebook() { return *S().facebook; }
AppleSignInSdk& SignInSdks::Apple() { return *S().apple; }
// Null is ignored, so the lookup above always has an object to dereference.
void SignInSdks::Install(std::shared_ptr<FacebookSdk> s) {
    if (s) S().facebook = std::move(s);
}
void SignInSdks::Install(std::shared_ptr<AppleSignInSdk> s) {
    if (s) S().apple = std::move(s);
}
FacebookAnswers& SignInSdks::FacebookScript() { return S().facebookAnswers; }
AppleAnswers& SignInSdks::AppleScript() { return S().appleAnswers; }
void SignInSdks::CompleteFacebookInit() { S().standInFacebook->CompleteInit(); }

bool SignInSdks::LoadSampleAccount(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        engine::Log::Error("SignInSdks: can't read the sample account \"" + path + "\"");
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // Parsing works on copies of the current answers, which are stored only once the whole file
    // has been read. A good "facebook" part followed by a bad "apple" part therefore changes
    // neither. Starting from the current answers also means that keys missing from the file keep
    // earlier settings, not the defaults.
    FacebookAnswers fb = S().facebookAnswers;
    AppleAnswers apple = S().appleAnswers;
    try {
        const auto doc = nlohmann::json::parse(text.str());
        // Without this check an array such as [] would count as a loaded account that sets
        // nothing, since contains is false for anything but an object.
        if (!doc.is_object()) throw std::runtime_error("not a JSON object");
        if (doc.contains("facebook")) {
            const auto& f = doc.at("facebook");
            Take(f, "initialized", fb.initialized);
            Take(f, "initOnCall", fb.initOnCall);
            Take(f, "initSucceeds", fb.initSucceeds);
            Take(f, "userId", fb.userId);
            // Secrets are read as plain text and wrapped explicitly instead of going through Take.
            if (f.contains("token")) fb.token = engine::Secret(f.at("token").get<std::string>());
            Take(f, "name", fb.name);
            if (f.contains("permissions")) fb.permissions = f.at("permissions").get<std::vector<std::string>>();
            Take(f, "loginError", fb.loginError);
            Take(f, "cancelled", fb.cancelled);
            Take(f, "noResponse", fb.noResponse);
            if (f.contains("graph")) {
                for (const auto& [query, reply] : f.at("graph").items()) {
                    // Replies are merged by query: a listed one replaces its entry and the others
                    // stay. A missing "raw" or "error" becomes empty text, while a reply that is
                    // not an object throws.
                    fb.graph[query] = {reply.value("raw", std::string()), reply.value("error", std::string())};
                }
            }
            Take(f, "appLink", fb.appLink);
            Take(f, "shareCancelled", fb.shareCancelled);
            Take(f, "shareError", fb.shareError);
            if (f.contains("postId")) fb.postId = f.at("postId").get<std::string>();
            Take(f, "appRequest", fb.appRequest);
        }
        if (doc.contains("apple")) {
            const auto& a = doc.at("apple");
            Take(a, "userId", apple.userId);
            Take(a, "email", apple.email);
            Take(a, "displayName", apple.displayName);
            if (a.contains("identityToken")) apple.identityToken = engine::Secret(a.at("identityToken").get<std::string>());
            Take(a, "error", apple.error);
        }
    } catch (const std::exception& e) {
        engine::Log::Error("SignInSdks: the sample account \"" + path + "\" is not usable: " + e.what());
        return false;
    }
    S().facebookAnswers = std::move(fb);
    S().appleAnswers = std::move(apple);
    engine::Log::Info("SignInSdks: sample account from \"" + path + "\"");
    return true;
}

void SignInSdks::ResetStatics() {
    State& s = S();
    s.facebookAnswers = FacebookAnswers{};
    s.appleAnswers = AppleAnswers{};
    s.standInFacebook = std::make_shared<StandInFacebook>();
    s.facebook = s.standInFacebook;
    s.apple = std::make_shared<StandInApple>();
}

// The service is looked up at each call, so one installed after this component was created is
// used. Nothing of the component is captured here, only done is passed on.
void SignInWithApple::Login(std::function<void(const AppleSignInResult&)> done) {
    SignInSdks::Apple().LoginWithAppleId(std::move(done));
}

}  // namespace bingo::sdk
