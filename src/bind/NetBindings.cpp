// Script bindings of the wire format (Package, AutoBuffer) and of the player's shared state (Player).
// Secrets (the Apple identity token) are not bound; the heartbeat clock is read under its lock.
#include "lua/LuaClass.h"

#include "net/AutoBuffer.h"
#include "net/Package.h"
#include "base/HolidayActivityModel.h"
#include "base/Player.h"
#include "config/csvBigMapModel.h"
#include "config/csvSystemUIBtnModel.h"
#include "engine/image/Sprite.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace bingo {
namespace {

using lua::LuaArgError;
using lua::LuaRef;

// Lua's conversion accepts a float with a whole value, so 3.0 passes and 3.5 does not. The range
// is compared in the wider lua_Integer before the cast, so 2147483648 raises an error instead of
// wrapping to a negative number.
std::int32_t CheckedInt32(lua_State* L, int idx, const char* what) {
    int isInt = 0;
    lua_Integer v = lua_tointegerx(L, idx, &isInt);
    if (!isInt || v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        throw LuaArgError(std::string(what) + ": a 32-bit integer expected, got " + lua::detail::TypeNameAt(L, idx));
    return static_cast<std::int32_t>(v);
}

// Write(value [, len]) as the scripts call it: a text writes a string field, a whole number an int field
// (the usual field), a text with a length the counted byte array. The other widths have their own names.
// Buffer is a Package or an AutoBuffer, whose writes give the same bytes.
template <class Buffer>
void WriteAny(Buffer& p, const LuaRef& value, std::optional<std::int32_t> len) {
    // A reference without a state stands for nil. It has nothing to push, so it has to be handled
    // before the stack is touched.
    lua_State* L = value.state();
    if (!L) {
        // Nil alone is a valid absent string, but nil followed by a length can only be a missing
        // byte array, so it is refused rather than written as empty.
        if (len) throw LuaArgError("Write: a byte array expected before the length, got nil");
        p.Write(std::string_view());  // an absent string writes the count 0
        return;
    }
    value.Push(L);
    // Takes the pushed value off again on each way out, the throws included, so the Lua stack
    // keeps its height. It also keeps the value on the stack until the write is done, which keeps
    // the string pointer below valid.
    struct Pop {
        lua_State* L;
        ~Pop() { lua_pop(L, 1); }
    } pop{L};
    // lua_type looks at the real type, while lua_isstring would also accept numbers. So "12" is
    // written as a text and 12 as an int.
    if (lua_type(L, -1) == LUA_TSTRING) {
        // The size comes from Lua and not from a search for a terminator, so bytes of zero inside
        // the text are kept.
        std::size_t n = 0;
        const char* s = lua_tolstring(L, -1, &n);
        if (len) {
            // Here the text is treated as raw bytes, and the requested length is passed on beside
            // the real size of the data.
            p.Write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(s), n), *len);
        } else {
            p.Write(std::string_view(s, n));
        }
        return;
    }
    if (lua_type(L, -1) == LUA_TNUMBER) {
        if (len) throw LuaArgError("Write: a byte array expected before the length, got number");
        // The std::int32_t result selects the 32-bit overload of Write. A script that needs
        // another width must call WriteByte, WriteShort, WriteLong or an unsigned form, since the
        // size of the number itself does not choose one.
        p.Write(CheckedInt32(L, -1, "Write"));
        return;
    }
    // Booleans, tables and other types end here with an error, so nothing is written for them.
    throw LuaArgError("Write: a string or a number expected, got " + lua::detail::TypeNameAt(L, -1));
}

// Reads one argument and puts its number and the function's name into any conversion error. idx is
// the stack position and argNo the number the script's author sees; they differ by one in a method
// call, because the object itself takes position 1.
template <class T>
T ArgAt(lua_State* L, int idx, int argNo, const char* fn) {
    try {
        // Only LuaArgError is caught and reworded; any other exception passes through unchanged.
        return lua::Read<T>(L, idx);
    } catch (const LuaArgError& e) {
        throw LuaArgError("bad argument #" + std::to_string(argNo) + " to '" + fn + "' (" + e.what() + ")");
    }
}

