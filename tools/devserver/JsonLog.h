// One JSON line per message a development server receives or sends: time, server, direction, connection,
// id, message name and decoded fields. Secrets are written as "***" (broker passwords) or "***" and their
// last four characters (guest accounts longer than eight).
// Safe from any thread.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace devserver {

class JsonLog {
public:
    // Lines go to out (may be null) and to every subscriber.
    explicit JsonLog(std::ostream* out = nullptr) : out_(out) {}

    void Message(const std::string& server, const char* direction, int connection, std::int32_t id,
                 const nlohmann::ordered_json& fields, const std::string& note = {});
    // A line about something other than one message (start, stop, publish, refused input).
    void Event(const std::string& server, const std::string& what, const nlohmann::ordered_json& details = {});

    using Subscriber = std::function<void(const nlohmann::ordered_json& line)>;
    void Subscribe(Subscriber fn);
    // Every line so far (tests read them back).
    std::vector<nlohmann::ordered_json> Lines() const;

private:
    void Write(nlohmann::ordered_json line);
    std::ostream* out_;
    mutable std::mutex mutex_;
    std::vector<nlohmann::ordered_json> lines_;
    std::vector<Subscriber> subscribers_;
};

}  // namespace devserver
