// JSON conversions for the scripts: objects to JSON text and back, the three small dictionary shapes, and
// reading a JSON object from a file. Stateless; the scripts call it on the main thread.
#pragma once

#include "config/OrderedMap.h"
#include "engine/core/JsonLimits.h"
#include "base/UserInfoModel.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace bingo {

// JSON values keep their members in the order they were read or added.
using Json = nlohmann::ordered_json;

// JSON that is valid but of the wrong shape for what was asked (an array where an object is needed, a key
// that is not a whole number, a value of the wrong type).
class JsonShapeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// UserInfoModel members by field name. Reading accepts text, numbers and booleans (as their text) and
// null; a missing or null member leaves the field empty; anything else is a JsonShapeError.
void to_json(Json& j, const UserInfoModel& m);
void from_json(const Json& j, UserInfoModel& m);

class JsonHelper {
public:
    // Deepest nesting accepted when reading (deeper input is an error, never a stack overflow).
    static constexpr int kMaxDepth = engine::JsonLimits::kMaxDepth;
    // Largest file Readjson reads.
    static constexpr std::size_t kMaxFileBytes = 64u * 1024u * 1024u;

    // One JSON value from text; throws the library's parse error, or JsonShapeError past kMaxDepth.
    static Json Parse(std::string_view text);

    // Compact JSON text; text that is not UTF-8 is written with U+FFFD in its place. Never throws.
    static std::string ToJSON(const Json& o);
    static std::optional<std::string> ToJSON(const std::optional<Json>& o);  // none for none
    template <class T>
    static std::string ToJSON(const T& o) {
        return ToJSON(Json(o));
    }

    // An object of type T read from input; none for any failure (bad JSON, wrong shape).
    template <class T>
    static std::optional<T> FromJSON(std::string_view input) {
        try {
            return Parse(input).get<T>();
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    static std::optional<UserInfoModel> ToUserInfoModel(std::string_view jsonStr) {
        return FromJSON<UserInfoModel>(jsonStr);
    }

    // Maps from a JSON object, in member order (a repeated member replaces the earlier value in place).
    // Throw the library's parse error for bad JSON and JsonShapeError for another shape: not an object, an
    // int key or value that is not a whole number in the int range, a text value that is not text.
    static OrderedMap<int, int> GetInt_Int_Dic(std::string_view JsonStr);
    static OrderedMap<std::string, std::string> GetString_String_Dic(std::string_view JsonStr);
    static OrderedMap<std::string, int> GetString_Int_Dic(std::string_view JsonStr);

    // The JSON object in the file, logging (info) "item.Key:" + name + "  item.Value:" + value JSON for each
    // top-level member in order. Throws std::runtime_error for a missing, unreadable or oversized file, the
    // parse error for bad JSON and JsonShapeError when the value is not an object.
    static Json Readjson(const std::string& jsonfile);
};

}  // namespace bingo
