// FirebaseAnalyticsLogEvent: the forwarder to the app-analytics service. Events are dropped, without a log
// line, until the service is initialised (AppState::isFirebaseInitialized). Main thread only.
#pragma once

#include "services/sdk/SdkServices.h"

#include <string>

namespace bingo {

class FirebaseAnalyticsLogEvent {
public:
    static void LogEvent(const std::string& evenName);
    static void LogEvent(const std::string& name, const sdk::NamedTexts& parameters);
    static void LogEvent(const std::string& name, const std::string& parameterName, const std::string& parameterValue);
};

}  // namespace bingo
