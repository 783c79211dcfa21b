// Script bindings of the local-data utilities: the word filter (GameSetting.HandleString and the english
// filter reader), INI files, save files and the JSON helpers, with the conversion between Lua values and
// JSON that the last two share.
#include "lua/LuaClass.h"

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
    Json value;
};

// Limits of one conversion: nesting depth and the number of values, so that a value that refers back to
// itself, or a web of host objects, is an error instead of a hang or a stack overflow.
constexpr int kMaxLuaDepth = 100;
// Counts every converted value, plain numbers and nils included: 1,000,000 pass and the next one
// throws. Depth starts at 0, so depths 0 to 100 pass and 101 throws.
constexpr std::size_t kMaxLuaValues = 1'000'000;

struct ToJsonContext {
    // Holds the chain from the root to the current value, not every table seen so far. A table
    // reached twice side by side, as in {a=t, b=t}, is therefore written twice, while t.self=t is
    // an error.
    std::vector<const void*> path;  // tables and host objects being converted, outermost first
    std::size_t values = 0;
};

Json ToJson(lua_State* L, int idx, int depth, ToJsonContext& cx);

// Marks a table or host object as being converted; a second visit on the same path is a reference loop.
class OnPath {
public:
    // Throws before the push, so a refused value leaves the path as it was. No destructor runs for
    // an object whose constructor threw, which keeps pushes and pops in balance.
    OnPath(ToJsonContext& cx, const void* identity) : cx_(cx) {
        for (const void* p : cx.path) {
            if (p == identity) throw lua::LuaArgError("a value that refers to itself cannot be written as JSON");
        }
        cx.path.push_back(identity);
    }
    // Popping the last entry removes the right one because marks are local objects and end in
    // reverse order. A copy would pop twice, hence the deleted copy operations.
    ~OnPath() { cx_.path.pop_back(); }
    OnPath(const OnPath&) = delete;
    OnPath& operator=(const OnPath&) = delete;

private:
    ToJsonContext& cx_;
};

// JSON member names are text: a string key is taken byte for byte, and a number is spelled out, 7
// as "7" and 0.5 as "0.5". Other key types throw. The keys 1 and "1" give the same name, and the
// one visited later wins.
std::string KeyText(lua_State* L, int idx) {
    if (lua_type(L, idx) == LUA_TSTRING) {
        std::size_t len = 0;
        const char* s = lua_tolstring(L, idx, &len);
        return std::string(s, len);
    }
    // Formatted here and not with lua_tolstring, which would turn the key into a string in its own
    // stack slot and so confuse the lua_next walk in TableToJson.
    if (lua_type(L, idx) == LUA_TNUMBER) {
        if (lua_isinteger(L, idx)) return std::to_string(lua_tointeger(L, idx));
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.17g", lua_tonumber(L, idx));
        return buf;
    }
    throw lua::LuaArgError(std::string("a ") + luaL_typename(L, idx) + " key cannot be written as JSON");
}

// Walks the table twice: the first pass decides between array and object, the second converts.
// Length and members are read raw, so __len, __index and __pairs of a metatable have no effect.
Json TableToJson(lua_State* L, int idx, int depth, ToJsonContext& cx) {
    const OnPath mark(cx, lua_topointer(L, idx));
    const auto n = static_cast<lua_Integer>(lua_rawlen(L, idx));
    // A sequence 1..n with no other key is an array; anything else, the empty table included, an object.
    bool isArray = n > 0;
    lua_Integer count = 0;
    lua_pushnil(L);
    while (lua_next(L, idx) != 0) {
        ++count;
        // For {10, 20} both n and count are 2: an array. {10, 20, x=1} has count 3 and a key that
        // is no integer: an object with the members "1", "2" and "x". A table with a gap fails
        // too, as its count is below n or a key lies above n.
        if (!lua_isinteger(L, -2) || lua_tointeger(L, -2) < 1 || lua_tointeger(L, -2) > n) isArray = false;
        lua_pop(L, 1);
    }
    if (isArray && count == n) {
        Json out = Json::array();
        for (lua_Integer i = 1; i <= n; ++i) {
            lua_rawgeti(L, idx, i);
            try {
                // The value just pushed is on top, so lua_gettop is its absolute index. ToJson
                // leaves the stack as it found it, also when it throws, so one pop is enough on
                // both paths.
                out.push_back(ToJson(L, lua_gettop(L), depth + 1, cx));
            } catch (...) {
                lua_pop(L, 1);
                throw;
            }
            lua_pop(L, 1);
        }
        return out;
    }
    Json out = Json::object();
    lua_pushnil(L);
    while (lua_next(L, idx) != 0) {
        try {
            const std::string key = KeyText(L, -2);
            out[key] = ToJson(L, lua_gettop(L), depth + 1, cx);
        } catch (...) {
            // The error path removes both value and key. On success only the value goes, since
            // lua_next needs the key to find the next entry.
            lua_pop(L, 2);
            throw;
        }
        lua_pop(L, 1);
    }
    return out;
}

