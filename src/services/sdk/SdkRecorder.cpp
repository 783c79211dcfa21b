// Recording stand-ins and the service locator.
#include "services/sdk/SdkRecorder.h"

#include "engine/core/Log.h"

#include <stdexcept>

namespace bingo::sdk {
namespace {

struct RecorderState {
    std::mutex mutex;
    std::vector<SdkCall> calls;
    std::string dependencyStatus = AppAnalyticsSdk::kDependenciesAvailable;
    std::string graphResult = "{}", graphError;
};

// Built on first use, so a call made during another file's static initialisation still finds a
// constructed state.
RecorderState& R() {
    static RecorderState state;
    return state;
}

// Ordered values as a JSON object in their order (a repeated key keeps its first place).
nlohmann::ordered_json ToObject(const NamedTexts& list) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    // Assignment by key means the last value wins: a=1, b=2, a=3 becomes {"a":"3","b":"2"}.
    for (const auto& [k, v] : list) j[k] = v;
    return j;
}

// Keeps every pair, repeated names included, as an array of two-element arrays: a=1, a=2 becomes
// [["a","1"],["a","2"]].
nlohmann::ordered_json ToJson(const NamedTexts& list) {
    nlohmann::ordered_json j = nlohmann::ordered_json::array();
    for (const auto& [k, v] : list) j.push_back({k, v});
    return j;
}

}  // namespace

// Logs first and stores second, so the mutex is not held while the text is built and written. The
// arguments must be valid UTF-8: dump() throws on other text, and the call is then not stored.
// With several threads the log order can differ from the stored order.
void SdkRecorder::Record(SdkCall call) {
    // The line holds only what the record holds, and records never hold a secret.
    engine::Log::Info("SDK " + call.service + "." + call.call + " " + call.args.dump());
    RecorderState& r = R();
    std::lock_guard lock(r.mutex);
    // The move has to come after the log line, which still reads the call's fields.
    r.calls.push_back(std::move(call));
}

// Returns a copy made under the lock, so a test can walk it while other threads go on recording.
std::vector<SdkCall> SdkRecorder::Calls() {
    RecorderState& r = R();
    std::lock_guard lock(r.mutex);
    return r.calls;
}

std::vector<SdkCall> SdkRecorder::CallsOf(const std::string& service, const std::string& call) {
    std::vector<SdkCall> out;
    // Calls() yields a private copy, so moving matches out of it leaves the stored records whole.
    for (auto& c : Calls()) {
        // An empty call name matches every call of the service.
        if (c.service == service && (call.empty() || c.call == call)) out.push_back(std::move(c));
    }
    return out;
}

// Puts the canned answers back to their defaults along with emptying the list, so one test's setup
// does not reach the next. Installed services and their handlers are untouched;
// SdkServices::ResetStatics replaces those.
void SdkRecorder::Clear() {
    RecorderState& r = R();
    std::lock_guard lock(r.mutex);
    r.calls.clear();
    r.dependencyStatus = AppAnalyticsSdk::kDependenciesAvailable;
    r.graphResult = "{}";
    r.graphError.clear();
}

void SdkRecorder::SetDependenciesAvailable(bool available) {
    // Leaves the locking to SetDependencyStatus; the mutex is not recursive, so taking it here as
    // well would deadlock.
    SetDependencyStatus(available ? AppAnalyticsSdk::kDependenciesAvailable : "unavailable-missing");
}

void SdkRecorder::SetDependencyStatus(std::string status) {
    std::lock_guard lock(R().mutex);
    R().dependencyStatus = std::move(status);
}

// Only the exact available text counts; any other status, an empty one included, reads as
// unavailable.
bool SdkRecorder::DependenciesAvailable() { return DependencyStatus() == AppAnalyticsSdk::kDependenciesAvailable; }

std::string SdkRecorder::DependencyStatus() {
    std::lock_guard lock(R().mutex);
    // The returned copy is made before the guard releases the mutex.
    return R().dependencyStatus;
}

