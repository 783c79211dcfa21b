// The analytics sinks as the event catalogue and the attribution recorder use them: event-tracking events
// key-only, with one value or with ordered properties, and attribution events whose values keep their
// order. The default implementations record every call (SdkRecorder, services "EventTracking",
// "Attribution" and "TokenAttribution"); a real SDK would be another implementation. Main thread.
#pragma once

#include "engine/core/Engine.h"

#include "services/sdk/SdkServices.h"

#include <memory>
#include <string>

namespace bingo::sdk {

class EventTrackingEvents {
public:
    virtual ~EventTrackingEvents() = default;
    virtual void TrackKey(const std::string& eventName) = 0;
    virtual void TrackValue(const std::string& eventName, const std::string& value) = 0;
    virtual void Track(const std::string& eventName, const NamedTexts& properties) = 0;
};

class OrderedAttribution {
public:
    virtual ~OrderedAttribution() = default;
    virtual void TrackEvent(const std::string& eventName, const NamedTexts& values) = 0;
    virtual std::string SdkVersion() const = 0;
};

class OrderedTokenAttribution {
public:
    virtual ~OrderedTokenAttribution() = default;
    virtual void TrackEvent(const std::string& eventToken, const NamedTexts& callbackParameters) = 0;
};

class AnalyticsSinks {
public:
    static EventTrackingEvents& EventTracking();
    static OrderedAttribution& Attribution();
    static OrderedTokenAttribution& TokenAttribution();

    static void Install(std::shared_ptr<EventTrackingEvents> sink);
    static void Install(std::shared_ptr<OrderedAttribution> sink);
    static void Install(std::shared_ptr<OrderedTokenAttribution> sink);

    static void ResetStatics();  // the recording implementations again
};
ENGINE_RESET_HOOK(AnalyticsSinks);

}  // namespace bingo::sdk
