// JSON conversions and the JSON file reader of the scripts.
#include "config/JsonHelper.h"

#include "engine/core/Log.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace bingo {

namespace {

// A member's value as text: text as it is, numbers and booleans as their JSON text; none for null.
std::optional<std::string> TextOf(const Json& v, const std::string& what) {
    if (v.is_null()) return std::nullopt;
    if (v.is_string()) return v.get<std::string>();
    // Numbers give the text of the parsed value, not the characters of the input: 1.50 comes out
    // as "1.5".
    if (v.is_number() || v.is_boolean()) return v.dump();
    throw JsonShapeError(what + " is not text");
}

int IntOf(const Json& v, const std::string& what) {
    if (v.is_number_integer()) {
        // The library stores a parsed non-negative whole number as unsigned and a negative one as
        // signed, so each is checked against the int limits in its own type before the cast.
        // 3000000000 arrives unsigned, is above the int maximum of 2147483647 and drops through to
        // the throw; 5.0 is a float and fails the outer test.
        if (v.is_number_unsigned()) {
            const auto u = v.get<std::uint64_t>();
            if (u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(u);
        } else {
            const auto i = v.get<std::int64_t>();
            if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max()) return static_cast<int>(i);
        }
    }
    throw JsonShapeError(what + " is not a whole number in the int range");
}

// Returns its argument, not a copy. The loops below pass a named value because items() only refers
// to the object, and a temporary could be gone before the loop reads it.
const Json& ObjectOf(const Json& j) {
    if (!j.is_object()) throw JsonShapeError(std::string("JSON value is ") + j.type_name() + ", not an object");
    return j;
}

}  // namespace

void to_json(Json& j, const UserInfoModel& m) {
    // Each inner pair starts with a string, so the library builds an object from the list, not an
    // array. The fields are text: a level of 12 is written as "12", which from_json accepts just
    // like the bare number.
    j = Json{{"uid", m.uid},           {"name", m.name},         {"level", m.level},
             {"exp", m.exp},           {"vipLevel", m.vipLevel}, {"vipPoint", m.vipPoint},
             {"head", m.head},         {"iconFBId", m.iconFBId}, {"iconId", m.iconId},
             {"loginTime", m.loginTime}, {"clubId", m.clubId}};
}

void from_json(const Json& j, UserInfoModel& m) {
    ObjectOf(j);
    const auto field = [&](const char* name, std::string& out) {
        const auto it = j.find(name);
        if (it == j.end()) return;
        out = TextOf(*it, std::string("member ") + name).value_or(std::string());
    };
    // Filled on the side and moved into m last, so a member of the wrong shape throws with m
    // unchanged, and old values of m do not survive where a member is missing.
    UserInfoModel r;
    field("uid", r.uid);
    field("name", r.name);
    field("level", r.level);
    field("exp", r.exp);
    field("vipLevel", r.vipLevel);
    field("vipPoint", r.vipPoint);
    field("head", r.head);
    field("iconFBId", r.iconFBId);
    field("iconId", r.iconId);
    field("loginTime", r.loginTime);
    field("clubId", r.clubId);
    m = std::move(r);
}

Json JsonHelper::Parse(std::string_view text) {
    // The parser calls this as it goes, so input that is too deep stops before its whole tree is
    // built. Depth counts the containers already open: in [[1]] the arrays start at depths 0 and 1
    // and the number is at 2. Returning true keeps the value.
    const Json::parser_callback_t limit = [](int depth, Json::parse_event_t, Json&) {
        if (depth > kMaxDepth) throw JsonShapeError("JSON nested deeper than " + std::to_string(kMaxDepth));
        return true;
    };
    return Json::parse(text.begin(), text.end(), limit);
}

std::string JsonHelper::ToJSON(const Json& o) { return o.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::optional<std::string> JsonHelper::ToJSON(const std::optional<Json>& o) {
    if (!o) return std::nullopt;
    return ToJSON(*o);
}

OrderedMap<int, int> JsonHelper::GetInt_Int_Dic(std::string_view JsonStr) {
    OrderedMap<int, int> out;
    const Json j = Parse(JsonStr);
    for (const auto& [key, value] : ObjectOf(j).items()) {
        int k = 0;
        const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), k);
        // from_chars succeeds once it has read some digits, so the end test is what refuses "12a".
        // "+5" and " 5" fail at once, and a number past the int range sets ec.
        if (key.empty() || ec != std::errc() || end != key.data() + key.size()) {
            throw JsonShapeError("key \"" + key + "\" is not a whole number in the int range");
        }
        // Different key texts can name one int: {"1":5,"01":6} gives a single entry, 1 with 6.
        out.InsertOrAssign(k, IntOf(value, "value of \"" + key + "\""));
    }
    return out;
}

OrderedMap<std::string, std::string> JsonHelper::GetString_String_Dic(std::string_view JsonStr) {
    OrderedMap<std::string, std::string> out;
    const Json j = Parse(JsonStr);
    for (const auto& [key, value] : ObjectOf(j).items()) {
        auto text = TextOf(value, "value of \"" + key + "\"");
        // from_json turns null into empty text; here it is an error.
        if (!text) throw JsonShapeError("value of \"" + key + "\" is null");
        out.InsertOrAssign(key, std::move(*text));
    }
    return out;
}

OrderedMap<std::string, int> JsonHelper::GetString_Int_Dic(std::string_view JsonStr) {
    OrderedMap<std::string, int> out;
    const Json j = Parse(JsonStr);
    for (const auto& [key, value] : ObjectOf(j).items()) {
        out.InsertOrAssign(key, IntOf(value, "value of \"" + key + "\""));
    }
    return out;
}

Json JsonHelper::Readjson(const std::string& jsonfile) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto size = fs::file_size(jsonfile, ec);
    if (ec) throw std::runtime_error("cannot read " + jsonfile + ": " + ec.message());
    if (size > kMaxFileBytes) throw std::runtime_error("cannot read " + jsonfile + ": file too large");
    std::string text;
    {
        std::ifstream in(jsonfile, std::ios::binary);
        if (!in) throw std::runtime_error("cannot open " + jsonfile);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        if (in.bad()) throw std::runtime_error("cannot read " + jsonfile);
        text = std::move(bytes).str();
    }
    Json j = Parse(text);
    // Called for its check alone: without it, items() would also walk an array, with the indexes
    // as keys.
    ObjectOf(j);
    for (const auto& [key, value] : j.items()) {
        engine::Log::Info("item.Key:" + key + "  item.Value:" + ToJSON(value));
    }
    return j;
}

}  // namespace bingo
