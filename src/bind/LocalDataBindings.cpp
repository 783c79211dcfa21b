// Script bindings of the local-data utilities: the word filter (GameSetting.HandleString and the english
// filter reader), INI files, save files and the JSON helpers, with the conversion between Lua values and
// JSON (lua/LuaJson.h) that the last two share.
#include "lua/LuaClass.h"
#include "lua/LuaJson.h"

#include "config/GameSetting.h"
#include "config/InIReader.h"
#include "config/JsonHelper.h"
#include "config/KeywordMatcher.h"
#include "config/SaveFileControl.h"
#include "config/csvsensitive_word_english.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bingo {

namespace {

// A Lua value as JSON, for the operations that take or give any value.
struct LuaJson {
    // The wrapper type is what selects the Stack specialisation below, so a binding opts into the
    // any-value conversion by naming LuaJson as a parameter or result.
    Json value;
};

// One INI value as the scripts give it: a boolean, a whole number, a fraction or a text.
struct IniValue {
    // Tells which one of the four members below holds the value. The others keep their defaults
    // and mean nothing, so a reader has to switch on kind first, as the Write binding does.
    enum class Kind { Boolean, Integer, Number, Text } kind = Kind::Text;
    bool b = false;
    std::int64_t i = 0;
    double d = 0;
    std::string s;
};

// Copies a map of the data layer, entry by entry in its own iteration order, into the map type
// that the Lua conversion pushes. The result is a separate map, so changes to it do not reach the
// source. The string dictionary loader and the three JsonHelper dictionary readers return through
// it.
template <class K, class V>
lua::OrderedMap<K, V> ForScripts(const OrderedMap<K, V>& in) {
    lua::OrderedMap<K, V> out;
    for (const auto& [k, v] : in) out[k] = v;
    return out;
}

}  // namespace

}  // namespace bingo

namespace bingo::lua {

// Converts LuaJson in both directions. The specialisation must be visible before the bindings that
// use LuaJson are compiled, which is why namespace bingo is closed and reopened around this block.
template <>
struct Stack<bingo::LuaJson> {
    static constexpr bool kValue = true;
    static void Push(lua_State* L, const bingo::LuaJson& v) { PushJsonToLua(L, v.value); }
    // Accepts whatever is on the stack, nil included, so the type check never turns an argument
    // away. What a given Lua value becomes is decided in LuaToJson alone.
    static bool Is(lua_State*, int) { return true; }
    static bingo::LuaJson Read(lua_State* L, int idx) { return {LuaToJson(L, idx, HostObjects::Fields)}; }
};

// Has Is and Read but no Push, so an IniValue can be a parameter of a binding and not a result.
// InIReader's Write is its one user.
template <>
struct Stack<bingo::IniValue> {
    static constexpr bool kValue = true;
    static bool Is(lua_State* L, int idx) {
        // Tests the actual type instead of calling lua_isnumber or lua_isstring, which also accept
        // convertible values. The string "12" therefore stays a text and the number 12 stays a
        // number.
        const int t = lua_type(L, idx);
        return t == LUA_TBOOLEAN || t == LUA_TNUMBER || t == LUA_TSTRING;
    }
    static bingo::IniValue Read(lua_State* L, int idx) {
        bingo::IniValue v;
        switch (lua_type(L, idx)) {
            case LUA_TBOOLEAN:
                v.kind = bingo::IniValue::Kind::Boolean;
                v.b = lua_toboolean(L, idx) != 0;
                return v;
            case LUA_TNUMBER:
                // Lua keeps integers and floats apart: 3 arrives here as Integer with i = 3, while
                // 3.0 goes to the other branch as Number with d = 3.0. Whole numbers beyond 2^53
                // also stay exact this way, because they never pass through a double.
                if (lua_isinteger(L, idx)) {
                    v.kind = bingo::IniValue::Kind::Integer;
                    v.i = lua_tointeger(L, idx);
                } else {
                    v.kind = bingo::IniValue::Kind::Number;
                    v.d = lua_tonumber(L, idx);
                }
                return v;
            case LUA_TSTRING:
                // kind is left alone because Text is its default.
                v.s = Stack<std::string>::Read(L, idx);
                return v;
            default:
                // Reached for nil, tables, functions and the other types that Is refuses. No
                // return follows, so this call has to leave by throwing.
                detail::ThrowType(L, idx, "boolean, number or string");
        }
    }
};

}  // namespace bingo::lua