// Result and error change under one lock, so GraphReply cannot pair a new result with an old
// error.
void SdkRecorder::SetGraphReply(std::string result, std::string error) {
    std::lock_guard lock(R().mutex);
    R().graphResult = std::move(result);
    R().graphError = std::move(error);
}

std::pair<std::string, std::string> SdkRecorder::GraphReply() {
    std::lock_guard lock(R().mutex);
    return {R().graphResult, R().graphError};
}

void RecordingAttribution::TrackEvent(const std::string& eventName, const NamedTexts& values) {
    SdkRecorder::Record({"Attribution", "TrackEvent", {{"event", eventName}, {"values", ToObject(values)}}});
}

void RecordingTokenAttribution::TrackEvent(const std::string& eventToken, const NamedTexts& callbackParameters) {
    SdkRecorder::Record({"TokenAttribution", "TrackEvent",
                         {{"token", eventToken}, {"callbackParameters", ToObject(callbackParameters)}}});
}

void RecordingProductAnalytics::Login(const std::string& accountId) {
    SdkRecorder::Record({"ProductAnalytics", "Login", {{"accountId", accountId}}});
}

void RecordingProductAnalytics::EnableAutoTrack(int flags) {
    SdkRecorder::Record({"ProductAnalytics", "EnableAutoTrack", {{"flags", flags}}});
}

void RecordingProductAnalytics::Track(const std::string& eventName, const nlohmann::ordered_json& properties) {
    SdkRecorder::Record({"ProductAnalytics", "Track", {{"event", eventName}, {"properties", properties}}});
}

void RecordingAppAnalytics::CheckAndFixDependencies(std::function<void(const std::string&)> done) {
    // Read once, so the record and the callback report the same status even if another thread
    // changes it in between.
    const std::string status = SdkRecorder::DependencyStatus();
    SdkRecorder::Record({"AppAnalytics", "CheckAndFixDependencies",
                         {{"available", status == kDependenciesAvailable}, {"status", status}}});
    // Runs on the caller's thread before this method returns, so callers must cope with an answer
    // that arrives inside the call.
    if (done) done(status);
}

void RecordingAppAnalytics::SetAnalyticsCollectionEnabled(bool enabled) {
    SdkRecorder::Record({"AppAnalytics", "SetAnalyticsCollectionEnabled", {{"enabled", enabled}}});
}

void RecordingAppAnalytics::LogEvent(const std::string& eventName, const NamedTexts& parameters) {
    // Uses the array form, unlike the other event senders, so tests see repeated parameter names
    // and must compare pairs rather than look up keys.
    SdkRecorder::Record({"AppAnalytics", "LogEvent", {{"event", eventName}, {"parameters", ToJson(parameters)}}});
}

void RecordingAppAnalytics::SetSessionTimeoutDuration(std::int64_t seconds) {
    SdkRecorder::Record({"AppAnalytics", "SetSessionTimeoutDuration", {{"seconds", seconds}}});
}

void RecordingPushMessaging::ConnectTokenReceived(TokenHandler handler) {
    SdkRecorder::Record({"PushMessaging", "ConnectTokenReceived", nlohmann::ordered_json::object()});
    std::lock_guard lock(mutex_);
    tokenHandlers_.push_back(std::move(handler));
}

void RecordingPushMessaging::ConnectMessageReceived(MessageHandler handler) {
    SdkRecorder::Record({"PushMessaging", "ConnectMessageReceived", nlohmann::ordered_json::object()});
    std::lock_guard lock(mutex_);
    messageHandlers_.push_back(std::move(handler));
}

void RecordingPushMessaging::SubscribeAsync(const std::string& topic) {
    SdkRecorder::Record({"PushMessaging", "SubscribeAsync", {{"topic", topic}}});
}

void RecordingPushMessaging::RequestPermissionAsync() {
    SdkRecorder::Record({"PushMessaging", "RequestPermissionAsync", nlohmann::ordered_json::object()});
}