// A host object: its readable fields by name (the record of a player summary in its declared order).
Json HostToJson(lua_State* L, int idx, int depth, ToJsonContext& cx) {
    if (lua::HostValueStack<UserInfoModel>::Is(L, idx)) return Json(lua::HostValueStack<UserInfoModel>::ReadRef(L, idx));
    const lua::detail::Box* box = lua::detail::ToBox(L, idx);
    if (box->Get() == nullptr) return Json(nullptr);
    const OnPath mark(cx, box->Identity());
    Json out = Json::object();
    // Goes from the object's own type up through its bases. A name already written is skipped, so
    // the getter of a derived type wins over one of the same name in a base.
    for (const lua::detail::TypeInfo* type = box->type; type != nullptr; type = type->base) {
        for (const auto& [name, getter] : type->getters) {
            if (out.contains(name)) continue;
            lua::detail::PushInvoker(L, getter);
            lua_pushvalue(L, idx);
            // The protected call turns a Lua error into a status. Raised unprotected, it could
            // jump past the C++ destructors on the way, OnPath's among them.
            if (lua_pcall(L, 1, 1, 0) != LUA_OK) {
                std::string why = lua_tostring(L, -1) ? lua_tostring(L, -1) : "error";
                lua_pop(L, 1);
                throw lua::LuaArgError("field '" + name + "' cannot be read: " + why);
            }
            try {
                out[name] = ToJson(L, lua_gettop(L), depth + 1, cx);
            } catch (...) {
                lua_pop(L, 1);
                throw;
            }
            lua_pop(L, 1);
        }
    }
    return out;
}

Json ToJson(lua_State* L, int idx, int depth, ToJsonContext& cx) {
    if (depth > kMaxLuaDepth) throw lua::LuaArgError("value nested too deep to be written as JSON");
    if (++cx.values > kMaxLuaValues) throw lua::LuaArgError("value too large to be written as JSON");
    // Lua does not grow the stack for C code by itself, so each level asks for the few slots it
    // uses before it pushes. The index is then made absolute, because a negative one would point
    // elsewhere after the first push.
    if (!lua_checkstack(L, 6)) throw lua::LuaArgError("value nested too deep to be written as JSON");
    idx = lua_absindex(L, idx);
    switch (lua_type(L, idx)) {
        case LUA_TNIL:
        case LUA_TNONE:
            return Json(nullptr);
        case LUA_TBOOLEAN:
            return Json(lua_toboolean(L, idx) != 0);
        case LUA_TNUMBER: {
            // Integers and floats stay apart: 3 becomes the JSON integer 3, and 3.0 a JSON float.
            if (lua_isinteger(L, idx)) return Json(static_cast<std::int64_t>(lua_tointeger(L, idx)));
            const double d = lua_tonumber(L, idx);
            if (!std::isfinite(d)) throw lua::LuaArgError("a number that is not finite cannot be written as JSON");
            return Json(d);
        }
        case LUA_TSTRING: {
            std::size_t len = 0;
            const char* s = lua_tolstring(L, idx, &len);
            return Json(std::string(s, len));
        }
        case LUA_TTABLE:
            return TableToJson(L, idx, depth, cx);
        case LUA_TUSERDATA:
            // Userdata without a box of the binding layer falls through to the error, as do
            // functions, threads and light userdata.
            if (lua::detail::ToBox(L, idx) != nullptr) return HostToJson(L, idx, depth, cx);
            [[fallthrough]];
        default:
            throw lua::LuaArgError(std::string("a ") + luaL_typename(L, idx) + " cannot be written as JSON");
    }
}

