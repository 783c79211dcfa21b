// The application object's SDK callbacks: the event-tracking start, push token and messages, and the
// focus, pause and quit handlers.
#include "startup/GameManager.h"

#include "base/BuildSettings.h"
#include "base/Player.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "services/RecordPush.h"
#include "services/sdk/FirebaseAnalyticsLogEvent.h"
#include "services/sdk/SdkRecorder.h"

#include <cmath>
#include <cstdio>

namespace bingo {
namespace {

std::string Setting(const char* key) { return BuildSettings::GetString(key).value_or(std::string()); }

}  // namespace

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

void GameManager::OnTokenReceived(const std::string&, const std::string& token) {
    // The token is a device secret: passed on, never logged.
    sdk::SdkServices::TokenAttribution().SetPushToken(token);
}

void GameManager::OnMessageReceived(const std::string&, const sdk::PushMessage& e) {
    engine::Log::Info("380行 收到通知 MessageId:" + e.messageId);
    engine::Log::Info("Received a new message");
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
    if (Instance.get() != this) return;
    if (hasFocus) {
        UploadGameTime = engine::WallClock::Now();
        foregroundSince_ = engine::Time::unscaledTime();
        return;
    }
    // Monotonic: a wall clock set back or forward does not change the reported time.
    const double elapsed = std::max(0.0, engine::Time::unscaledTime() - foregroundSince_);
    const auto whole = static_cast<long long>(std::floor(elapsed));
    sdk::SdkServices::EventTracking().Track("T02", {{"U", std::to_string(Player::pid)}, {"T", std::to_string(whole)}});
    char duration[32];
    std::snprintf(duration, sizeof duration, "%.3f", elapsed);
    FirebaseAnalyticsLogEvent::LogEvent("T02", "duration", duration);
}

void GameManager::OnApplicationPause(bool paused) {
    if (Instance.get() != this) return;
    engine::Log::Info(std::string("GameManager OnApplicationPause ") + (paused ? "True" : "False"));
    if (!engine::Application::isMobilePlatform()) return;
    sdk::SdkRecorder::Record({"GameAnalytics", paused ? "OnStop" : "OnResume", nlohmann::ordered_json::object()});
    sdk::SdkRecorder::Record(
        {"EventTracking", paused ? "ApplicationWillResignActive" : "ApplicationDidBecomeActive",
         nlohmann::ordered_json::object()});
}

void GameManager::OnApplicationQuit() {
    if (Instance.get() != this) return;
    engine::Log::Info("GameManager OnApplicationQuit");
    if (engine::Application::isMobilePlatform()) {
        sdk::SdkRecorder::Record({"GameAnalytics", "OnStop", nlohmann::ordered_json::object()});
    }
}

}  // namespace bingo
