// The outside services the client talks to (attribution, product analytics, app analytics, event
// tracking, ad mediation, social network), each behind a small interface with only the entry points the
// client uses. The default implementations record every call (see SdkRecorder); a real SDK would be
// another implementation. Main thread unless a method says otherwise.
#pragma once

#include "engine/core/Engine.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bingo::sdk {

using TextMap = std::map<std::string, std::string>;
using NamedTexts = std::vector<std::pair<std::string, std::string>>;

// First attribution service: events by name with text values.
class AttributionSdk {
public:
    virtual ~AttributionSdk() = default;
    virtual void TrackEvent(const std::string& eventName, const TextMap& values) = 0;
};

// Second attribution service: events by token, values as callback parameters.
class TokenAttributionSdk {
public:
    virtual ~TokenAttributionSdk() = default;
    virtual void TrackEvent(const std::string& eventToken, const TextMap& callbackParameters) = 0;
};

// Product analytics: an account login and events with a map of property values.
class ProductAnalyticsSdk {
public:
    virtual ~ProductAnalyticsSdk() = default;
    virtual void Login(const std::string& accountId) = 0;
    virtual void Track(const std::string& eventName, const nlohmann::ordered_json& properties) = 0;
};

// App analytics with push messaging: the dependency check, collection switch, events and messaging set-up.
class AppAnalyticsSdk {
public:
    virtual ~AppAnalyticsSdk() = default;
    // done(available) may run on a worker thread.
    virtual void CheckAndFixDependencies(std::function<void(bool available)> done) = 0;
    virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
    virtual void LogEvent(const std::string& eventName, const NamedTexts& parameters) = 0;
    virtual void InitializeMessaging() = 0;
};

// Event tracking: start with two callbacks, then events with text properties.
class EventTrackingSdk {
public:
    virtual ~EventTrackingSdk() = default;
    virtual void Init(std::function<void(const std::string&)> onSuccess, std::function<void(const std::string&)> onFail) = 0;
    virtual void Track(const std::string& eventName, const TextMap& properties) = 0;
};

// Ad mediation. The SDK key is a secret: implementations never log or print it.
class AdMediationSdk {
public:
    virtual ~AdMediationSdk() = default;
    virtual void SetInitializedCallback(std::function<void()> onInitialized) = 0;
    virtual void SetSdkKey(const std::string& key) = 0;
    virtual void SetUserId(const std::string& userId) = 0;
    virtual void InitializeSdk() = 0;
    virtual void ShowRewardedAd(const std::string& placement) = 0;
};

// Social network: Graph requests with a completion (result text, error text; empty error on success).
class SocialSdk {
public:
    virtual ~SocialSdk() = default;
    virtual void GraphRequest(const std::string& path, const std::string& method,
                              std::function<void(const std::string& result, const std::string& error)> done) = 0;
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

    static void Install(std::shared_ptr<AttributionSdk> s);
    static void Install(std::shared_ptr<TokenAttributionSdk> s);
    static void Install(std::shared_ptr<ProductAnalyticsSdk> s);
    static void Install(std::shared_ptr<AppAnalyticsSdk> s);
    static void Install(std::shared_ptr<EventTrackingSdk> s);
    static void Install(std::shared_ptr<AdMediationSdk> s);
    static void Install(std::shared_ptr<SocialSdk> s);

    static void ResetStatics();  // recording implementations again, records emptied
};
ENGINE_RESET_HOOK(SdkServices);

}  // namespace bingo::sdk
