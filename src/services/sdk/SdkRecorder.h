// The recording stand-ins of the outside services: every call is kept as one record (service, call,
// arguments) that tests assert on, and logged in one line with secrets masked.
#pragma once

#include "engine/core/Engine.h"

#include "services/sdk/SdkServices.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace bingo::sdk {

struct SdkCall {
    std::string service;  // "Attribution", "TokenAttribution", "ProductAnalytics", ...
    std::string call;     // the interface method's name
    nlohmann::ordered_json args;
};

class SdkRecorder {
public:
    // Any thread (the app-analytics completion may run on a worker).
    static void Record(SdkCall call);
    static std::vector<SdkCall> Calls();
    static std::vector<SdkCall> CallsOf(const std::string& service, const std::string& call = {});
    static void Clear();

    // How the recording app-analytics check answers ("available", or another status such as
    // "unavailable-missing"), and the graph request's canned reply.
    static void SetDependenciesAvailable(bool available);
    static void SetDependencyStatus(std::string status);
    static bool DependenciesAvailable();
    static std::string DependencyStatus();
    static void SetGraphReply(std::string result, std::string error);
    static std::pair<std::string, std::string> GraphReply();

    static void ResetStatics() { Clear(); }
};
ENGINE_RESET_HOOK(SdkRecorder);

// Recording implementations; SdkServices installs these by default.
// Ordered values and properties are recorded as JSON objects in their order.
class RecordingAttribution : public AttributionSdk {
public:
    void TrackEvent(const std::string& eventName, const NamedTexts& values) override;
    std::string SdkVersion() const override { return "1.0.0"; }
    std::string DeviceId() const override { return "attribution-device-1"; }
};
class RecordingTokenAttribution : public TokenAttributionSdk {
public:
    void TrackEvent(const std::string& eventToken, const NamedTexts& callbackParameters) override;
    void AddSessionCallbackParameter(const std::string& key, const std::string& value) override;
    void Start(const std::string& appToken, const std::string& environment, const std::string& logLevel) override;
    void SetPushToken(const std::string& token) override;  // records only that a token was given
};
class RecordingProductAnalytics : public ProductAnalyticsSdk {
public:
    void Login(const std::string& accountId) override;
    void EnableAutoTrack(int flags) override;
    void Track(const std::string& eventName, const nlohmann::ordered_json& properties) override;
};
class RecordingAppAnalytics : public AppAnalyticsSdk {
public:
    void CheckAndFixDependencies(std::function<void(const std::string&)> done) override;
    void SetAnalyticsCollectionEnabled(bool enabled) override;
    void SetSessionTimeoutDuration(std::int64_t seconds) override;
    void LogEvent(const std::string& eventName, const NamedTexts& parameters) override;
};
// Records the connections, the subscription and the permission ask; tests fire token and message
// notifications on the thread they call from, as the service does.
class RecordingPushMessaging : public PushMessagingSdk {
public:
    void ConnectTokenReceived(TokenHandler handler) override;
    void ConnectMessageReceived(MessageHandler handler) override;
    void SubscribeAsync(const std::string& topic) override;
    void RequestPermissionAsync() override;

    // Tests: a token or a message handed to every connected handler on the calling thread (any thread).
    void FireToken(const std::string& sender, const std::string& token);
    void FireMessage(const std::string& sender, const PushMessage& message);

private:
    std::mutex mutex_;
    std::vector<TokenHandler> tokenHandlers_;
    std::vector<MessageHandler> messageHandlers_;
};
class RecordingEventTracking : public EventTrackingSdk {
public:
    void Init(std::function<void(const std::string&)> onSuccess, std::function<void(const std::string&)> onFail) override;
    void TrackKey(const std::string& eventName) override;
    void TrackValue(const std::string& eventName, const std::string& value) override;
    void Track(const std::string& eventName, const NamedTexts& properties) override;
    void SetDistinctId(const std::string& id) override;
    std::string UserId() override { return "ta-user-1"; }
    std::string OpenId() override { return "ta-open-1"; }
    void ApplicationWillResignActive() override;
    void ApplicationDidBecomeActive() override;
    void OnActivityEnd() override;
};
class RecordingGameAnalytics : public GameAnalyticsSdk {
public:
    void OnStop() override;
    void OnResume() override;
};
// Answers as told: an id (the default "00000000-0000-0000-0000-000000000001"), an empty id, or a failure.
class RecordingAdvertisingId : public AdvertisingIdSdk {
public:
    std::string AdvertisingId() override;
    void SetId(std::string id);
    void SetFailure(std::string reason);

private:
    std::mutex mutex_;
    std::string id_ = "00000000-0000-0000-0000-000000000001";
    std::string failure_;
};
class RecordingCrashReport : public CrashReportSdk {
public:
    void SetCustomKey(const std::string& key, const std::string& value) override;
    void Log(const std::string& text) override;
};
class RecordingAdMediation : public AdMediationSdk {
public:
    void SetInitializedCallback(std::function<void()> onInitialized) override;
    void SetSdkKey(const std::string& key) override;
    void SetUserId(const std::string& userId) override;
    void InitializeSdk() override;  // records, then calls the initialised callback
    void Subscribe(AdEvent event, std::function<void(const AdNotification&)> handler) override;
    void LoadRewardedAd(const std::string& adUnitId) override;
    void LoadInterstitial(const std::string& adUnitId) override;
    bool IsRewardedAdReady(const std::string& adUnitId) override;
    bool IsInterstitialReady(const std::string& adUnitId) override;
    void ShowRewardedAd(const std::string& adUnitId) override;
    void ShowInterstitial(const std::string& adUnitId) override;
    void ShowMediationDebugger() override;

    // Tests: whether a unit has an ad loaded, and a notification fired on the calling thread (any thread).
    void SetReady(const std::string& adUnitId, bool ready);
    void Fire(AdEvent event, const AdNotification& notification);
    std::size_t HandlerCount(AdEvent event);

private:
    std::mutex mutex_;
    std::function<void()> onInitialized_;
    std::map<AdEvent, std::vector<std::function<void(const AdNotification&)>>> handlers_;
    std::map<std::string, bool> ready_;
};
class RecordingSocial : public SocialSdk {
public:
    // Records and answers at once with the canned reply.
    void GraphRequest(const std::string& path, const std::string& method,
                      std::function<void(const std::string&, const std::string&)> done) override;
};

class RecordingDeepLinks : public DeepLinkSdk {
public:
    std::uint64_t Subscribe(std::function<void(const std::string&)> onLink) override;
    void Unsubscribe(std::uint64_t id) override;
    // Tests: a received link, handed to every subscriber on the calling thread (any thread).
    void Fire(const std::string& link);
    std::size_t SubscriberCount();

private:
    std::mutex mutex_;
    std::uint64_t next_ = 1;
    std::map<std::uint64_t, std::function<void(const std::string&)>> subscribers_;
};

}  // namespace bingo::sdk
