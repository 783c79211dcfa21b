// Script bindings of the connections: the connection base, the hall connection's heartbeat state, login,
// requests, replies and local messages, the social-contact connection, the click record and the two
// scrambles. Most hall operations have no compiled caller: the scripts call them by name.
#include "lua/LuaClass.h"

#include "net/BIRecord.h"
#include "net/CryptologyHelper.h"
#include "net/NetBase.h"
#include "net/NetLobby.h"
#include "net/NetSocialContact.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bingo {
namespace {

using engine::Component;

// An empty tag type, because BIClick's constants are cast to integers below and need some C++ type
// for lua::Class to attach a script table to. It holds no data and no constructor is bound for it,
// so scripts use the static values and have nothing to create.
struct BIClickValues {};

// Lua strings can't change in place: the scrambles give back the changed bytes.
std::vector<std::uint8_t> Scrambled(std::vector<std::uint8_t> bytes, void (*scramble)(std::span<std::uint8_t>)) {
    // The span views the vector's own storage, so the scramble rewrites the bytes in place. It can
    // change values but not the length: 16 bytes in give 16 bytes out, and an empty vector is
    // passed on as an empty span.
    scramble(bytes);
    // The parameter is this function's own vector, so returning it moves the buffer out instead of
    // copying it again.
    return bytes;
}

}  // namespace