void RecordingPushMessaging::FireToken(const std::string& sender, const std::string& token) {
    std::vector<TokenHandler> list;
    {
        std::lock_guard lock(mutex_);
        // Handlers run from a copy with the mutex released, so one may connect another handler
        // without deadlock; the new one first hears the next token.
        list = tokenHandlers_;
    }
    for (const auto& fn : list) {
        // Calling an empty std::function would throw, so empty handlers are skipped.
        if (fn) fn(sender, token);
    }
}

void RecordingPushMessaging::FireMessage(const std::string& sender, const PushMessage& message) {
    std::vector<MessageHandler> list;
    {
        std::lock_guard lock(mutex_);
        // The same copy-then-call order as in FireToken, so a handler may connect further
        // handlers.
        list = messageHandlers_;
    }
    for (const auto& fn : list) {
        if (fn) fn(sender, message);
    }
}

void RecordingEventTracking::Init(std::function<void(const std::string&)> onSuccess,
                                  std::function<void(const std::string&)> onFail) {
    SdkRecorder::Record({"EventTracking", "Init",
                         {{"onSuccess", static_cast<bool>(onSuccess)}, {"onFail", static_cast<bool>(onFail)}}});
}

void RecordingEventTracking::TrackKey(const std::string& eventName) {
    SdkRecorder::Record({"EventTracking", "TrackKey", {{"event", eventName}}});
}

void RecordingEventTracking::TrackValue(const std::string& eventName, const std::string& value) {
    SdkRecorder::Record({"EventTracking", "TrackValue", {{"event", eventName}, {"value", value}}});
}

void RecordingEventTracking::Track(const std::string& eventName, const NamedTexts& properties) {
    SdkRecorder::Record({"EventTracking", "Track", {{"event", eventName}, {"properties", ToObject(properties)}}});
}

void RecordingTokenAttribution::AddSessionCallbackParameter(const std::string& key, const std::string& value) {
    SdkRecorder::Record({"TokenAttribution", "AddSessionCallbackParameter", {{"key", key}, {"value", value}}});
}

void RecordingTokenAttribution::Start(const std::string& appToken, const std::string& environment,
                                      const std::string& logLevel) {
    SdkRecorder::Record({"TokenAttribution", "Start",
                         {{"appToken", appToken}, {"environment", environment}, {"logLevel", logLevel}}});
}

void RecordingTokenAttribution::SetPushToken(const std::string& token) {
    // An empty token stays empty in the record, so tests can tell a missing token from a given one
    // without seeing its value.
    SdkRecorder::Record({"TokenAttribution", "SetPushToken", {{"token", token.empty() ? "" : "***"}}});
}

void RecordingEventTracking::SetDistinctId(const std::string& id) {
    SdkRecorder::Record({"EventTracking", "SetDistinctId", {{"id", id}}});
}

void RecordingEventTracking::ApplicationWillResignActive() {
    SdkRecorder::Record({"EventTracking", "ApplicationWillResignActive", nlohmann::ordered_json::object()});
}

void RecordingEventTracking::ApplicationDidBecomeActive() {
    SdkRecorder::Record({"EventTracking", "ApplicationDidBecomeActive", nlohmann::ordered_json::object()});
}

void RecordingEventTracking::OnActivityEnd() {
    SdkRecorder::Record({"EventTracking", "OnActivityEnd", nlohmann::ordered_json::object()});
}

void RecordingGameAnalytics::OnStop() {
    SdkRecorder::Record({"GameAnalytics", "OnStop", nlohmann::ordered_json::object()});
}

void RecordingGameAnalytics::OnResume() {
    SdkRecorder::Record({"GameAnalytics", "OnResume", nlohmann::ordered_json::object()});
}