// Leaves exactly one new value on the stack whenever it returns, nil for what has no Lua form. The
// recursion relies on this, because the raw sets below find their key, value and table by
// position.
void PushJson(lua_State* L, const Json& j) {
    if (!lua_checkstack(L, 6)) throw lua::LuaArgError("JSON nested too deep for the script stack");
    switch (j.type()) {
        case Json::value_t::null:
        case Json::value_t::discarded:
            lua_pushnil(L);
            return;
        case Json::value_t::boolean:
            lua_pushboolean(L, j.get<bool>() ? 1 : 0);
            return;
        case Json::value_t::number_integer:
            lua_pushinteger(L, static_cast<lua_Integer>(j.get<std::int64_t>()));
            return;
        case Json::value_t::number_unsigned: {
            const auto u = j.get<std::uint64_t>();
            // Lua integers are signed 64-bit. 9223372036854775807 still fits; 9223372036854775808
            // and above become floats, which keeps their size but may round the last digits.
            if (u <= static_cast<std::uint64_t>(LUA_MAXINTEGER)) lua_pushinteger(L, static_cast<lua_Integer>(u));
            else lua_pushnumber(L, static_cast<lua_Number>(u));
            return;
        }
        case Json::value_t::number_float:
            lua_pushnumber(L, j.get<double>());
            return;
        case Json::value_t::string: {
            const auto& s = j.get_ref<const std::string&>();
            lua_pushlstring(L, s.data(), s.size());
            return;
        }
        case Json::value_t::binary:
            lua_pushnil(L);
            return;
        case Json::value_t::array: {
            lua_createtable(L, static_cast<int>(j.size()), 0);
            lua_Integer i = 1;
            for (const auto& e : j) {
                // A null pushes nil and leaves a hole while the index moves on: in [1,null,3] the
                // 3 stays at index 3. Written back by ToJson, such a table becomes an object, and
                // so does the empty table made from [].
                PushJson(L, e);
                lua_rawseti(L, -2, i++);
            }
            return;
        }
        case Json::value_t::object: {
            // Members keep their order in pairs().
            lua_createtable(L, 0, static_cast<int>(j.size()));
            const int t = lua_gettop(L);
            lua_createtable(L, static_cast<int>(j.size()), 0);
            lua_Integer i = 1;
            for (const auto& [key, value] : j.items()) {
                lua_pushlstring(L, key.data(), key.size());
                // The name is needed twice: the copy goes into the list of names at t + 1, the
                // original stays as the key for lua_rawset. A null member sets nothing in the
                // table, yet its name is still listed.
                lua_pushvalue(L, -1);
                lua_rawseti(L, t + 1, i++);
                PushJson(L, value);
                lua_rawset(L, t);
            }
            lua::detail::SetOrderedPairs(L, t, t + 1);
            lua_pop(L, 1);
            return;
        }
    }
    lua_pushnil(L);
}

// One INI value as the scripts give it: a boolean, a whole number, a fraction or a text.
struct IniValue {
    // Tells which of the members below holds the value; the others keep their defaults. Text is
    // the default, so Read sets no kind for a string.
    enum class Kind { Boolean, Integer, Number, Text } kind = Kind::Text;
    bool b = false;
    std::int64_t i = 0;
    double d = 0;
    std::string s;
};

// Copies from the map type of the config code to the one of the binding layer, entry by entry in
// iteration order, so that scripts see the entries in the order the helper returned them.
template <class K, class V>
lua::OrderedMap<K, V> ForScripts(const OrderedMap<K, V>& in) {
    lua::OrderedMap<K, V> out;
    for (const auto& [k, v] : in) out[k] = v;
    return out;
}

}  // namespace

}  // namespace bingo

namespace bingo::lua {

// The specializations have to be in bingo::lua and come before the bindings that use them, which
// is why the bingo namespace is closed here and opened again below.
template <>
struct Stack<bingo::LuaJson> {
    static constexpr bool kValue = true;
    static void Push(lua_State* L, const bingo::LuaJson& v) { bingo::PushJson(L, v.value); }
    // Accepts any Lua value, because the type alone does not tell whether it can be written. A
    // function, or a table holding one, is refused in Read by the error that ToJson throws.
    static bool Is(lua_State*, int) { return true; }
    static bingo::LuaJson Read(lua_State* L, int idx) {
        bingo::ToJsonContext cx;
        return {bingo::ToJson(L, idx, 0, cx)};
    }
};

template <>
struct Stack<bingo::IniValue> {
    static constexpr bool kValue = true;
    // Looks at the actual type without Lua's string and number coercion, so the string "5" stays a
    // text and is not taken for a number. Read handles the same three types.
    static bool Is(lua_State* L, int idx) {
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
                if (lua_isinteger(L, idx)) {
                    v.kind = bingo::IniValue::Kind::Integer;
                    v.i = lua_tointeger(L, idx);
                } else {
                    v.kind = bingo::IniValue::Kind::Number;
                    v.d = lua_tonumber(L, idx);
                }
                return v;
            case LUA_TSTRING:
                v.s = Stack<std::string>::Read(L, idx);
                return v;
            default:
                detail::ThrowType(L, idx, "boolean, number or string");
        }
    }
};

}  // namespace bingo::lua

