// The application object's SDK callbacks: the event-tracking start, push token and messages, and the
// focus, pause and quit handlers.
#include "startup/GameManager.h"

#include "base/BuildSettings.h"
#include "base/Player.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/web/WebRequest.h"
#include "services/RecordPush.h"
#include "services/sdk/FirebaseAnalyticsLogEvent.h"
#include "services/sdk/DynamicLinks.h"
#include "services/sdk/SdkRecorder.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>

namespace bingo {
namespace {

// Turns SDK callbacks and application lifecycle events into tracking calls. A successful
// event-tracking start passes its ids on as session parameters before token attribution starts. A
// successful analytics dependency check enables collection, then runs InitializeFirebase, which
// connects the push handlers and raises isFirebaseInitialized before the first analytics event is
// sent. Gaining focus stores foregroundSince_, and losing it reads that value back to report the
// time spent in front. Settings are read by key through this helper, which gives an empty text for
// a missing one.
std::string Setting(const char* key) { return BuildSettings::GetString(key).value_or(std::string()); }

// A text with every occurrence of the key replaced by "***" (an error text may quote the address).
std::string WithoutKey(std::string text, const std::string& key) {
    // An empty key is found at every position, so without this return the loop would insert masks
    // without end.
    if (key.empty()) return text;
    // The search resumes behind the three mask characters. With key "ab", "xaby" becomes "x***y"
    // and the next search starts at 4, so a mask is never searched again.
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + 3)) text.replace(at, key.size(), "***");
    return text;
}

// The parameters are taken by value because the coroutine frame must own them across the co_await;
// references could dangle by the time the answer arrives. A given callBack is called once, with
// true and the link or with false and an error text.
engine::Routine ShortLinkRoutine(std::string longDynamicLink, std::function<void(bool, const std::string&)> callBack) {
    const std::string endpoint = Setting("DynamicLinkApiHost") + "/v1/shortLinks";
    const std::string key = Setting("DynamicLinkApiKey");
    // The query carries the API key: only the address without it goes to the log.
    engine::Log::Info("GetHTTPRequestShortLink POST " + endpoint);
    auto request = engine::WebRequest::Post(endpoint + "?key=" + sdk::EncodeQueryValue(key),
                                            {{"longDynamicLink", longDynamicLink}});
    request->Send();
    // The routine is suspended here until the request ends; the error state, headers and text are
    // read only after that.
    co_await request;
    if (request->isError()) {
        const std::string error = WithoutKey(request->error(), key);
        engine::Log::Error(error);
        // The callback is optional, and calling an empty std::function throws.
        if (callBack) callBack(false, error);
        co_return;
    }
    engine::Log::Info("Form upload complete! " + request->GetResponseHeader("response"));
    const std::string body = request->text();
    std::optional<std::string> shortLink;
    // With exceptions switched off by the last argument, malformed JSON gives a discarded value.
    // That is not an object, so it takes the same "no shortLink" path as an answer without the
    // field.
    const auto doc = nlohmann::json::parse(body, nullptr, false);
    if (doc.is_object()) {
        auto it = doc.find("shortLink");
        // The type is tested first because get on a non-string value throws.
        if (it != doc.end() && it->is_string()) shortLink = it->get<std::string>();
    }
    engine::Log::Info("HTTP Response text: " + body);
    if (!callBack) co_return;
    // An answer without a short link is a failure, not a success with nothing to share.
    if (shortLink) callBack(true, *shortLink);
    else callBack(false, "no shortLink");
}

}  // namespace

// The work runs at once when the SDK calls on the main thread and is posted there otherwise. The
// lambda captures nothing, so a posted run does not depend on this object or on the callback's
// argument.
void GameManager::initSuccessCallback(const std::string&) {
    auto run = [] {
        engine::Log::Info("tasdk initSuccessCallback ");
        eventTrackingReady_ = true;
        auto& tracking = sdk::SdkServices::EventTracking();
        tracking.SetDistinctId(sdk::SdkServices::Attribution().DeviceId());
        const std::string userId = tracking.UserId();
        const std::string openId = tracking.OpenId();
        auto& attribution = sdk::SdkServices::TokenAttribution();
        attribution.AddSessionCallbackParameter("ta_product_id", Setting("EventTrackingProductId"));
        attribution.AddSessionCallbackParameter("ta_cid", Setting("EventTrackingChannelId"));
        attribution.AddSessionCallbackParameter("ta_token", userId);
        attribution.AddSessionCallbackParameter("ta_openid", openId);
        // Start comes after the four parameters so that they are in place when the first session
        // begins.
        attribution.Start(Setting("TokenAttributionAppToken"), "production", "info");
        RecordPush::SF_Custom("T01");
        tracking.TrackKey("T01");
    };
    if (engine::MainThread::IsMainThread()) run();
    else engine::MainThread::Post(run);
}

void GameManager::initFailCallback(const std::string& message) {
    engine::Log::Error("tasdk initFailCallback ,message =" + message);
}

void GameManager::AppAnalyticsChecked(const std::string& status) {
    // Any other status ends the start-up here: collection is not switched on, the push handlers
    // are not connected and T01 is not logged.
    if (status != sdk::AppAnalyticsSdk::kDependenciesAvailable) {
        engine::Log::Error("Could not resolve all app-analytics dependencies: " + status);
        return;
    }
    auto& analytics = sdk::SdkServices::AppAnalytics();
    analytics.SetAnalyticsCollectionEnabled(true);
    analytics.SetSessionTimeoutDuration(kAppAnalyticsSessionTimeoutSeconds);
    InitializeFirebase();
    // After the guard is open, so the forwarder lets it through.
    FirebaseAnalyticsLogEvent::LogEvent("T01");
}

