// Recording stand-ins of the login replies' SDK account calls.
#include "services/sdk/LoginSdkCalls.h"

#include "services/sdk/SdkRecorder.h"

namespace bingo::sdk {
namespace {

// Turns each account call into one SdkRecorder entry. Calls that carry a token pass it through
// Masked, which leaves the masking to Secret::ToString and gives an empty text for an empty token,
// so a record still shows whether a token came.
std::string Masked(const engine::Secret& token) { return token.empty() ? std::string() : token.ToString(); }

}  // namespace

void EventTrackingLogin::StartDurationReport(std::int64_t uid) {
    // The uid is recorded as text but active as a JSON boolean: uid 42 appears as "42", not 42.
    SdkRecorder::Record({"EventTracking", "StartDurationReport", {{"uid", std::to_string(uid)}, {"active", true}}});
}

void EventTrackingLogin::CommonLogin(const std::string& kind, const std::string& userId, const engine::Secret& token) {
    SdkRecorder::Record({"EventTracking", "CommonLogin", {{"kind", kind}, {"userId", userId}, {"token", Masked(token)}}});
}

void EventTrackingLogin::FacebookLogin(const std::string& userId, const std::string& text,
                                       const engine::Secret& token) {
    SdkRecorder::Record(
        {"EventTracking", "FacebookLogin", {{"userId", userId}, {"text", text}, {"token", Masked(token)}}});
}

void EventTrackingLogin::GuestLogin(const std::string& userId) {
    SdkRecorder::Record({"EventTracking", "GuestLogin", {{"userId", userId}}});
}

void GameAnalyticsUser::SetUser(const std::string& id, const std::string& userType, const std::string& sex, int age,
                                const std::string& source) {
    // Age stays a JSON number here, while the other fields are text.
    SdkRecorder::Record(
        {"GameAnalytics", "SetUser", {{"id", id}, {"userType", userType}, {"sex", sex}, {"age", age}, {"source", source}}});
}

}  // namespace bingo::sdk