// Takes id and failure together under the lock, then works on the copies. A set failure wins over
// the id, and an empty id is returned as it is, without an exception.
std::string RecordingAdvertisingId::AdvertisingId() {
    std::string id, failure;
    {
        std::lock_guard lock(mutex_);
        id = id_;
        failure = failure_;
    }
    // Recorded before the throw, so failed queries show up in the list too.
    SdkRecorder::Record({"AdvertisingId", "AdvertisingId", {{"failed", !failure.empty()}}});
    if (!failure.empty()) throw std::runtime_error(failure);
    return id;
}

void RecordingAdvertisingId::SetId(std::string id) {
    std::lock_guard lock(mutex_);
    id_ = std::move(id);
    // Clearing the failure lets the latest setter decide: SetFailure followed by SetId answers
    // with the id again.
    failure_.clear();
}

void RecordingAdvertisingId::SetFailure(std::string reason) {
    std::lock_guard lock(mutex_);
    // A non-empty failure_ is what marks the failing state, so an empty reason needs a substitute
    // text or the query would succeed.
    failure_ = reason.empty() ? std::string("advertising-id service unavailable") : std::move(reason);
}

// Holds a single callback: a second call replaces the first, whereas Subscribe adds to a list.
void RecordingAdMediation::SetInitializedCallback(std::function<void()> onInitialized) {
    onInitialized_ = std::move(onInitialized);
    SdkRecorder::Record({"AdMediation", "SetInitializedCallback", nlohmann::ordered_json::object()});
}

void RecordingAdMediation::SetSdkKey(const std::string& key) {
    // Only whether a key was given: the key itself is a secret.
    SdkRecorder::Record({"AdMediation", "SetSdkKey", {{"key", key.empty() ? "" : "***"}}});
}

void RecordingAdMediation::SetUserId(const std::string& userId) {
    SdkRecorder::Record({"AdMediation", "SetUserId", {{"userId", userId}}});
}

void RecordingAdMediation::InitializeSdk() {
    SdkRecorder::Record({"AdMediation", "InitializeSdk", nlohmann::ordered_json::object()});
    // Runs inside the call, so the callback must be set beforehand; one set later is not called
    // until the next InitializeSdk. Each further call notifies again.
    if (onInitialized_) onInitialized_();
}

// Leaves no record; tests check subscriptions through HandlerCount. Subscribing the same handler
// twice makes it run twice per notification.
void RecordingAdMediation::Subscribe(AdEvent event, std::function<void(const AdNotification&)> handler) {
    {
        std::lock_guard lock(mutex_);
        handlers_[event].push_back(std::move(handler));
    }
}

// Loading only leaves a record: it neither marks the unit ready nor notifies anyone. A test plays
// the network's part with SetReady and Fire.
void RecordingAdMediation::LoadRewardedAd(const std::string& adUnitId) {
    SdkRecorder::Record({"AdMediation", "LoadRewardedAd", {{"adUnitId", adUnitId}}});
}

void RecordingAdMediation::LoadInterstitial(const std::string& adUnitId) {
    SdkRecorder::Record({"AdMediation", "LoadInterstitial", {{"adUnitId", adUnitId}}});
}

bool RecordingAdMediation::IsRewardedAdReady(const std::string& adUnitId) {
    std::lock_guard lock(mutex_);
    // Uses find so that a query adds no entry; a unit that was never set counts as not ready.
    auto it = ready_.find(adUnitId);
    return it != ready_.end() && it->second;
}

// Both ad kinds share one readiness map, so SetReady on an id answers for rewarded and
// interstitial queries alike.
bool RecordingAdMediation::IsInterstitialReady(const std::string& adUnitId) { return IsRewardedAdReady(adUnitId); }

// Does not look at readiness or use it up: the unit stays ready until SetReady says otherwise, and
// display or reward notifications come only from Fire.
void RecordingAdMediation::ShowRewardedAd(const std::string& adUnitId) {
    SdkRecorder::Record({"AdMediation", "ShowRewardedAd", {{"adUnitId", adUnitId}}});
}

void RecordingAdMediation::ShowInterstitial(const std::string& adUnitId) {
    SdkRecorder::Record({"AdMediation", "ShowInterstitial", {{"adUnitId", adUnitId}}});
}

