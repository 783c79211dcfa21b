// The outside services the client talks to (attribution, product analytics, app analytics, event
// tracking, ad mediation, social network), each behind a small interface with only the entry points the
// client uses, and the one lookup of them (SdkServices): every caller, the analytics catalogue and the
// attribution recorder included, reaches a service here, so an installed SDK gets all of its events. The
// default implementations record every call (see SdkRecorder); a real SDK would be another
// implementation. Values and properties are ordered lists: a service gets them in the caller's order.
// Main thread unless a method says otherwise.
#pragma once

#include "engine/core/Engine.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bingo::sdk {

using NamedTexts = std::vector<std::pair<std::string, std::string>>;

// First attribution service: events by name with text values, and its version text.
class AttributionSdk {
public:
    virtual ~AttributionSdk() = default;
    virtual void TrackEvent(const std::string& eventName, const NamedTexts& values) = 0;
    virtual std::string SdkVersion() const = 0;
    virtual std::string DeviceId() const { return {}; }
};

// Second attribution service: events by token, values as callback parameters.
class TokenAttributionSdk {
public:
    virtual ~TokenAttributionSdk() = default;
    virtual void TrackEvent(const std::string& eventToken, const NamedTexts& callbackParameters) = 0;
    virtual void AddSessionCallbackParameter(const std::string& /*key*/, const std::string& /*value*/) {}
    virtual void Start(const std::string& /*appToken*/, const std::string& /*environment*/,
                       const std::string& /*logLevel*/) {}
    // The push token is a device secret: implementations never log it.
    virtual void SetPushToken(const std::string& /*token*/) {}
};

// Product analytics: an account login, the automatic events it sends by itself (flags: 1 application
// start, 2 application end, 16 crash, 32 first install), and events with a map of property values.
class ProductAnalyticsSdk {
public:
    static constexpr int kAutoTrackStart = 1;
    static constexpr int kAutoTrackEnd = 2;
    static constexpr int kAutoTrackCrash = 16;
    static constexpr int kAutoTrackInstall = 32;

    virtual ~ProductAnalyticsSdk() = default;
    virtual void Login(const std::string& accountId) = 0;
    virtual void EnableAutoTrack(int flags) = 0;
    virtual void Track(const std::string& eventName, const nlohmann::ordered_json& properties) = 0;
};

// App analytics: the dependency check, collection switch, session time-out and events.
class AppAnalyticsSdk {
public:
    // The dependency check's status when everything the service needs is there.
    static constexpr const char* kDependenciesAvailable = "available";

    virtual ~AppAnalyticsSdk() = default;
    // done(status) may run on a worker thread; status is kDependenciesAvailable or the reason it is not.
    virtual void CheckAndFixDependencies(std::function<void(const std::string& status)> done) = 0;
    virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
    virtual void SetSessionTimeoutDuration(std::int64_t seconds) = 0;
    virtual void LogEvent(const std::string& eventName, const NamedTexts& parameters) = 0;
};

// Event tracking: start with two callbacks, then events key-only, with one text value, or with text
// properties.
class EventTrackingSdk {
public:
    virtual ~EventTrackingSdk() = default;
    virtual void Init(std::function<void(const std::string&)> onSuccess, std::function<void(const std::string&)> onFail) = 0;
    virtual void TrackKey(const std::string& eventName) = 0;
    virtual void TrackValue(const std::string& eventName, const std::string& value) = 0;
    virtual void Track(const std::string& eventName, const NamedTexts& properties) = 0;
    virtual void SetDistinctId(const std::string& /*id*/) {}
    virtual std::string UserId() { return {}; }
    virtual std::string OpenId() { return {}; }
    // Session calls: the application resigns or regains the foreground, and the end of the activity
    // before a log-out.
    virtual void ApplicationWillResignActive() {}
    virtual void ApplicationDidBecomeActive() {}
    virtual void OnActivityEnd() {}
};

// Game analytics: the session stops (pause, quit) and resumes.
class GameAnalyticsSdk {
public:
    virtual ~GameAnalyticsSdk() = default;
    virtual void OnStop() = 0;
    virtual void OnResume() = 0;
};

// The platform's advertising-id service. AdvertisingId throws std::runtime_error with the reason when the
// service fails or the platform has none; an empty text is a device without an id.
class AdvertisingIdSdk {
public:
    virtual ~AdvertisingIdSdk() = default;
    virtual std::string AdvertisingId() = 0;
};

// A push message as the app-analytics service hands it over; absent parts are empty.
struct PushMessage {
    std::string messageId, title, body, channelId, from, link;
    NamedTexts data;
};