// WriteBuffer(bytes) appends the whole array; WriteBuffer(bytes, offset, count, back) writes a part of it
// behind or in front of the bytes in use. An offset or count outside the array writes nothing.
int WriteBufferAny(lua_State* L) {
    // Bound as a raw method because the two argument forms are told apart by their count, which
    // has to be read from the stack. The object is taken from the stack first.
    AutoBuffer& b = lua::detail::ReadSelf<AutoBuffer>(L, "WriteBuffer");
    // The object is not counted, so buf:WriteBuffer(bytes) has a stack of 2 and gives 1, and the
    // long form has a stack of 5 and gives 4.
    const int args = lua_gettop(L) - 1;
    if (args == 1) {
        b.WriteBuffer(ArgAt<std::vector<std::uint8_t>>(L, 2, 1, "WriteBuffer"));
        return 0;
    }
    // Two or three arguments are an error: no default is filled in for a missing offset, count or
    // side.
    if (args != 4)
        throw LuaArgError("WriteBuffer: 1 or 4 arguments expected (buffer [, offset, count, back]), got " +
                          std::to_string(args));
    // Tested on the real type before conversion, so in the long form only a Lua string is accepted
    // as the bytes.
    if (lua_type(L, 2) != LUA_TSTRING)
        throw LuaArgError("bad argument #1 to 'WriteBuffer' (string expected, got " + lua::detail::TypeNameAt(L, 2) +
                          ")");
    // The arguments are read in order and the buffer is touched only after the last test, so a bad
    // argument leaves it unchanged.
    const auto bytes = ArgAt<std::vector<std::uint8_t>>(L, 2, 1, "WriteBuffer");
    const auto offset = ArgAt<std::int32_t>(L, 3, 2, "WriteBuffer");
    const auto count = ArgAt<std::int32_t>(L, 4, 3, "WriteBuffer");
    // lua_toboolean turns any value into a boolean, with nil false and even 0 true. Without this
    // test a wrong argument would quietly choose a side of the buffer instead of raising an error.
    if (lua_type(L, 5) != LUA_TBOOLEAN)
        throw LuaArgError("bad argument #4 to 'WriteBuffer' (boolean expected, got " + lua::detail::TypeNameAt(L, 5) +
                          ")");
    b.WriteBuffer(bytes, offset, count, lua_toboolean(L, 5) != 0);
    // The count of values returned to Lua: none, in both forms.
    return 0;
}

}  // namespace