// The quoted names are the contract with the scripts. The compiler checks the member pointers but
// not the strings, so a changed string shows up when a script uses it and not at build time.
// Spellings such as Destory, GetChangleProgressInHall and GetAdsSourcRet therefore have to stay as
// they are unless the scripts change with them.
BINGO_LUA_BINDING(NetConnections) {
    // bConnect, NetType and lStop are read through load(), so a script gets a plain copy of the
    // value at that moment. Two reads in a row may see different moments, and a script's lStop =
    // lStop + 1 is a separate load and store, not one atomic step. bConnect and NetType have a
    // getter and no setter here, so their changes come from the C++ side, while host and port are
    // ordinary writable fields.
    lua::Class<NetBase>("NetBase")
        .Base<Component>()
        .Field("host", &NetBase::host)
        .Field("port", &NetBase::port)
        .Property("bConnect", [](const NetBase& n) { return n.bConnect.load(); })
        .Property("NetType", [](const NetBase& n) { return static_cast<std::int32_t>(n.NetType.load()); })
        .Property("lStop", [](const NetBase& n) { return n.lStop.load(); },
                  [](NetBase& n, std::int64_t v) { n.lStop = v; })
        .Field("NetSocialContact_RecTimer", &NetBase::NetSocialContact_RecTimer)
        .ReadOnlyField("IsIpv6", &NetBase::IsIpv6)
        .Method("ConnectServer", &NetBase::ConnectServer)
        .Method("SendPacket", [](NetBase& n, const Package& pack) { n.SendPacket(pack); })
        .Method("PushPackage", [](NetBase& n, const PackagePtr& pack) {
            // A null package is dropped here without an error to the script, so PushPackage is not
            // called with an empty pointer. SendPacket above takes a reference instead and has no
            // such case.
            if (pack) n.PushPackage(pack);
        })
        .Method("UpdatePackage", &NetBase::UpdatePackage)
        .Method("ReConnect", &NetBase::ReConnect)
        .Method("Close", &NetBase::Close)
        .Method("Destory", &NetBase::Destory);

    // Instance is looked up when a script reads it, so the script gets the object held at that
    // time, not one captured while binding. get() hands out a plain pointer, and ownership remains
    // with the holder. heart_pack has no setter, while the heartbeat and disconnection flags
    // beside it can be written by scripts. hallNetHasOpen belongs to the class and needs no
    // instance. Methods are bound by member pointer except GetAnyChatMsg, whose overloads would
    // make a bare pointer ambiguous.
    lua::Class<NetLobby>("NetLobby")
        .Base<NetBase>()
        .StaticProperty("Instance", [] { return NetLobby::Instance.get(); })
        .StaticField("hallNetHasOpen", &NetLobby::hallNetHasOpen)
        .Property("heart_pack", [](const NetLobby& n) { return n.heart_pack; })
        .Field("heartHasNet", &NetLobby::heartHasNet)
        .Field("total_ticks", &NetLobby::total_ticks)
        .Field("bInstability", &NetLobby::bInstability)
        .Field("bDisconnection", &NetLobby::bDisconnection)
        .Field("bDisconnectionWithLogin", &NetLobby::bDisconnectionWithLogin)
        // heartbeat and login
        .Method("ConnectHall", &NetLobby::ConnectHall)
        .Method("SendLoginMessageToServer", &NetLobby::SendLoginMessageToServer)
        .Method("HallNetHasOpen", &NetLobby::HallNetHasOpen)
        .Method("HeardPackage", &NetLobby::HeardPackage)
        .Method("Command_Login2", &NetLobby::Command_Login2)
        .Method("ReadUserInfo", &NetLobby::ReadUserInfo)
        .Method("RefreshClientUserInfoUI", &NetLobby::RefreshClientUserInfoUI)
        // hall requests
        .Method("SendTestEditMessage", &NetLobby::SendTestEditMessage)
        .Method("SubmitData", &NetLobby::SubmitData)
        .Method("GetUserInfo", &NetLobby::GetUserInfo)
        .Method("UserChooseCardGetBoolAllowChoose", &NetLobby::UserChooseCardGetBoolAllowChoose)
        .Method("GetChangleProgressInHall", &NetLobby::GetChangleProgressInHall)
        .Method("SendUserCompensateToServer", &NetLobby::SendUserCompensateToServer)
        .Method("TouristFBLogin", &NetLobby::TouristFBLogin)
        .Method("GetRankListInfo", &NetLobby::GetRankListInfo)
        .Method("GetHalloweenProgress", &NetLobby::GetHalloweenProgress)
        .Method("SendFireBaseTokenToServer", &NetLobby::SendFireBaseTokenToServer)
        .Method("SendGetAdsSourceMsg", &NetLobby::SendGetAdsSourceMsg)
        .Method("SendGetVideoRewardMsg", &NetLobby::SendGetVideoRewardMsg)
        .Method("VideoRewardWillGetInfo", &NetLobby::VideoRewardWillGetInfo)
        .Method("SendShowAdAndReduceTimesMsg", &NetLobby::SendShowAdAndReduceTimesMsg)
        .Method("SendMessageToGetPlayInformation", &NetLobby::SendMessageToGetPlayInformation)
        // local messages
        .Method("PushLocalThatNetBad", &NetLobby::PushLocalThatNetBad)
        .Method("PushLocalThatNetDisconnection", &NetLobby::PushLocalThatNetDisconnection)
        .Method("RefreshHallLeftActiveBtns", &NetLobby::RefreshHallLeftActiveBtns)
        .Method("HideGuideToDefult", &NetLobby::HideGuideToDefult)
        .Method("RefreshClientUserTicketAndItemUIWithOutRall", &NetLobby::RefreshClientUserTicketAndItemUIWithOutRall)
        .Method("PayOutChange", &NetLobby::PayOutChange)
        .Method("RefreshHallMapIsDownload", &NetLobby::RefreshHallMapIsDownload)
        .Method("RefreshHallLeftActiveBtnsSetPos", &NetLobby::RefreshHallLeftActiveBtnsSetPos)
        .Method("RefreshMapDownLoadProgressWhenCloseMidCanvasPush",
                &NetLobby::RefreshMapDownLoadProgressWhenCloseMidCanvasPush)
        .Method("RefreshRightMidDownLoadProgressWhenCloseMidCanvasPush",
                &NetLobby::RefreshRightMidDownLoadProgressWhenCloseMidCanvasPush)
        .Method("RefreshUpdateRoomInformationShowUserRankList",
                &NetLobby::RefreshUpdateRoomInformationShowUserRankList)
        .Method("DeleteHallEntry", &NetLobby::DeleteHallEntry)
        .Method("LuaReadCsv", &NetLobby::LuaReadCsv)
        .Method("ShowHalloweenMsg", &NetLobby::ShowHalloweenMsg)
        .Method("ReconnectBtnClick", &NetLobby::ReconnectBtnClick)
        // GetAnyChatMsg(key) and GetAnyChatMsg(key, message): two bodies of 5011.
        .Method("GetAnyChatMsg",
                [](NetLobby& n, const std::string& chatKey, const std::optional<std::string>& message) {
                    // The choice rests on whether a message was passed, not on its content.
                    // GetAnyChatMsg("k", "hi") reaches the two-argument body and
                    // GetAnyChatMsg("k") the one-argument body; a message of length zero still
                    // counts as passed.
                    if (message) n.GetAnyChatMsg(chatKey, *message);
                    else n.GetAnyChatMsg(chatKey);
                })
        .Method("GetAnyClubMQMsg", &NetLobby::GetAnyClubMQMsg)
        // hall replies
        .Method("GetTestEditRetMessage", &NetLobby::GetTestEditRetMessage)
        .Method("Command_Puzzle", &NetLobby::Command_Puzzle)
        .Method("GetUserCompensateRet", &NetLobby::GetUserCompensateRet)
        .Method("TouristFBLoginRet", &NetLobby::TouristFBLoginRet)
        .Method("Command_DailyTaskFinish", &NetLobby::Command_DailyTaskFinish)
        .Method("GetAdsSourcRet", &NetLobby::GetAdsSourcRet)
        .Method("VideoRewardWillGetInfoRet", &NetLobby::VideoRewardWillGetInfoRet)
        .Method("ShowAdAndReduceTimesRet", &NetLobby::ShowAdAndReduceTimesRet)
        // the kept rank award
        .Method("PushServerInfoToGameWithIdAndPackage", &NetLobby::PushServerInfoToGameWithIdAndPackage)
        .Method("PushRankAwardInfo", &NetLobby::PushRankAwardInfo);

    // The connection state here is separate from the hall's: this class binds its own heart_pack,
    // total_ticks and open flag, so resetting one connection's values leaves the other's alone.
    // Scripts see both ConnectServer, inherited from NetBase, and ConnectionServer, bound here;
    // the names are close but they are different methods. Instance is read afresh on access, as
    // for the hall.
    lua::Class<NetSocialContact>("NetSocialContact")
        .Base<NetBase>()
        .StaticProperty("Instance", [] { return NetSocialContact::Instance.get(); })
        .StaticField("SocialContactNetHasOpen", &NetSocialContact::SocialContactNetHasOpen)
        .StaticField("isBadNetAndClose", &NetSocialContact::isBadNetAndClose)
        .Property("heart_pack", [](const NetSocialContact& n) { return n.heart_pack; })
        .Field("total_ticks", &NetSocialContact::total_ticks)
        .Method("ConnectionServer", &NetSocialContact::ConnectionServer)
        .Method("SendLogInSocialContactMsg", &NetSocialContact::SendLogInSocialContactMsg)
        .Method("Command_NetOpen", &NetSocialContact::Command_NetOpen)
        .Method("LogInSocialContact", &NetSocialContact::LogInSocialContact);

    // The lambda fixes the script signature to one integer and returns nothing. The number goes on
    // unchanged, and it has the same 32-bit type as the BIClick values below, so
    // BIRecord.Log(BIClick.Shop) needs no conversion.
    lua::Class<BIRecord>("BIRecord")
        .StaticFunction("Log", [](std::int32_t type) { BIRecord::Log(type); });

    // The numbers are taken from the C++ constants rather than repeated, so they follow a change
    // in the definition. The list itself does not: a new constant stays invisible to scripts until
    // it gets a line here. The properties have getters without setters, which keeps scripts from
    // redefining a click type.
    lua::Class<BIClickValues>("BIClick")
        .StaticProperty("Game_Begin", [] { return static_cast<std::int32_t>(BIClick::Game_Begin); })
        .StaticProperty("TimeLimit_Activity", [] { return static_cast<std::int32_t>(BIClick::TimeLimit_Activity); })
        .StaticProperty("Gift", [] { return static_cast<std::int32_t>(BIClick::Gift); })
        .StaticProperty("Shop", [] { return static_cast<std::int32_t>(BIClick::Shop); })
        .StaticProperty("WeekMonthCard", [] { return static_cast<std::int32_t>(BIClick::WeekMonthCard); })
        .StaticProperty("ItemShop", [] { return static_cast<std::int32_t>(BIClick::ItemShop); })
        .StaticProperty("Exted1", [] { return static_cast<std::int32_t>(BIClick::Exted1); })
        .StaticProperty("Exted2", [] { return static_cast<std::int32_t>(BIClick::Exted2); })
        .StaticProperty("Exted3", [] { return static_cast<std::int32_t>(BIClick::Exted3); })
        .StaticProperty("Exted4", [] { return static_cast<std::int32_t>(BIClick::Exted4); })
        .StaticProperty("Exted5", [] { return static_cast<std::int32_t>(BIClick::Exted5); })
        .StaticProperty("Exted6", [] { return static_cast<std::int32_t>(BIClick::Exted6); })
        .StaticProperty("Exted7", [] { return static_cast<std::int32_t>(BIClick::Exted7); })
        .StaticProperty("Exted8", [] { return static_cast<std::int32_t>(BIClick::Exted8); });

    // The C++ functions change a buffer and return nothing, so they are wrapped to return the
    // result. A script has to use that result, as in data = CryptologyHelper.EncryptByteArr(data);
    // calling it for its effect on the argument does nothing, because the work is done on a
    // separate vector. The vector is moved into the helper, which avoids a second copy of a large
    // script file.
    lua::Class<CryptologyHelper>("CryptologyHelper")
        .StaticFunction("EncryptByteArr",
                        [](std::vector<std::uint8_t> arr) { return Scrambled(std::move(arr), &CryptologyHelper::EncryptByteArr); })
        .StaticFunction("DecryptByteArr",
                        [](std::vector<std::uint8_t> arr) { return Scrambled(std::move(arr), &CryptologyHelper::DecryptByteArr); })
        .StaticFunction("LuaFileEncrypt",
                        [](std::vector<std::uint8_t> bytes) { return Scrambled(std::move(bytes), &CryptologyHelper::LuaFileEncrypt); })
        .StaticFunction("LuaFileDecrypt",
                        [](std::vector<std::uint8_t> bytes) { return Scrambled(std::move(bytes), &CryptologyHelper::LuaFileDecrypt); });
}

}  // namespace bingo