namespace bingo {

namespace {

// Picks the sequence length from the size of the code point, then puts the high bits in the lead
// byte and six bits in each byte after it. It expects a valid scalar value and does not check for
// one. ReadChar's binding uses it for the result and CharacterOf for the default.
std::string OneCharacter(char32_t c) {
    std::string out;
    // UTF-8 of one scalar value, as the INI writer stores it.
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        // For U+00E9, c >> 6 is 3 and the low six bits are 0x29, which gives the bytes C3 A9.
        out += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    } else if (c < 0x10000) {
        // U+20AC splits into 0x2, 0x02 and 0x2C, which gives E2 82 AC.
        out += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                static_cast<char>(0x80 | (c & 0x3F))};
    } else {
        // U+1F600 splits into 0, 0x1F, 0x18 and 0, which gives F0 9F 98 80.
        out += {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    }
    return out;
}

char32_t CharacterOf(const std::string& text) {
    const auto units = DecodeUtf8(text, true);
    // Counts decoded units, not bytes, so a multi-byte character passes. An empty string (0 units)
    // and "ab" (2 units) both raise the argument error, and front() below is reached only with
    // exactly one unit.
    if (units.size() != 1) throw lua::LuaArgError("one character expected, got \"" + text + "\"");
    return units.front().code;
}

}  // namespace

BINGO_LUA_BINDING(LocalDataWordFilter) {
    // Forwards to the free function HandleSensitiveWords; no GameSetting object takes part.
    lua::Class<GameSetting>("GameSetting").StaticFunction("HandleString", [](const std::string& input) {
        return HandleSensitiveWords(input);
    });

    // The string is the name scripts look up, so its spelling has to stay as it is, even if the
    // C++ member were renamed.
    lua::Class<sensitive_word_englishModel>("sensitive_word_englishModel")
        .Constructor<>()
        .Field("bolckword_english", &sensitive_word_englishModel::bolckword_english);

    // The two static fields are bound by address, so scripts reach the class's own state and not a
    // copy taken at registration. The ReadFromCSV wrapper hands nothing back to the script.
    lua::Class<csvsensitive_word_english>("csvsensitive_word_english")
        .StaticField("isInit", &csvsensitive_word_english::isInit)
        .StaticField("stringArr", &csvsensitive_word_english::stringArr)
        .StaticFunction("ReadFromCSV", [](const std::string& path) { csvsensitive_word_english::ReadFromCSV(path); })
        .StaticFunction("Handle_sensitive_wordString", [](const std::string& input) {
            return csvsensitive_word_english::Handle_sensitive_wordString(input);
        });
}