// Push messaging of the app-analytics service: the token and message notifications, which may arrive on
// any thread, a topic subscription and the notification permission ask (their results are not looked at).
class PushMessagingSdk {
public:
    using TokenHandler = std::function<void(const std::string& sender, const std::string& token)>;
    using MessageHandler = std::function<void(const std::string& sender, const PushMessage& message)>;

    virtual ~PushMessagingSdk() = default;
    virtual void ConnectTokenReceived(TokenHandler handler) = 0;
    virtual void ConnectMessageReceived(MessageHandler handler) = 0;
    virtual void SubscribeAsync(const std::string& topic) = 0;
    virtual void RequestPermissionAsync() = 0;
};

// The ad-mediation SDK's notifications, and what one carries.
enum class AdEvent {
    InterstitialLoaded,
    InterstitialLoadFailed,
    InterstitialDisplayFailed,
    InterstitialHidden,
    RewardedLoaded,
    RewardedLoadFailed,
    RewardedDisplayFailed,
    RewardedDisplayed,
    RewardedClicked,
    RewardedHidden,
    RewardedReceivedReward,
};
struct AdNotification {
    std::string adUnitId;
    std::int32_t errorCode = 0;  // load and display failures
    std::string reward;          // a granted reward's text
};

// Ad mediation. The SDK key is a secret: implementations never log or print it.
class AdMediationSdk {
public:
    virtual ~AdMediationSdk() = default;
    virtual void SetInitializedCallback(std::function<void()> onInitialized) = 0;
    virtual void SetSdkKey(const std::string& key) = 0;
    virtual void SetUserId(const std::string& userId) = 0;
    virtual void InitializeSdk() = 0;
    // Adds a handler of one notification; notifications may arrive on any thread.
    virtual void Subscribe(AdEvent event, std::function<void(const AdNotification&)> handler) = 0;
    virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
    virtual void LoadInterstitial(const std::string& adUnitId) = 0;
    virtual bool IsRewardedAdReady(const std::string& adUnitId) = 0;
    virtual bool IsInterstitialReady(const std::string& adUnitId) = 0;
    virtual void ShowRewardedAd(const std::string& adUnitId) = 0;
    virtual void ShowInterstitial(const std::string& adUnitId) = 0;
    virtual void ShowMediationDebugger() = 0;
};

// Social network: Graph requests with a completion (result text, error text; empty error on success).
class SocialSdk {
public:
    virtual ~SocialSdk() = default;
    virtual void GraphRequest(const std::string& path, const std::string& method,
                              std::function<void(const std::string& result, const std::string& error)> done) = 0;
};

// Crash reports: custom keys and log lines that go with the next report.
class CrashReportSdk {
public:
    virtual ~CrashReportSdk() = default;
    virtual void SetCustomKey(const std::string& key, const std::string& value) = 0;
    virtual void Log(const std::string& text) = 0;
};

// The deep-link service: the link-received notification, on any thread.
class DeepLinkSdk {
public:
    virtual ~DeepLinkSdk() = default;
    // Returns an id for Unsubscribe (never 0).
    virtual std::uint64_t Subscribe(std::function<void(const std::string& link)> onLink) = 0;
    virtual void Unsubscribe(std::uint64_t id) = 0;
};

// The service locator: the installed implementation of each service (recording ones by default).
class SdkServices {
public:
    static AttributionSdk& Attribution();
    static TokenAttributionSdk& TokenAttribution();
    static ProductAnalyticsSdk& ProductAnalytics();
    static AppAnalyticsSdk& AppAnalytics();
    static EventTrackingSdk& EventTracking();
    static AdMediationSdk& AdMediation();
    static SocialSdk& Social();
    static DeepLinkSdk& DeepLinks();
    static CrashReportSdk& CrashReport();
    static GameAnalyticsSdk& GameAnalytics();
    static AdvertisingIdSdk& AdvertisingId();
    static PushMessagingSdk& PushMessaging();

    static void Install(std::shared_ptr<AttributionSdk> s);
    static void Install(std::shared_ptr<TokenAttributionSdk> s);
    static void Install(std::shared_ptr<ProductAnalyticsSdk> s);
    static void Install(std::shared_ptr<AppAnalyticsSdk> s);
    static void Install(std::shared_ptr<EventTrackingSdk> s);
    static void Install(std::shared_ptr<AdMediationSdk> s);
    static void Install(std::shared_ptr<SocialSdk> s);
    static void Install(std::shared_ptr<DeepLinkSdk> s);
    static void Install(std::shared_ptr<CrashReportSdk> s);
    static void Install(std::shared_ptr<GameAnalyticsSdk> s);
    static void Install(std::shared_ptr<AdvertisingIdSdk> s);
    static void Install(std::shared_ptr<PushMessagingSdk> s);

    static void ResetStatics();  // recording implementations again, records emptied
};
ENGINE_RESET_HOOK(SdkServices);

}  // namespace bingo::sdk
