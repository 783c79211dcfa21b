// The guarded app-analytics forwarder.
#include "services/sdk/FirebaseAnalyticsLogEvent.h"

#include "base/AppState.h"

namespace bingo {

// Funnels the three overloads into the one taking a parameter list, where the readiness flag is
// checked once: no parameters become an empty list, a single name and value a list of one pair.
void FirebaseAnalyticsLogEvent::LogEvent(const std::string& evenName) { LogEvent(evenName, sdk::NamedTexts{}); }

void FirebaseAnalyticsLogEvent::LogEvent(const std::string& name, const sdk::NamedTexts& parameters) {
    if (!AppState::isFirebaseInitialized) return;
    sdk::SdkServices::AppAnalytics().LogEvent(name, parameters);
}

void FirebaseAnalyticsLogEvent::LogEvent(const std::string& name, const std::string& parameterName,
                                         const std::string& parameterValue) {
    LogEvent(name, sdk::NamedTexts{{parameterName, parameterValue}});
}

}  // namespace bingo
