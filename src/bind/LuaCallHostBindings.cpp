// Script bindings of the script API LuaCallHost and of the value types it hands out (DateTime, TimeSpan,
// LuaTask). JSON objects reach the scripts as tables (objects keep their member order in pairs()).
#include "lua/LuaClass.h"

#include "config/csvBigMapModel.h"
#include "config/csvSystemUIBtnModel.h"
#include "engine/image/Sprite.h"
#include "engine/image/Texture2D.h"
#include "lua/LuaBehaviourCustomStart.h"
#include "bind/LuaCallHost.h"
#include "lua/LuaJson.h"

#include <cmath>
#include <cstdio>

namespace bingo {

namespace {

using Json = nlohmann::ordered_json;

// A JSON value on its way to or from a script.
struct ScriptJson {
    // The ordered JSON type keeps object members in insertion order; plain nlohmann::json would
    // sort them by key and lose the order that scripts see in pairs().
    Json value;
};

// The two results of ScaleTextureCutOut: a sprite of one rectangle, or the list of pieces.
struct CutOutResult {
    // Set only for the rectangle form, while isList is false; in the list form it stays null.
    std::shared_ptr<engine::Sprite> sprite;
    std::vector<std::shared_ptr<engine::Texture2D>> pieces;
    // Decides which of the two members Push hands over. A cut that yields no pieces is still
    // pushed as a list, because the flag is tested and not the size of pieces.
    bool isList = false;
};

}  // namespace

}  // namespace bingo

namespace bingo::lua {

// Lets the binding layer pass ScriptJson as an argument or a result. An explicit specialization
// has to be declared before the first use that would instantiate the template, so this block must
// stay above the bindings.
template <>
struct Stack<bingo::ScriptJson> {
    static constexpr bool kValue = true;
    // The type check lets every Lua value through, since a table, string, number, boolean or nil
    // may all stand for JSON. What cannot be converted is left for LuaToJson to deal with in Read.
    static bool Is(lua_State*, int) { return true; }
    static void Push(lua_State* L, const bingo::ScriptJson& v) { PushJsonToLua(L, v.value); }
    // Uses the same host object mode as SaveRecord, so a table follows one conversion rule
    // whichever way it comes in.
    static bingo::ScriptJson Read(lua_State* L, int idx) { return {LuaToJson(L, idx, HostObjects::Refuse)}; }
};

// Works in one direction: with no Is and no Read, a CutOutResult can be returned to a script but
// cannot be a parameter of a bound function.
template <>
struct Stack<bingo::CutOutResult> {
    static constexpr bool kValue = true;
    static void Push(lua_State* L, const bingo::CutOutResult& r) {
        // The lua:: qualifier is needed. Inside this struct a plain Push would find the member
        // function, which hides the overloads of the namespace.
        if (r.isList) lua::Push(L, r.pieces);
        else lua::Push(L, r.sprite);
    }
};

}  // namespace bingo::lua