void RecordingAdMediation::ShowMediationDebugger() {
    SdkRecorder::Record({"AdMediation", "ShowMediationDebugger", nlohmann::ordered_json::object()});
}

void RecordingAdMediation::SetReady(const std::string& adUnitId, bool ready) {
    std::lock_guard lock(mutex_);
    ready_[adUnitId] = ready;
}

void RecordingAdMediation::Fire(AdEvent event, const AdNotification& notification) {
    std::vector<std::function<void(const AdNotification&)>> list;
    {
        std::lock_guard lock(mutex_);
        // Copied under the lock and called without it, so a handler may subscribe, query readiness
        // or fire again. Indexing an event nobody subscribed to adds an empty list, which changes
        // no count.
        list = handlers_[event];
    }
    for (const auto& h : list) {
        if (h) h(notification);
    }
}

std::size_t RecordingAdMediation::HandlerCount(AdEvent event) {
    std::lock_guard lock(mutex_);
    // Empty handlers are counted as well, though Fire skips them.
    return handlers_[event].size();
}

void RecordingCrashReport::SetCustomKey(const std::string& key, const std::string& value) {
    SdkRecorder::Record({"CrashReport", "SetCustomKey", {{"key", key}, {"value", value}}});
}

void RecordingCrashReport::Log(const std::string& text) { SdkRecorder::Record({"CrashReport", "Log", {{"text", text}}}); }

std::uint64_t RecordingDeepLinks::Subscribe(std::function<void(const std::string&)> onLink) {
    std::lock_guard lock(mutex_);
    // Ids count up from 1 and are not reused after Unsubscribe, so a stale id cannot remove a
    // later subscriber, and 0 is never handed out.
    const std::uint64_t id = next_++;
    subscribers_[id] = std::move(onLink);
    return id;
}

// An unknown or already removed id does nothing. A Fire that has already taken its copy still
// calls the removed subscriber.
void RecordingDeepLinks::Unsubscribe(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    subscribers_.erase(id);
}

void RecordingDeepLinks::Fire(const std::string& link) {
    std::vector<std::function<void(const std::string&)>> list;
    {
        std::lock_guard lock(mutex_);
        // The map is ordered by id, so subscribers are called in the order they subscribed.
        for (const auto& [id, fn] : subscribers_) list.push_back(fn);
    }
    for (const auto& fn : list) {
        if (fn) fn(link);
    }
}

std::size_t RecordingDeepLinks::SubscriberCount() {
    std::lock_guard lock(mutex_);
    return subscribers_.size();
}

void RecordingSocial::GraphRequest(const std::string& path, const std::string& method,
                                   std::function<void(const std::string&, const std::string&)> done) {
    SdkRecorder::Record({"Social", "GraphRequest", {{"path", path}, {"method", method}}});
    // The reply is copied out before the callback runs, so the callback may set another reply or
    // send another request; a new reply applies from the next request on.
    const auto [result, error] = SdkRecorder::GraphReply();
    if (done) done(result, error);
}

namespace {

struct Installed {
    std::shared_ptr<AttributionSdk> attribution = std::make_shared<RecordingAttribution>();
    std::shared_ptr<TokenAttributionSdk> tokenAttribution = std::make_shared<RecordingTokenAttribution>();
    std::shared_ptr<ProductAnalyticsSdk> productAnalytics = std::make_shared<RecordingProductAnalytics>();
    std::shared_ptr<AppAnalyticsSdk> appAnalytics = std::make_shared<RecordingAppAnalytics>();
    std::shared_ptr<EventTrackingSdk> eventTracking = std::make_shared<RecordingEventTracking>();
    std::shared_ptr<AdMediationSdk> adMediation = std::make_shared<RecordingAdMediation>();
    std::shared_ptr<SocialSdk> social = std::make_shared<RecordingSocial>();
    std::shared_ptr<CrashReportSdk> crashReport = std::make_shared<RecordingCrashReport>();
    std::shared_ptr<DeepLinkSdk> deepLinks = std::make_shared<RecordingDeepLinks>();
    std::shared_ptr<GameAnalyticsSdk> gameAnalytics = std::make_shared<RecordingGameAnalytics>();
    std::shared_ptr<AdvertisingIdSdk> advertisingId = std::make_shared<RecordingAdvertisingId>();
    std::shared_ptr<PushMessagingSdk> pushMessaging = std::make_shared<RecordingPushMessaging>();
};

Installed& I() {
    static Installed installed;
    return installed;
}

}  // namespace