namespace bingo {

namespace {

// The lead byte tells the length and the others carry six bits apiece: U+00E9 gives C3 A9, U+20AC
// gives E2 82 AC, and U+1F600 gives F0 9F 98 80.
std::string OneCharacter(char32_t c) {
    std::string out;
    // UTF-8 of one scalar value, as the INI writer stores it.
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    } else if (c < 0x10000) {
        out += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                static_cast<char>(0x80 | (c & 0x3F))};
    } else {
        out += {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    }
    return out;
}

// The inverse of OneCharacter for script arguments. It counts decoded characters, not bytes, so a
// three-byte character passes, while the empty string and "ab" throw.
char32_t CharacterOf(const std::string& text) {
    const auto units = DecodeUtf8(text, true);
    if (units.size() != 1) throw lua::LuaArgError("one character expected, got \"" + text + "\"");
    return units.front().code;
}

}  // namespace

// The quoted names are what scripts look up, unusual spellings included. Changing one breaks the
// scripts that use it even though the C++ side still compiles.
BINGO_LUA_BINDING(LocalDataWordFilter) {
    lua::Class<GameSetting>("GameSetting").StaticFunction("HandleString", [](const std::string& input) {
        return HandleSensitiveWords(input);
    });

    lua::Class<sensitive_word_englishModel>("sensitive_word_englishModel")
        .Constructor<>()
        .Field("bolckword_english", &sensitive_word_englishModel::bolckword_english);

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
                    // The kind picks the Write overload, so 3 is written as a whole number and 3.0
                    // as a fraction. Text leaves the switch and is written below it.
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
            // A Lua number is at most a double, so both the default and the result pass through
            // that type.
            return static_cast<double>(ini.ReadDecimal(section, key, d));
        })
        // A character travels as a one-character string.
        .Method("ReadChar", [](InIReader& ini, S section, S key, const std::string& d) {
            // The default is checked before the file is read. A default that is empty or longer
            // than one character is therefore an error even when the key exists.
            return OneCharacter(ini.ReadChar(section, key, CharacterOf(d)));
        })
        // A time span travels as its count of 100 ns ticks.
        .Method("ReadTimeSpan", [](InIReader& ini, S section, S key, std::int64_t ticks) {
            // One second is 10,000,000 ticks, for the default as well as for the result.
            return ini.ReadTimeSpan(section, key, InIReader::TimeSpan{ticks}).ticks;
        })
        .Method("ReadString", &InIReader::ReadString);
}

BINGO_LUA_BINDING(LocalDataSaveFile) {
    using S = const std::string&;
    lua::Class<SaveFileControl>("SaveFileControl")
        .StaticFunction("Save_Obj", [](S key, LuaJson value, S filePath) {
            // The argument has become JSON before this body runs, so a value that cannot be
            // converted raises its error before the save function is called.
            SaveFileControl::Save_Obj(key, value.value, filePath);
        })
        .StaticFunction("Load_Obj", [](S key, S filePath) { return LuaJson{SaveFileControl::Load_Obj(key, filePath)}; })
        .StaticFunction("Save_StringObjDic",
                        [](S key, std::map<std::string, LuaJson> value, S filePath) {
                            OrderedMap<std::string, Json> map;
                            // A Lua table has no dependable order, but std::map sorts by key. The
                            // entries are thus handed over in the same order at each save: {b=1,
                            // a=2} arrives as a, then b.
                            for (auto& [k, v] : value) map.InsertOrAssign(k, std::move(v.value));
                            SaveFileControl::Save_StringObjDic(key, map, filePath);
                        })
        .StaticFunction("Load_StringObjDic",
                        [](S key, S filePath) {
                            lua::OrderedMap<std::string, LuaJson> out;
                            for (const auto& [k, v] : SaveFileControl::Load_StringObjDic(key, filePath)) out[k] = {v};
                            return out;
                        })
        .StaticFunction("Save_StringStringDic",
                        [](S key, std::map<std::string, std::string> value, S filePath) {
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
                            if (!o) return std::nullopt;
                            return JsonHelper::ToJSON(o->value);
                        })
        // The JSON as Lua values (objects keep their member order in pairs()); none when reading fails for
        // any reason. ToUserInfoModel reads the player summary record.
        .StaticFunction("FromJSON",
                        [](S input) -> std::optional<LuaJson> {
                            // Parsed to generic Json first, so any kind of document is accepted.
                            // The text null is a successful read too, and PushJson gives it to the
                            // script as nil.
                            auto j = JsonHelper::FromJSON<Json>(input);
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