namespace bingo {

namespace {

// Wraps a parsed document so that the Stack specialization above can push it. An empty optional
// stays empty, which keeps "no document" apart from a document whose value is JSON null.
std::optional<ScriptJson> AsScript(std::optional<Json> j) {
    if (!j) return std::nullopt;
    return ScriptJson{std::move(*j)};
}

// The asset type a script names: a type name, a bound class table (Sprite, GameObject, ...) or nil (any).
std::string AssetTypeName(const lua::LuaRef& type) {
    // A reference without a Lua state gives the empty name, the same answer as nil, and nothing is
    // pushed.
    lua_State* L = type.state();
    if (!L) return {};
    type.Push(L);
    // Both questions are answered while the value is on the stack, and it is popped before the
    // check that may throw, so the stack is balanced on the error path too.
    const bool isNil = lua_isnil(L, -1);
    const std::optional<std::string> named = lua::detail::ClassNameAt(L, -1);
    lua_pop(L, 1);
    // Only nil may go without a name. Any other value that ClassNameAt cannot name is an argument
    // error, so a mistyped asset type is reported and not silently treated as "any".
    if (!named && !isNil) throw lua::LuaArgError("GetAssetFromAB: an asset type (a type name or a class) expected");
    const std::string name = named.value_or(std::string());
    // "Object" names the base of all assets and so restricts nothing. "Sprite" stays "Sprite",
    // while "Object" and nil both end as the empty string.
    return name == "Object" ? std::string() : name;
}

using RewardCellsForScripts = std::vector<std::optional<lua::OrderedMap<std::string, std::int32_t>>>;

// Turns each cell from a list of key and number pairs into an ordered map, so a script can look a
// reward up by its key and still walk the entries in the host's order. No list at all stays
// nullopt, which differs from a list without cells.
std::optional<RewardCellsForScripts> ForScripts(const std::optional<LuaCallHost::RewardCells>& cells) {
    if (!cells) return std::nullopt;
    RewardCellsForScripts out;
    for (const auto& cell : *cells) {
        // An empty cell keeps its place, because scripts find a cell by its position. Of three
        // cells with the middle one empty, three entries come out and the last is still the third.
        if (!cell) {
            out.emplace_back(std::nullopt);
            continue;
        }
        lua::OrderedMap<std::string, std::int32_t> m;
        // If a key comes twice in one cell, the later number replaces the earlier one.
        for (const auto& [k, v] : *cell) m[k] = v;
        out.emplace_back(std::move(m));
    }
    return out;
}

// Serves two call forms through one binding. With a string first, it is a path and the second
// argument an optional list of records; with anything else first, that value is converted to JSON
// as a whole and the second argument is not looked at.
void SaveRecord(const lua::LuaRef& first, const lua::LuaRef& second) {
    lua_State* L = first.state();
    if (!L) return;
    first.Push(L);
    // Takes the pushed values off the stack on every way out, also when Read or LuaToJson throws.
    // The count n has to equal the number of values pushed so far.
    struct Pop {
        lua_State* L;
        int n;
        ~Pop() { lua_pop(L, n); }
    } pop{L, 1};
    // Tests the exact type. lua_isstring would also accept a number, which would then be taken for
    // a path instead of going to the JSON form.
    if (lua_type(L, -1) == LUA_TSTRING) {
        const std::string path = lua::Read<std::string>(L, -1);
        std::vector<std::map<std::string, std::string>> records;
        // Without a second argument the records stay empty and the path form is still called.
        if (second) {
            second.Push(L);
            // Raised right after the push and before the read, so a read that throws still gets
            // both values popped.
            pop.n = 2;
            records = lua::Read<std::vector<std::map<std::string, std::string>>>(L, -1);
        }
        LuaCallHost::SaveRecordJosnForTest(path, records);
        return;
    }
    LuaCallHost::SaveRecordJosnForTest(lua::LuaToJson(L, -1, lua::HostObjects::Refuse));
}

}  // namespace

// Registers the value types that the functions of LuaCallHostApi take and return, for example the
// DateTime passed to ConvertDateTiemp and the task that CreateTask gives back.
BINGO_LUA_BINDING(LuaCallHostTypes) {
    lua::Class<engine::DateTime>("DateTime")
        .Field("Ticks", &engine::DateTime::Ticks)
        .StaticProperty("Now", [] { return engine::WallClock::Now(); })
        .StaticProperty("UtcNow", [] { return engine::WallClock::UtcNow(); })
        .Method("AddSeconds",
                [](const engine::DateTime& t, double s) {
                    // The product is computed as a double and cut toward zero to whole ticks, so
                    // 1.5 adds one and a half times TicksPerSecond and a negative number goes back
                    // in time. The result is a new value; the time the method is called on stays
                    // as it was.
                    return engine::DateTime{t.Ticks + static_cast<std::int64_t>(s * engine::DateTime::TicksPerSecond)};
                })
        .Method("AddDays",
                [](const engine::DateTime& t, double d) {
                    // A day is a fixed number of ticks here, so 0.5 adds half of TicksPerDay. This
                    // is plain tick arithmetic, with no adjustment for clock changes or other
                    // calendar rules.
                    return engine::DateTime{t.Ticks + static_cast<std::int64_t>(d * engine::DateTime::TicksPerDay)};
                })
        .Method("Subtract", [](const engine::DateTime& a, const engine::DateTime& b) { return TimeSpan{a.Ticks - b.Ticks}; })
        .Method("ToUnixMilliseconds", &engine::DateTime::ToUnixMilliseconds)
        .Method("ToString", [](const engine::DateTime& t) { return FormatDateTime(t); })
        .Property("Year", [](const engine::DateTime& t) { return ToCivil(t).Year; })
        .Property("Month", [](const engine::DateTime& t) { return ToCivil(t).Month; })
        .Property("Day", [](const engine::DateTime& t) { return ToCivil(t).Day; })
        .Property("Hour", [](const engine::DateTime& t) { return ToCivil(t).Hour; })
        .Property("Minute", [](const engine::DateTime& t) { return ToCivil(t).Minute; })
        .Property("Second", [](const engine::DateTime& t) { return ToCivil(t).Second; })
        .Property("Millisecond", [](const engine::DateTime& t) { return ToCivil(t).Millisecond; })
        .Property("DayOfWeek", [](const engine::DateTime& t) { return ToCivil(t).DayOfWeek; });

    // Scripts get a span from DateTime's Subtract, among others. It is negative when the second
    // time is the later one: 100 ticks minus 250 ticks gives -150. Ticks is the only stored value
    // bound here; the other properties are worked out from the span at each read.
    lua::Class<TimeSpan>("TimeSpan")
        .Field("Ticks", &TimeSpan::Ticks)
        .Property("Days", [](const TimeSpan& t) { return t.Days(); })
        .Property("Hours", [](const TimeSpan& t) { return t.Hours(); })
        .Property("Minutes", [](const TimeSpan& t) { return t.Minutes(); })
        .Property("Seconds", [](const TimeSpan& t) { return t.Seconds(); })
        .Property("Milliseconds", [](const TimeSpan& t) { return t.Milliseconds(); })
        .Property("TotalDays", [](const TimeSpan& t) { return t.TotalDays(); })
        .Property("TotalHours", [](const TimeSpan& t) { return t.TotalHours(); })
        .Property("TotalMinutes", [](const TimeSpan& t) { return t.TotalMinutes(); })
        .Property("TotalSeconds", [](const TimeSpan& t) { return t.TotalSeconds(); })
        .Property("TotalMilliseconds", [](const TimeSpan& t) { return t.TotalMilliseconds(); });

    // No constructor is bound, so scripts obtain a task through CreateTask, which also gives it
    // the owner that Start requires. Wait is not bound either: a script learns of the end by
    // reading IsCompleted and cannot block on a task through this class.
    lua::Class<LuaTask>("LuaTask")
        .Method("Start", &LuaTask::Start)
        .Property("IsStarted", [](const LuaTask& t) { return t.IsStarted(); })
        .Property("IsCompleted", [](const LuaTask& t) { return t.IsCompleted(); });
}

// A function whose signature suits scripts as it stands is bound directly. A lambda steps in where
// an overload has to be picked, a missing argument needs a default, or an argument or result must
// be converted or copied. GetBingoRank is such a case: its lambda returns by value, so a script
// that changes the map does not change the player's ranks.
BINGO_LUA_BINDING(LuaCallHostApi) {
    using H = LuaCallHost;
    // Every entry is a static function, so scripts need no LuaCallHost instance. The strings are
    // the names scripts call, odd spellings included; changing one breaks the scripts that use it.
    lua::Class<LuaCallHost>("LuaCallHost")
        // messages and connections
        .StaticFunction("LuaNewPackage", &H::LuaNewPackage)
        .StaticFunction("LuaSendPackage", [](std::int32_t type, std::shared_ptr<Package> p) { H::LuaSendPackage(type, p); })
        .StaticFunction("LuaPushLocalMessage",
                        [](std::int32_t type, std::shared_ptr<Package> p) { H::LuaPushLocalMessage(type, p); })
        .StaticFunction("SendClientErrorToServer",
                        [](const std::string& name, const lua::OrderedMap<std::string, std::string>& record) {
                            // Copies the entries into the list of pairs the host expects. The
                            // ordered map keeps their order, which is then the order in which they
                            // are written into the message.
                            H::SendClientErrorToServer(name, {record.begin(), record.end()});
                        })
        // threads and tasks
        .StaticFunction("OpenNewThread", [](std::function<void()> cb) { H::OpenNewThread(std::move(cb)); })
        .StaticFunction("CreateTask", [](std::function<void()> cb, bool start) { return H::CreateTask(std::move(cb), start); })
        // time
        .StaticFunction("AddSecond", &H::AddSecond)
        .StaticFunction("IsShowDailybonus", &H::IsShowDailybonus)
        .StaticFunction("GetTimeSpanFromNowWithTime", [](const engine::DateTime& t) { return H::GetTimeSpanFromNowWithTime(t); })
        .StaticFunction("GetHallLeftTimeStr", &H::GetHallLeftTimeStr)
        .StaticFunction("ConvertDateTiemp", [](const engine::DateTime& t) { return H::ConvertDateTiemp(t); })
        .StaticFunction("GetTime", [](const std::string& ts) { return H::GetTime(ts); })
        .StaticFunction("GetDateTimeByWeekIndex", &H::GetDateTimeByWeekIndex)
        .StaticFunction("DubugLogNowTime", &H::DubugLogNowTime)
        // logs, JSON, device and files
        .StaticFunction("DebugLog", &H::DebugLog)
        .StaticFunction("FirebaseCrash_Custom", &H::FirebaseCrash_Custom)
        .StaticFunction("FirebaseCrash_Log", &H::FirebaseCrash_Log)
        .StaticFunction("GetDic_String_Obj", [](const std::string& t) { return AsScript(H::GetDic_String_Obj(t)); })
        .StaticFunction("GetJsonDic_String_Obj", [](const std::string& t) { return AsScript(H::GetJsonDic_String_Obj(t)); })
        .StaticFunction("GetPlatform", &H::GetPlatform)
        .StaticFunction("SetSleepTimeOut", &H::SetSleepTimeOut)
        .StaticFunction("FileExists", &H::FileExists)
        .StaticFunction("GetAssetsPath", &H::GetAssetsPath)
        .StaticFunction("SaveRecordJosnForTest", &SaveRecord)
        // player, round and map state
        .StaticFunction("GetGameStatu", &H::GetGameStatu)
        .StaticFunction("GetGameId", &H::GetGameId)
        .StaticFunction("GetGameHasStartTime", &H::GetGameHasStartTime)
        .StaticFunction("GetAllBalls",
                        []() -> std::optional<std::vector<std::int32_t>> {
                            // The host returns a pointer into GameManager's own list, or null
                            // without a GameManager. Scripts get a copy, so editing the returned
                            // table does not alter the round, and balls drawn later show up only
                            // after another call.
                            if (auto* balls = H::GetAllBalls()) return *balls;
                            return std::nullopt;
                        })
        .StaticFunction("GetUserChooseCardNum", &H::GetUserChooseCardNum)
        .StaticFunction("GetAllItemsID", &H::GetAllItemsID)
        .StaticFunction("UseOneItem", &H::UseOneItem)
        .StaticFunction("GetBingoRank", [] { return H::GetBingoRank(); })
        .StaticFunction("GetLastRank", &H::GetLastRank)
        .StaticFunction("GetFinshRow", &H::GetFinshRow)
        .StaticFunction("GetRowProgressRewardArr",
                        [](std::int32_t id, std::int32_t row) { return ForScripts(H::GetRowProgressRewardArr(id, row)); })
        .StaticFunction("GetCompleteRewardArr", [](std::int32_t id) { return ForScripts(H::GetCompleteRewardArr(id)); })
        .StaticFunction("GetPicRowsAndColumns", &H::GetPicRowsAndColumns)
        .StaticFunction("AddPetToArr", &H::AddPetToArr)
        .StaticFunction("ShowOpenHalloweenProgress", &H::ShowOpenHalloweenProgress)
        .StaticFunction("ShowHalloweenScore", &H::ShowHalloweenScore)
        .StaticFunction("IsHallEntryArrContainItem", &H::IsHallEntryArrContainItem)
        .StaticFunction("GetAllVersionPrefabVersion", &H::GetAllVersionPrefabVersion)
        .StaticFunction("LuaGetGameVersion", &H::LuaGetGameVersion)
        // assets
        .StaticFunction("GetAssetFromAB",
                        [](const std::string& abPath, const std::string& name, const lua::LuaRef& type,
                           std::optional<std::int32_t> gameId, std::optional<bool> isMoreDic) {
                            // Fills in what the script left out: a call with just a path, a name
                            // and "Sprite" reaches the host with game id 0 and false.
                            // AssetTypeName may throw, in which case no asset is looked up.
                            return H::GetAssetFromAB(abPath, name, AssetTypeName(type), gameId.value_or(0),
                                                     isMoreDic.value_or(false));
                        })
        .StaticFunction("GetItemImage", &H::GetItemImage)
        .StaticFunction("GetIconImage", &H::GetIconImage)
        .StaticFunction("GetAchievementImage", &H::GetAchievementImage)
        .StaticFunction("GetHeadKuangImage", &H::GetHeadKuangImage)
        .StaticFunction("GetThumbnailIconImage",
                        [](const std::string& name, std::optional<std::int32_t> id) {
                            // A missing id is passed on as 0, so the host cannot tell it from an
                            // explicit 0.
                            return H::GetThumbnailIconImage(name, id.value_or(0));
                        })
        // scene jumps, downloads and recommendations
        .StaticFunction("LoadHallScene", &H::LoadHallScene)
        .StaticFunction("LoadReadyScene", &H::LoadReadyScene)
        .StaticFunction("JumpSceneWhenGameOver", &H::JumpSceneWhenGameOver)
        .StaticFunction("AddEnterTheGame", &H::AddEnterTheGame)
        .StaticFunction("AddRecommendModel", [](std::shared_ptr<SystemUIBtnModel> m) { H::AddRecommendModel(m); })
        .StaticFunction("DownLoadEndWithSysId", &H::DownLoadEndWithSysId)
        .StaticFunction("DownLoadFail", &H::DownLoadFail)
        // audio
        .StaticFunction("ADDPlayAudio", &H::ADDPlayAudio)
        .StaticFunction("AddPlayHallAudio", &H::AddPlayHallAudio)
        .StaticFunction("LuaPlayAudioFromAssetBundle", &H::LuaPlayAudioFromAssetBundle)
        // views
        .StaticFunction("GetMidCanvasBlackBg", &H::GetMidCanvasBlackBg)
        .StaticFunction("SetMidCanvasCamera", &H::SetMidCanvasCamera)
        .StaticFunction("ShowDailyProgressWithDownAnimation", &H::ShowDailyProgressWithDownAnimation)
        .StaticFunction("HiddenDailyProgressWithUpAnimation", &H::HiddenDailyProgressWithUpAnimation)
        .StaticFunction("ShowBoom", &H::ShowBoom)
        .StaticFunction("CreatePinTuImage", &H::CreatePinTuImage)
        .StaticFunction("ScaleTextureCutOut",
                        [](std::shared_ptr<engine::Texture2D> tex, double a, double b, double c,
                           std::optional<double> d) {
                            CutOutResult r;
                            // The fourth number picks the host overload: with it the texture gives
                            // one sprite, without it a list of pieces. Its presence counts and not
                            // its value, so a 0 still selects the sprite.
                            if (d) {
                                r.sprite = H::ScaleTextureCutOut(tex, static_cast<float>(a), static_cast<float>(b),
                                                                 static_cast<float>(c), static_cast<float>(*d));
                            } else {
                                // Script numbers arrive as doubles, but the list form takes 32-bit
                                // integers. The range is tested before the cast, because
                                // converting a double that does not fit is undefined behaviour in
                                // C++.
                                auto whole = [](double v) {
                                    // Written as a negated "inside the range" test so that NaN is
                                    // refused too: every comparison with NaN is false, and a test
                                    // for "outside the range" would let it pass.
                                    if (!(v >= -2147483648.0 && v <= 2147483647.0))
                                        throw lua::LuaArgError("ScaleTextureCutOut: count out of range");
                                    // Drops the fraction toward zero, so 3.9 becomes 3 and -3.9
                                    // becomes -3.
                                    return static_cast<std::int32_t>(v);
                                };
                                r.isList = true;
                                // All three numbers are converted before the host is called, so
                                // one that is out of range raises the error before anything is
                                // cut.
                                r.pieces = H::ScaleTextureCutOut(tex, whole(a), whole(b), whole(c));
                            }
                            return r;
                        })
        .StaticFunction("MyRectangleContainsScreenPoint", &H::MyRectangleContainsScreenPoint)
        .StaticFunction("CheckIsLiuHai", &H::CheckIsLiuHai)
        .StaticFunction("AddComponent", &H::AddComponent)
        .StaticFunction("AddLuaBehaviourCustomStart",
                        [](engine::GameObject* go, const std::string& path, std::optional<std::vector<std::int32_t>> ids) {
                            // A missing list becomes an empty one, so the host treats nil and an
                            // empty table alike.
                            return H::AddLuaBehaviourCustomStart(go, path, ids.value_or(std::vector<std::int32_t>{}));
                        })
        .StaticFunction("HandleGamePoint",
                        [](std::shared_ptr<BigMapModel> m, engine::GameObject* node, float scale) {
                            // The lambda holds its own shared pointer, which keeps the model alive
                            // until the call returns.
                            H::HandleGamePoint(m, node, scale);
                        })
        .StaticFunction("RefreshHallMapPicProgressFromPlayerData", &H::RefreshHallMapPicProgressFromPlayerData)
        .StaticFunction("HandlePointObj", &H::HandlePointObj);
}

}  // namespace bingo
