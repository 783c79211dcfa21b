// Recording analytics sinks and their locator.
#include "services/sdk/AnalyticsSinks.h"

#include "services/sdk/SdkRecorder.h"

namespace bingo::sdk {
namespace {

// Ordered properties as a JSON object in their order (a repeated key keeps its first place).
nlohmann::ordered_json ToObject(const NamedTexts& list) {
    // Starting from an explicit object makes an empty list record as {}; a default-constructed
    // JSON value would record as null.
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    // A repeated key takes the last value: a=1, b=2, a=3 gives {"a":"3","b":"2"}.
    for (const auto& [k, v] : list) j[k] = v;
    return j;
}

class RecordingEventTrackingEvents : public EventTrackingEvents {
public:
    void TrackKey(const std::string& eventName) override {
        SdkRecorder::Record({"EventTracking", "TrackKey", {{"event", eventName}}});
    }
    void TrackValue(const std::string& eventName, const std::string& value) override {
        SdkRecorder::Record({"EventTracking", "TrackValue", {{"event", eventName}, {"value", value}}});
    }
    void Track(const std::string& eventName, const NamedTexts& properties) override {
        // The properties are nested in an object of their own, so a property that is itself called
        // "event" can't overwrite the event name.
        SdkRecorder::Record({"EventTracking", "Track", {{"event", eventName}, {"properties", ToObject(properties)}}});
    }
};

class RecordingOrderedAttribution : public OrderedAttribution {
public:
    void TrackEvent(const std::string& eventName, const NamedTexts& values) override {
        SdkRecorder::Record({"Attribution", "TrackEvent", {{"event", eventName}, {"values", ToObject(values)}}});
    }
    // Answers a fixed text and, unlike TrackEvent, leaves no record.
    std::string SdkVersion() const override { return "1.0.0"; }
};

class RecordingOrderedTokenAttribution : public OrderedTokenAttribution {
public:
    void TrackEvent(const std::string& eventToken, const NamedTexts& callbackParameters) override {
        SdkRecorder::Record({"TokenAttribution", "TrackEvent",
                             {{"token", eventToken}, {"callbackParameters", ToObject(callbackParameters)}}});
    }
};

// The member initialisers make Sinks{} a complete set of recorders, which ResetStatics relies on.
// The pointers are never null, because each Install skips a null sink, so the accessors
// dereference them without a check.
struct Sinks {
    std::shared_ptr<EventTrackingEvents> eventTracking = std::make_shared<RecordingEventTrackingEvents>();
    std::shared_ptr<OrderedAttribution> attribution = std::make_shared<RecordingOrderedAttribution>();
    std::shared_ptr<OrderedTokenAttribution> tokenAttribution = std::make_shared<RecordingOrderedTokenAttribution>();
};

// Built on first use, so a call made during another file's static initialisation still finds the
// sinks in place.
Sinks& S() {
    static Sinks sinks;
    return sinks;
}

}  // namespace

// Fetch the sink anew for each use: a later Install of the same kind or a ResetStatics releases
// it, and a kept reference dangles if nobody else owns the object.
EventTrackingEvents& AnalyticsSinks::EventTracking() { return *S().eventTracking; }
OrderedAttribution& AnalyticsSinks::Attribution() { return *S().attribution; }
OrderedTokenAttribution& AnalyticsSinks::TokenAttribution() { return *S().tokenAttribution; }

void AnalyticsSinks::Install(std::shared_ptr<EventTrackingEvents> sink) {
    if (sink) S().eventTracking = std::move(sink);
}
void AnalyticsSinks::Install(std::shared_ptr<OrderedAttribution> sink) {
    if (sink) S().attribution = std::move(sink);
}
void AnalyticsSinks::Install(std::shared_ptr<OrderedTokenAttribution> sink) {
    if (sink) S().tokenAttribution = std::move(sink);
}

// Replaces all three sinks together, so none that was installed earlier stays behind.
void AnalyticsSinks::ResetStatics() { S() = Sinks{}; }

}  // namespace bingo::sdk