// Gives scripts both wire-format types under nearly the same write names, so script code can fill
// either one in the same way. Write goes through WriteAny for both, instantiated once per type. A
// change to the names or widths here changes what existing scripts can call and which bytes they
// produce.
BINGO_LUA_BINDING(NetPackage) {
    // C++ picks a Write overload by the static type of its argument, which a script cannot
    // express. Each lambda therefore fixes the type in its parameter: WriteShort always reaches
    // the 16-bit write and WriteLong the 64-bit one, however small the number is. The buffer's
    // constructor takes one int.
    lua::Class<AutoBuffer>("AutoBuffer")
        .Constructor<int>()
        .Method("GetDataCount", &AutoBuffer::GetDataCount)
        .Method("GetReserveCount", &AutoBuffer::GetReserveCount)
        .Method("Clear", &AutoBuffer::Clear)
        .RawMethod("WriteBuffer", &WriteBufferAny)
        .Method("Write", &WriteAny<AutoBuffer>)
        .Method("WriteString", [](AutoBuffer& b, const std::string& s) { b.Write(std::string_view(s)); })
        .Method("WriteShort", [](AutoBuffer& b, std::int16_t v) { b.Write(v); })
        .Method("WriteLong", [](AutoBuffer& b, std::int64_t v) { b.Write(v); })
        .Method("WriteByte", [](AutoBuffer& b, std::uint8_t v) { b.Write(v); })
        .Method("WriteUShort", [](AutoBuffer& b, std::uint16_t v) { b.Write(v); })
        .Method("WriteInt", [](AutoBuffer& b, std::int32_t v) { b.Write(v); })
        .Method("WriteUInt", [](AutoBuffer& b, std::uint32_t v) { b.Write(v); })
        .Property("m_iDataCount", [](const AutoBuffer& b) { return b.GetDataCount(); })
        // The bytes in use (the storage beyond them is zero).
        .Property("m_Buffer", [](const AutoBuffer& b) {
            // Data() gives a view, and its bytes are copied into a new vector on each read of the
            // property. The script thus holds a snapshot that later writes do not change, and
            // reading it repeatedly in a loop repeats the copy.
            auto d = b.Data();
            return std::vector<std::uint8_t>(d.begin(), d.end());
        });

    // msgid crosses as a plain 32-bit number and is cast back to PackCommand when set, with no
    // test that the number is a known command. mid has a getter only and m_Buffer is read-only, so
    // scripts change the bytes through the write methods. Each width has its own read name, and a
    // script has to read fields with the widths and in the order they were written.
    lua::Class<Package>("Package")
        // Package(id), or Package(frame, len) from the first len bytes of one whole unscrambled frame.
        .Constructors<void(std::int32_t), void(std::vector<std::uint8_t>, std::int32_t)>()
        .Property("msgid", [](const Package& p) { return static_cast<std::int32_t>(p.msgid); },
                  [](Package& p, std::int32_t id) { p.msgid = static_cast<PackCommand>(id); })
        .Property("mid", [](const Package& p) { return p.mid; })
        .Field("flagHead", &Package::flagHead)
        .Field("m_iPosition", &Package::m_iPosition)
        .ReadOnlyField("m_Buffer", &Package::m_Buffer)
        .Method("Id", &Package::Id)
        .Method("GetBuffer", &Package::GetBuffer)
        .Method("Reset", &Package::Reset)
        .Method("ResetLocalMessage", &Package::ResetLocalMessage)
        .Method("getLen", &Package::getLen)
        .Method("getHexStr", &Package::getHexStr)
        .Method("Write", &WriteAny<Package>)
        .Method("WriteString", [](Package& p, const std::string& s) { p.WriteString(s); })
        .Method("WriteShort", &Package::WriteShort)
        .Method("WriteLong", &Package::WriteLong)
        .Method("WriteByte", [](Package& p, std::uint8_t v) { p.Write(v); })
        .Method("WriteUShort", [](Package& p, std::uint16_t v) { p.Write(v); })
        .Method("WriteInt", [](Package& p, std::int32_t v) { p.Write(v); })
        .Method("WriteUInt", [](Package& p, std::uint32_t v) { p.Write(v); })
        .Method("ReadByte", &Package::ReadByte)
        .Method("ReadShort", &Package::ReadShort)
        .Method("ReadUShort", &Package::ReadUShort)
        .Method("ReadInt", &Package::ReadInt)
        .Method("ReadUInt", &Package::ReadUInt)
        .Method("ReadLong", &Package::ReadLong)
        .Method("ReadString", &Package::ReadString)
        .Method("ReadByteArray", &Package::ReadByteArray)
        .Method("ReadFloat", &Package::ReadFloat)
        .Method("ReadIntArr", &Package::ReadIntArr)
        .Method("ReadFloatArr", &Package::ReadFloatArr)
        .Method("ReadIntLst", &Package::ReadIntLst)
        .StaticFunction("GetPackageFlag", &Package::GetPackageFlag)
        .StaticFunction("GetPackageHeadSize", &Package::GetPackageHeadSize);
}

// Binds one static member under its own C++ name: BINGO_PLAYER_FIELD(pid) becomes
// .StaticField("pid", &Player::pid). Renaming a member of Player therefore renames it for the
// scripts as well, and scripts still using the old name would no longer find it. The leading dot
// makes each use a link in the chain of calls on lua::Class, so no semicolon may come between
// them.
#define BINGO_PLAYER_FIELD(name) .StaticField(#name, &Player::name)

