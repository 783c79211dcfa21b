// Reading JSON that comes from outside (bundles, downloads, servers): nesting and size are bounded, so a
// hostile value can neither overflow the stack of a later recursive walk nor fill memory, and a value
// shown in a log line is cut short.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

struct JsonLimits {
    static constexpr int kMaxDepth = 256;                         // deepest nesting accepted
    static constexpr std::size_t kMaxBytes = 64u * 1024u * 1024u;  // longest text accepted
    static constexpr std::size_t kLogChars = 200;                  // longest value shown in a log line
};

// One JSON value from text, or none, with the reason in why: not JSON, longer than kMaxBytes, nested
// deeper than kMaxDepth. Never throws.
template <class J = nlohmann::json>
std::optional<J> ParseJson(std::string_view text, std::string* why = nullptr);

extern template std::optional<nlohmann::json> ParseJson<nlohmann::json>(std::string_view, std::string*);
extern template std::optional<nlohmann::ordered_json> ParseJson<nlohmann::ordered_json>(std::string_view,
                                                                                       std::string*);

// The same, throwing std::runtime_error with the reason.
template <class J = nlohmann::json>
J ParseJsonOrThrow(std::string_view text) {
    std::string why;
    auto value = ParseJson<J>(text, &why);
    if (!value) throw std::runtime_error("JSON " + why);
    return std::move(*value);
}

// Compact JSON text of a value for a log line, at most kLogChars characters (then "..."). Never throws.
std::string JsonForLog(const nlohmann::json& value);
std::string JsonForLog(const nlohmann::ordered_json& value);

}  // namespace engine