void GameManager::InitializeFirebase() {
    auto& push = sdk::SdkServices::PushMessaging();
    // The service notifies on its own threads; the handlers run on the main thread.
    push.ConnectMessageReceived([](const std::string& sender, const sdk::PushMessage& message) {
        // Sender and message are captured by copy, because the references may be gone once the
        // callback returns and the posted task runs later.
        engine::MainThread::Post([sender, message] { OnMessageReceived(sender, message); });
    });
    push.ConnectTokenReceived([](const std::string& sender, const std::string& token) {
        engine::MainThread::Post([sender, token] { OnTokenReceived(sender, token); });
    });
    // Both handlers are connected before subscribing and asking for permission, so a token or
    // message that follows from these calls finds its handler.
    push.SubscribeAsync(kPushTopic);
    push.RequestPermissionAsync();
    if (TestText) TestText->SetText("InitializeFirebase 成功，添加链接回调函数成功");
    isFirebaseInitialized = true;
}

void GameManager::OnTokenReceived(const std::string&, const std::string& token) {
    // The token is a device secret: passed on, never logged.
    sdk::SdkServices::TokenAttribution().SetPushToken(token);
}

void GameManager::OnMessageReceived(const std::string&, const sdk::PushMessage& e) {
    engine::Log::Info("380行 收到通知 MessageId:" + e.messageId);
    engine::Log::Info("Received a new message");
    // The optional fields are logged only when filled, so a data-only message leaves no blank
    // title or body lines.
    if (!e.title.empty()) engine::Log::Info("title: " + e.title);
    if (!e.body.empty()) engine::Log::Info("body: " + e.body);
    if (!e.channelId.empty()) engine::Log::Info("android channel_id: " + e.channelId);
    if (!e.from.empty()) engine::Log::Info("from: " + e.from);
    if (!e.link.empty()) engine::Log::Info("link: " + e.link);
    if (!e.data.empty()) {
        engine::Log::Info("data:");
        for (const auto& [k, v] : e.data) engine::Log::Info("  " + k + ": " + v);
    }
}

void GameManager::OnApplicationFocus(bool hasFocus) {
    // Only the object registered as Instance reports; a second GameManager would otherwise send
    // the same event twice.
    if (Instance.get() != this) return;
    if (hasFocus) {
        UploadGameTime = engine::WallClock::Now();
        // The start of the foreground span, read again when focus is lost. UploadGameTime above
        // holds the wall-clock moment and takes no part in that subtraction.
        foregroundSince_ = engine::Time::unscaledTime();
        return;
    }
    // Monotonic: a wall clock set back or forward does not change the reported time.
    const double elapsed = std::max(0.0, engine::Time::unscaledTime() - foregroundSince_);
    // Event tracking gets whole seconds, rounded down, while analytics gets milliseconds: 12.7
    // seconds are sent as "12" and as "12.700".
    const auto whole = static_cast<long long>(std::floor(elapsed));
    sdk::SdkServices::EventTracking().Track("T02", {{"U", std::to_string(Player::pid)}, {"T", std::to_string(whole)}});
    char duration[32];
    std::snprintf(duration, sizeof duration, "%.3f", elapsed);
    FirebaseAnalyticsLogEvent::LogEvent("T02", "duration", duration);
}

void GameManager::OnApplicationPause(bool paused) {
    if (Instance.get() != this) return;
    engine::Log::Info(std::string("GameManager OnApplicationPause ") + (paused ? "True" : "False"));
    // On other platforms a pause is logged and nothing more.
    if (!engine::Application::isMobilePlatform()) return;
    auto& tracking = sdk::SdkServices::EventTracking();
    if (paused) {
        sdk::SdkServices::GameAnalytics().OnStop();
        tracking.ApplicationWillResignActive();
    } else {
        sdk::SdkServices::GameAnalytics().OnResume();
        tracking.ApplicationDidBecomeActive();
    }
}

void GameManager::OnApplicationQuit() {
    if (Instance.get() != this) return;
    engine::Log::Info("GameManager OnApplicationQuit");
    if (engine::Application::isMobilePlatform()) sdk::SdkServices::GameAnalytics().OnStop();
}

// The result arrives through callBack, not as a return value. The link is copied into the routine,
// so the caller's string need not outlive this call.
void GameManager::GetHTTPRequestShortLink(const std::string& longDynamicLink,
                                          std::function<void(bool success, const std::string& text)> callBack) {
    StartRoutine(ShortLinkRoutine(longDynamicLink, std::move(callBack)));
}

// Three outcomes can be told apart: the id itself, "none" when the SDK answers with an empty id,
// and an empty text when the call throws.
std::string GameManager::GetAdvertisingID() {
    std::string id;
    try {
        id = sdk::SdkServices::AdvertisingId().AdvertisingId();
        if (id.empty()) id = "none";
    } catch (const std::exception& ex) {
        id.clear();
        engine::Log::Info(std::string("GetAdvertisingID()  ex:") + ex.what());
    }
    engine::Log::Info("542行 _strAdvertisingID:" + id);
    return id;
}

}  // namespace bingo