// Exposes Player as a table of static state, with no constructor because there is no instance to
// make. Scripts and C++ work on the same variables: TargetAwardTime, for example, is the field
// that LuaCallHost::AddSecond sets and IsShowDailybonus tests, and pid names the file of a test
// record. A new member of Player stays out of the scripts' reach through this class until it gets
// an entry here.
BINGO_LUA_BINDING(NetPlayer) {
    // The plain fields are bound by address, with no lock or range test in this list, so a member
    // shared with another thread needs its own accessor pair like last_heart_time below. l_Action
    // can be set but not read back, and setting it replaces the function held before.
    lua::Class<Player>("Player")
        // identity and profile
        BINGO_PLAYER_FIELD(pid) BINGO_PLAYER_FIELD(name) BINGO_PLAYER_FIELD(level) BINGO_PLAYER_FIELD(exp)
        BINGO_PLAYER_FIELD(vipLevel) BINGO_PLAYER_FIELD(vipPoint) BINGO_PLAYER_FIELD(head)
        BINGO_PLAYER_FIELD(iconId) BINGO_PLAYER_FIELD(iconFBId) BINGO_PLAYER_FIELD(UserFBIconSp)
        BINGO_PLAYER_FIELD(account) BINGO_PLAYER_FIELD(ClubId) BINGO_PLAYER_FIELD(ClubRank_WeekNum)
        BINGO_PLAYER_FIELD(frist_login_time) BINGO_PLAYER_FIELD(loginTime) BINGO_PLAYER_FIELD(IsNewUser)
        BINGO_PLAYER_FIELD(userPassNumber)
        // statistics
        BINGO_PLAYER_FIELD(total_bingos) BINGO_PLAYER_FIELD(total_cards) BINGO_PLAYER_FIELD(total_puzzle)
        BINGO_PLAYER_FIELD(total_excellent_mark) BINGO_PLAYER_FIELD(total_use_powerup)
        BINGO_PLAYER_FIELD(total_open_chest) BINGO_PLAYER_FIELD(total_send_gift)
        // currencies and items
        BINGO_PLAYER_FIELD(ticket) BINGO_PLAYER_FIELD(gameTicket) BINGO_PLAYER_FIELD(itemNum)
        BINGO_PLAYER_FIELD(oldTicketNum) BINGO_PLAYER_FIELD(oldItenNum) BINGO_PLAYER_FIELD(itemDict)
        BINGO_PLAYER_FIELD(UnReadMailNum) BINGO_PLAYER_FIELD(ClubGiftBallNum) BINGO_PLAYER_FIELD(ClubBallNum)
        // sign-in (the Apple token is a secret and stays out)
        BINGO_PLAYER_FIELD(isFBLogin) BINGO_PLAYER_FIELD(isAppleIdLogin)
        // timed awards
        BINGO_PLAYER_FIELD(bNovice_gift) BINGO_PLAYER_FIELD(signTipsTime) BINGO_PLAYER_FIELD(daily_award_time)
        BINGO_PLAYER_FIELD(TargetAwardTime) BINGO_PLAYER_FIELD(Gift)
        // profile grades
        BINGO_PLAYER_FIELD(userConsumptionFrequencyGrade) BINGO_PLAYER_FIELD(userConsumptionAmountGrade)
        BINGO_PLAYER_FIELD(userWorth) BINGO_PLAYER_FIELD(WarningOfConsumptionInterval)
        BINGO_PLAYER_FIELD(LoginIntervalEarlyWarning) BINGO_PLAYER_FIELD(lastConsumePrice)
        BINGO_PLAYER_FIELD(totalRechargeNum)
        // scene and hall
        BINGO_PLAYER_FIELD(currentScene) BINGO_PLAYER_FIELD(isFromLoginToHall) BINGO_PLAYER_FIELD(isFromHallToReady)
        BINGO_PLAYER_FIELD(maxMapPage) BINGO_PLAYER_FIELD(showLevelUpModel) BINGO_PLAYER_FIELD(hasDailyTaskToShow)
        BINGO_PLAYER_FIELD(hasGetSettlement) BINGO_PLAYER_FIELD(IsShowHallNotice) BINGO_PLAYER_FIELD(CanShowEvaluate)
        BINGO_PLAYER_FIELD(isOpenShopWithHallTopClick) BINGO_PLAYER_FIELD(shop_tab) BINGO_PLAYER_FIELD(rank_tab)
        BINGO_PLAYER_FIELD(task_type) BINGO_PLAYER_FIELD(missionID) BINGO_PLAYER_FIELD(ad_video_type)
        BINGO_PLAYER_FIELD(whichShop) BINGO_PLAYER_FIELD(ClickSystemUIBtnModel)
        BINGO_PLAYER_FIELD(ClickHolidayActivityModel)
        // tutorial
        BINGO_PLAYER_FIELD(hasOverGuide) BINGO_PLAYER_FIELD(guideProgressArr)
        // game, room and round
        BINGO_PLAYER_FIELD(gameId) BINGO_PLAYER_FIELD(gameSceneName) BINGO_PLAYER_FIELD(gameSceneABLocalPath)
        BINGO_PLAYER_FIELD(gserver_workid) BINGO_PLAYER_FIELD(gserver_roomid) BINGO_PLAYER_FIELD(game_user_id)
        BINGO_PLAYER_FIELD(roundId) BINGO_PLAYER_FIELD(bingo_num) BINGO_PLAYER_FIELD(hasSelectCard)
        BINGO_PLAYER_FIELD(canJoinGame) BINGO_PLAYER_FIELD(userChooseCardNum) BINGO_PLAYER_FIELD(userChooseHardLevelId)
        BINGO_PLAYER_FIELD(currentCompensateNum) BINGO_PLAYER_FIELD(ShowTextCompensateNum)
        BINGO_PLAYER_FIELD(ballNumOfRobotFirstBingo) BINGO_PLAYER_FIELD(roundNumForGame) BINGO_PLAYER_FIELD(win)
        BINGO_PLAYER_FIELD(winRate) BINGO_PLAYER_FIELD(bingoRankDict) BINGO_PLAYER_FIELD(lastBingoRank)
        BINGO_PLAYER_FIELD(CurrentPetCardRound) BINGO_PLAYER_FIELD(GetPetArrInJieSuan)
        BINGO_PLAYER_FIELD(EventGameRound) BINGO_PLAYER_FIELD(isShowEventGameGuide_CardChoose)
        BINGO_PLAYER_FIELD(SignId_UseInGame)
        // puzzle pictures, tasks and achievements
        BINGO_PLAYER_FIELD(pictureDic) BINGO_PLAYER_FIELD(hasGetPictrueCountFromServer)
        BINGO_PLAYER_FIELD(pictureCountDict) BINGO_PLAYER_FIELD(picturePageDic) BINGO_PLAYER_FIELD(taskCompleted)
        BINGO_PLAYER_FIELD(achievementArr) BINGO_PLAYER_FIELD(userOverNum)
        // server addresses
        BINGO_PLAYER_FIELD(lobby_cache_host) BINGO_PLAYER_FIELD(lobby_cache_port)
        BINGO_PLAYER_FIELD(game_cache_host) BINGO_PLAYER_FIELD(game_cache_port)
        // sound switches, seasonal event, colours
        BINGO_PLAYER_FIELD(Music_Off_ON) BINGO_PLAYER_FIELD(Sound_Off_ON) BINGO_PLAYER_FIELD(Voice_Off_ON)
        BINGO_PLAYER_FIELD(halloweenId_gameIdDic) BINGO_PLAYER_FIELD(gameId_HalloweenProgressDic)
        BINGO_PLAYER_FIELD(isColor) BINGO_PLAYER_FIELD(Color1) BINGO_PLAYER_FIELD(Color2) BINGO_PLAYER_FIELD(Color3)
        // hooks and slots of the scripts
        BINGO_PLAYER_FIELD(isl_ActionStart) BINGO_PLAYER_FIELD(isl_ActionUpdate) BINGO_PLAYER_FIELD(l_cardDict)
        BINGO_PLAYER_FIELD(l_cardCur) BINGO_PLAYER_FIELD(SpareInt1) BINGO_PLAYER_FIELD(SpareInt2)
        BINGO_PLAYER_FIELD(SpareInt3) BINGO_PLAYER_FIELD(SpareInt4) BINGO_PLAYER_FIELD(SpareInt5)
        BINGO_PLAYER_FIELD(SpareString1) BINGO_PLAYER_FIELD(SpareString2) BINGO_PLAYER_FIELD(SpareString3)
        BINGO_PLAYER_FIELD(SpareString4) BINGO_PLAYER_FIELD(SpareString5) BINGO_PLAYER_FIELD(SpareFloat1)
        BINGO_PLAYER_FIELD(SpareFloat2) BINGO_PLAYER_FIELD(SpareFloat3) BINGO_PLAYER_FIELD(SpareFloat4)
        BINGO_PLAYER_FIELD(SpareFloat5)
        // ad tuning
        BINGO_PLAYER_FIELD(get_ticketForRewardVideo) BINGO_PLAYER_FIELD(get_item_numForRewardVideo)
        BINGO_PLAYER_FIELD(InterstitialAdPercentOfDailyReward) BINGO_PLAYER_FIELD(InterstitialAdPercentOfBackToMainScene)
        BINGO_PLAYER_FIELD(InterstitialAdPercentOfGameEnd) BINGO_PLAYER_FIELD(InterstitialAdCount)
        BINGO_PLAYER_FIELD(InterstitialAdDistance) BINGO_PLAYER_FIELD(InterstitialAdPercentOfHiddenPackage)
        BINGO_PLAYER_FIELD(RewardVideoCount) BINGO_PLAYER_FIELD(RewardVideoAdPercentAfterMuchBingo_First)
        BINGO_PLAYER_FIELD(RewardVideoAdPercentAfterMuchBingo_Other)
        BINGO_PLAYER_FIELD(RewardVideoAdPercentAfterGetLevelUpReward)
        BINGO_PLAYER_FIELD(RewardVideoAdPercentAfterGetPicReward) BINGO_PLAYER_FIELD(RewardVideo_Ad1_Count)
        BINGO_PLAYER_FIELD(RewardVideo_Ad1_interval1) BINGO_PLAYER_FIELD(RewardVideo_Ad2_Count)
        BINGO_PLAYER_FIELD(RewardVideo_RoundInterval2) BINGO_PLAYER_FIELD(CurrentForRewardVideo_RoundInterval2)
        BINGO_PLAYER_FIELD(IsShowBtnForRewardVideo_RoundInterval2)
        BINGO_PLAYER_FIELD(IsAskUserWatchAdsAfterGameWithMuchBingo) BINGO_PLAYER_FIELD(AdsAfterGameWithPicReward)
        BINGO_PLAYER_FIELD(IsShowInterstitialAdAfterGame) BINGO_PLAYER_FIELD(CurrentUseRewardPlaceId)
        // The heartbeat clock is shared with the receive threads: read and written under its lock.
        .StaticProperty("last_heart_time", [] { return Player::HeartTime(); },
                        [](float v) {
                            // The setter writes the field directly, so it takes the mutex itself,
                            // while the getter goes through Player::HeartTime(). The guard lasts
                            // only until the lambda returns, so no script code runs while the lock
                            // is held. Writing without it would race with the receive threads.
                            std::lock_guard<std::mutex> lock(Player::heart_obj);
                            Player::last_heart_time = v;
                        })
        // The action hook: a Lua function set by the scripts, run on the main thread.
        .StaticWriteOnly("l_Action", [](std::function<void()> fn) { Player::l_Action = std::move(fn); })
        .StaticFunction("AddItem", &Player::AddItem)
        .StaticFunction("UpdateItemDict", &Player::UpdateItemDict)
        .StaticFunction("GetItemTotalCount", &Player::GetItemTotalCount)
        .StaticFunction("AddPicNum", &Player::AddPicNum)
        .StaticFunction("AddPic", &Player::AddPic)
        .StaticFunction("AddSinglePic", &Player::AddSinglePic)
        .StaticFunction("AddPageInfo", &Player::AddPageInfo)
        .StaticFunction("GetPageInfo", &Player::GetPageInfo)
        .StaticFunction("RefreshPageInfo", &Player::RefreshPageInfo)
        .StaticFunction("GetFinshRow", &Player::GetFinshRow)
        .StaticFunction("IsGuideForContain", &Player::IsGuideForContain)
        .StaticFunction("AddGuideForLua", &Player::AddGuideForLua)
        .StaticFunction("SetPlayerPrefsinfo", &Player::SetPlayerPrefsinfo)
        .StaticFunction("GetPlayerPrefsinfo", &Player::GetPlayerPrefsinfo)
        .StaticFunction("SetPlayerGuidePrefsinfo", &Player::SetPlayerGuidePrefsinfo)
        .StaticFunction("GetPlayerPrefsSign", &Player::GetPlayerPrefsSign)
        .StaticFunction("L_SetcardDictId", &Player::L_SetcardDictId)
        .StaticFunction("L_GetcardDictId", &Player::L_GetcardDictId)
        .StaticFunction("GetDeviceID", &Player::GetDeviceID)
        .StaticFunction("GetTikc", &Player::GetTikc)
        .StaticFunction("GetDate", &Player::GetDate)
        .StaticFunction("GetTime", &Player::GetTime)
        .StaticFunction("GetScreenCoordinate", &Player::GetScreenCoordinate)
        .StaticFunction("ShowAds", &Player::ShowAds);
}

#undef BINGO_PLAYER_FIELD

}  // namespace bingo