BINGO_LUA_BINDING(LocalDataIni) {
    using S = const std::string&;
    // The reader is built from one string. Scripts may replace _contents but can only read
    // _fileName. Typed reads whose C++ types have a Lua form are bound directly; the lambdas
    // further down cover the decimal, the character and the time span, which need converting on
    // the way in and out.
    lua::Class<InIReader>("InIReader")
        .Constructor<std::string>()
        .Field("_contents", &InIReader::_contents)
        .ReadOnlyField("_fileName", &InIReader::_fileName)
        .Method("GetSections", &InIReader::GetSections)
        .Method("FindValue", &InIReader::FindValue)
        .Method("Save", &InIReader::Save)
        // A boolean, a whole number, a fraction or a text, written in its own text form.
        .Method("Write",
                [](InIReader& ini, S section, S key, IniValue v) {
                    // The static type of the member passed chooses the overload of Write: true
                    // goes to the bool one, 3 to the 64-bit integer one and 3.5 to the double one.
                    // Text leaves the switch for the last return, so there is a return on every
                    // path. The lambda's return type is deduced, so the overloads used here must
                    // all return the same type.
                    switch (v.kind) {
                        case IniValue::Kind::Boolean: return ini.Write(section, key, v.b);
                        case IniValue::Kind::Integer: return ini.Write(section, key, v.i);
                        case IniValue::Kind::Number: return ini.Write(section, key, v.d);
                        case IniValue::Kind::Text: break;
                    }
                    return ini.Write(section, key, v.s);
                })
        .Method("ReadBoolean", &InIReader::ReadBoolean)
        .Method("ReadByte", &InIReader::ReadByte)
        .Method("ReadSByte", &InIReader::ReadSByte)
        .Method("ReadUInt16", &InIReader::ReadUInt16)
        .Method("ReadInt16", &InIReader::ReadInt16)
        .Method("ReadUInt32", &InIReader::ReadUInt32)
        .Method("ReadInt32", &InIReader::ReadInt32)
        .Method("ReadUInt64", &InIReader::ReadUInt64)
        .Method("ReadInt64", &InIReader::ReadInt64)
        .Method("ReadSingle", &InIReader::ReadSingle)
        .Method("ReadFloat", &InIReader::ReadFloat)
        .Method("ReadDouble", &InIReader::ReadDouble)
        .Method("ReadDecimal", [](InIReader& ini, S section, S key, double d) {
            // Both the default and the result pass through a double, so a decimal with more than
            // about 15 significant digits comes back rounded.
            return static_cast<double>(ini.ReadDecimal(section, key, d));
        })
        // A character travels as a one-character string.
        .Method("ReadChar", [](InIReader& ini, S section, S key, const std::string& d) {
            // CharacterOf runs before ReadChar does, so a default that is not exactly one
            // character raises an error even when the key is present in the file.
            return OneCharacter(ini.ReadChar(section, key, CharacterOf(d)));
        })
        // A time span travels as its count of 100 ns ticks.
        .Method("ReadTimeSpan", [](InIReader& ini, S section, S key, std::int64_t ticks) {
            // One second is 10,000,000 ticks, so a default of 1.5 seconds is passed as 15000000,
            // and the result is counted the same way.
            return ini.ReadTimeSpan(section, key, InIReader::TimeSpan{ticks}).ticks;
        })
        .Method("ReadString", &InIReader::ReadString);
}

