// JSON log lines.
#include "devserver/JsonLog.h"

#include "net/PackCommand.h"

#include <chrono>

namespace devserver {

// Builds the line without the lock, which Write takes later. An id without a known name is logged
// as "unknown", and null fields become an empty object so that readers find "fields" in each
// message line.
void JsonLog::Message(const std::string& server, const char* direction, int connection, std::int32_t id,
                      const nlohmann::ordered_json& fields, const std::string& note) {
    nlohmann::ordered_json line;
    line["server"] = server;
    line["dir"] = direction;
    line["conn"] = connection;
    line["id"] = id;
    const char* name = bingo::PackCommandName(id);
    line["name"] = name != nullptr ? name : "unknown";
    line["fields"] = fields.is_null() ? nlohmann::ordered_json::object() : fields;
    if (!note.empty()) line["note"] = note;
    Write(std::move(line));
}

void JsonLog::Event(const std::string& server, const std::string& what, const nlohmann::ordered_json& details) {
    nlohmann::ordered_json line;
    line["server"] = server;
    line["event"] = what;
    if (!details.is_null()) line["details"] = details;
    Write(std::move(line));
}

// A subscriber gets only lines written after this call; earlier ones are in Lines().
void JsonLog::Subscribe(Subscriber fn) {
    std::lock_guard lock(mutex_);
    subscribers_.push_back(std::move(fn));
}

std::vector<nlohmann::ordered_json> JsonLog::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

void JsonLog::Write(nlohmann::ordered_json line) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    // The JSON type keeps insertion order, so a fresh object is needed to put the time first.
    nlohmann::ordered_json full;
    full["t"] = ms;
    for (auto& [k, v] : line.items()) full[k] = v;
    // One lock covers the stream, the stored lines and the subscribers, so they see the same
    // order. Subscribers run while it is held: one that calls back into this log would deadlock.
    std::lock_guard lock(mutex_);
    if (out_ != nullptr) {
        // Invalid UTF-8 from a peer is replaced rather than thrown on.
        *out_ << full.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
        out_->flush();
    }
    lines_.push_back(full);
    for (const auto& s : subscribers_) s(full);
}

}  // namespace devserver