// The accessors can dereference unchecked because every slot starts filled and Install ignores
// null. Fetch the service for each use rather than keeping the reference: Install or ResetStatics
// may destroy the object behind it.
AttributionSdk& SdkServices::Attribution() { return *I().attribution; }
TokenAttributionSdk& SdkServices::TokenAttribution() { return *I().tokenAttribution; }
ProductAnalyticsSdk& SdkServices::ProductAnalytics() { return *I().productAnalytics; }
AppAnalyticsSdk& SdkServices::AppAnalytics() { return *I().appAnalytics; }
EventTrackingSdk& SdkServices::EventTracking() { return *I().eventTracking; }
AdMediationSdk& SdkServices::AdMediation() { return *I().adMediation; }
SocialSdk& SdkServices::Social() { return *I().social; }
DeepLinkSdk& SdkServices::DeepLinks() { return *I().deepLinks; }
CrashReportSdk& SdkServices::CrashReport() { return *I().crashReport; }
GameAnalyticsSdk& SdkServices::GameAnalytics() { return *I().gameAnalytics; }
AdvertisingIdSdk& SdkServices::AdvertisingId() { return *I().advertisingId; }
PushMessagingSdk& SdkServices::PushMessaging() { return *I().pushMessaging; }

// The argument's interface type picks the overload and with it the slot; a null pointer leaves the
// current service in place. Handlers registered with the replaced service are not carried over.
void SdkServices::Install(std::shared_ptr<AttributionSdk> s) { if (s) I().attribution = std::move(s); }
void SdkServices::Install(std::shared_ptr<TokenAttributionSdk> s) { if (s) I().tokenAttribution = std::move(s); }
void SdkServices::Install(std::shared_ptr<ProductAnalyticsSdk> s) { if (s) I().productAnalytics = std::move(s); }
void SdkServices::Install(std::shared_ptr<AppAnalyticsSdk> s) { if (s) I().appAnalytics = std::move(s); }
void SdkServices::Install(std::shared_ptr<EventTrackingSdk> s) { if (s) I().eventTracking = std::move(s); }
void SdkServices::Install(std::shared_ptr<AdMediationSdk> s) { if (s) I().adMediation = std::move(s); }
void SdkServices::Install(std::shared_ptr<SocialSdk> s) { if (s) I().social = std::move(s); }
void SdkServices::Install(std::shared_ptr<DeepLinkSdk> s) { if (s) I().deepLinks = std::move(s); }
void SdkServices::Install(std::shared_ptr<CrashReportSdk> s) { if (s) I().crashReport = std::move(s); }
void SdkServices::Install(std::shared_ptr<GameAnalyticsSdk> s) { if (s) I().gameAnalytics = std::move(s); }
void SdkServices::Install(std::shared_ptr<AdvertisingIdSdk> s) { if (s) I().advertisingId = std::move(s); }
void SdkServices::Install(std::shared_ptr<PushMessagingSdk> s) { if (s) I().pushMessaging = std::move(s); }

void SdkServices::ResetStatics() {
    // Swapping the whole set drops handlers, ready units and advertising-id settings along with
    // the old objects. Clearing comes second, so it also removes whatever a replaced service
    // records while being destroyed.
    I() = Installed{};
    SdkRecorder::Clear();
}

}  // namespace bingo::sdk