BINGO_LUA_BINDING(LocalDataSaveFile) {
    using S = const std::string&;
    // The operations come in Save and Load pairs that share a key and a file path. Scripts have to
    // load with the operation matching the one that saved, since each pair has its own value type.
    lua::Class<SaveFileControl>("SaveFileControl")
        .StaticFunction("Save_Obj", [](S key, LuaJson value, S filePath) {
            SaveFileControl::Save_Obj(key, value.value, filePath);
        })
        .StaticFunction("Load_Obj", [](S key, S filePath) { return LuaJson{SaveFileControl::Load_Obj(key, filePath)}; })
        .StaticFunction("Save_StringObjDic",
                        [](S key, std::map<std::string, LuaJson> value, S filePath) {
                            // A Lua table has no dependable traversal order, but the std::map
                            // parameter sorts its keys. {b = 1, a = 2} is therefore inserted as a,
                            // then b, and equal tables reach the save call in the same order every
                            // time.
                            OrderedMap<std::string, Json> map;
                            // value is the lambda's own copy, so moving out of it leaves the
                            // script's table untouched.
                            for (auto& [k, v] : value) map.InsertOrAssign(k, std::move(v.value));
                            SaveFileControl::Save_StringObjDic(key, map, filePath);
                        })
        .StaticFunction("Load_StringObjDic",
                        [](S key, S filePath) {
                            // Keeps the order in which the entries were loaded. Wrapping each one
                            // as LuaJson lets values of different kinds sit in the same table.
                            lua::OrderedMap<std::string, LuaJson> out;
                            for (const auto& [k, v] : SaveFileControl::Load_StringObjDic(key, filePath)) out[k] = {v};
                            return out;
                        })
        .StaticFunction("Save_StringStringDic",
                        [](S key, std::map<std::string, std::string> value, S filePath) {
                            // Sorted by key first, for the same reason as in Save_StringObjDic.
                            OrderedMap<std::string, std::string> map;
                            for (auto& [k, v] : value) map.InsertOrAssign(k, std::move(v));
                            SaveFileControl::Save_StringStringDic(key, map, filePath);
                        })
        .StaticFunction("Load_StringStringDic",
                        [](S key, S filePath) { return ForScripts(SaveFileControl::Load_StringStringDic(key, filePath)); })
        .StaticFunction("Save_StringList", [](S key, std::vector<std::string> value, S filePath) {
            SaveFileControl::Save_StringList(key, value, filePath);
        })
        .StaticFunction("Load_StringList", [](S key, S filePath) { return SaveFileControl::Load_StringList(key, filePath); });
}

BINGO_LUA_BINDING(LocalDataJson) {
    using S = const std::string&;
    // With a constructor and writable fields, scripts can build a record themselves as well as
    // read the one that ToUserInfoModel returns.
    lua::Class<UserInfoModel>("UserInfoModel")
        .Constructor<>()
        .Field("uid", &UserInfoModel::uid)
        .Field("name", &UserInfoModel::name)
        .Field("level", &UserInfoModel::level)
        .Field("exp", &UserInfoModel::exp)
        .Field("vipLevel", &UserInfoModel::vipLevel)
        .Field("vipPoint", &UserInfoModel::vipPoint)
        .Field("head", &UserInfoModel::head)
        .Field("iconFBId", &UserInfoModel::iconFBId)
        .Field("iconId", &UserInfoModel::iconId)
        .Field("loginTime", &UserInfoModel::loginTime)
        .Field("clubId", &UserInfoModel::clubId);

    lua::Class<JsonHelper>("JsonHelper")
        .StaticFunction("ToJSON",
                        [](std::optional<LuaJson> o) -> std::optional<std::string> {
                            // No argument gives no result, instead of the text of a JSON null.
                            if (!o) return std::nullopt;
                            return JsonHelper::ToJSON(o->value);
                        })
        // The JSON as Lua values (objects keep their member order in pairs()); none when reading fails for
        // any reason. ToUserInfoModel reads the player summary record.
        .StaticFunction("FromJSON",
                        [](S input) -> std::optional<LuaJson> {
                            auto j = JsonHelper::FromJSON<Json>(input);
                            // Tests whether anything was read, not what was read, so a JSON false
                            // or 0 still goes back to the script as a value.
                            if (!j) return std::nullopt;
                            return LuaJson{std::move(*j)};
                        })
        .StaticFunction("ToUserInfoModel", [](S jsonStr) { return JsonHelper::ToUserInfoModel(jsonStr); })
        .StaticFunction("GetInt_Int_Dic", [](S JsonStr) { return ForScripts(JsonHelper::GetInt_Int_Dic(JsonStr)); })
        .StaticFunction("GetString_String_Dic",
                        [](S JsonStr) { return ForScripts(JsonHelper::GetString_String_Dic(JsonStr)); })
        .StaticFunction("GetString_Int_Dic",
                        [](S JsonStr) { return ForScripts(JsonHelper::GetString_Int_Dic(JsonStr)); })
        .StaticFunction("Readjson", [](S jsonfile) { return LuaJson{JsonHelper::Readjson(jsonfile)}; });
}

}  // namespace bingo
