/*
 * Parses JSON within fixed limits and shortens values for the log. ParseJson checks the text's
 * length before parsing, then a parser callback watches the depth, and each failure becomes an
 * empty result with a reason. ForLog relies on that depth limit, because writing a value out is
 * recursive.
 */
#include "engine/core/JsonLimits.h"

#include <stdexcept>

namespace engine {
namespace {

// A type of its own lets ParseJson catch it ahead of std::exception and report the depth without
// the "not JSON: " prefix.
struct TooDeep : std::runtime_error {
    TooDeep() : std::runtime_error("nested deeper than " + std::to_string(JsonLimits::kMaxDepth)) {}
};

template <class J>
std::string ForLog(const J& value) {
    // A value is at most kMaxDepth deep when it came through ParseJson; dump() recurses.
    std::string text = value.dump(-1, ' ', false, J::error_handler_t::replace);
    if (text.size() > JsonLimits::kLogChars) {
        // If a three-byte character fills bytes 199 to 201, cut moves from 200 to 199 and the
        // whole character is dropped.
        std::size_t cut = JsonLimits::kLogChars;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // whole code points
        text.resize(cut);
        text += "...";
    }
    return text;
}

}  // namespace

template <class J>
std::optional<J> ParseJson(std::string_view text, std::string* why) {
    const auto fail = [&](std::string reason) -> std::optional<J> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    if (text.size() > JsonLimits::kMaxBytes) {
        return fail("longer than " + std::to_string(JsonLimits::kMaxBytes) + " bytes");
    }
    const typename J::parser_callback_t limit = [](int depth, typename J::parse_event_t, J&) {
        // Throwing stops the parse at once; returning false would only discard the value and read
        // on.
        if (depth > JsonLimits::kMaxDepth) throw TooDeep();
        return true;
    };
    try {
        return J::parse(text.begin(), text.end(), limit);
    } catch (const TooDeep& e) {
        return fail(e.what());
    } catch (const std::exception& e) {
        return fail(std::string("not JSON: ") + e.what());
    }
}

// These match the extern declarations in the header; another JSON type needs a line in both
// places, as the template's body is visible only here.
template std::optional<nlohmann::json> ParseJson<nlohmann::json>(std::string_view, std::string*);
template std::optional<nlohmann::ordered_json> ParseJson<nlohmann::ordered_json>(std::string_view, std::string*);

std::string JsonForLog(const nlohmann::json& value) { return ForLog(value); }
std::string JsonForLog(const nlohmann::ordered_json& value) { return ForLog(value); }

}  // namespace engine
