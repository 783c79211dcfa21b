// NetLobby: the hall requests, the local messages for the screens, the hall replies it handles itself
// (test edit, compensation, daily task, ads, the guest-account bind) and the kept rank award.
#include "net/BIRecord.h"
#include "net/NetLobby.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/SecureStore.h"
#include "net/LobbyServices.h"
#include "base/Player.h"
#include "services/sdk/LoginSdkCalls.h"
#include "services/sdk/SdkServices.h"
#include "services/sdk/TA.h"
#include "net/AppServices.h"
#include "base/AppObject.h"
#include "base/AppState.h"
#include "base/Paths.h"

namespace bingo {
namespace {


const char* SceneName(PlayerCurrentScene s) { return PlayerCurrentSceneName(s); }

const char* Flag(bool b) { return b ? "True" : "False"; }

// A reply counts only when it came from the hall server.
bool FromHall(const PackagePtr& pack, const char* what) {
    // A null pack takes the same path as one from another server: the warning names it by `what`,
    // and the answer is false. The reply handlers that use this call it before their first read,
    // so a rejected message leaves Player as it was.
    if (pack && pack->netType == NetType::HallNet) return true;
    engine::Log::Warning(std::string("NetLobby: ") + what + " that did not come from the hall server is ignored");
    return false;
}

}  // namespace

// --- Requests.

void NetLobby::SendOnHall(Package& pack) { SendPacket(pack); }

// The four numbers go out as 32-bit fields in this fixed order, so the reader must take them in
// the same order. Nothing in Player changes here; that happens in GetTestEditRetMessage.
void NetLobby::SendTestEditMessage(std::int32_t expNum, std::int32_t ticketNum, std::int32_t itemId,
                                   std::int32_t itemNum) {
    Package pack(PackCommand::CS_TestEdit);
    pack.Write(expNum);
    pack.Write(ticketNum);
    pack.Write(itemId);
    pack.Write(itemNum);
    SendOnHall(pack);
}

void NetLobby::SubmitData() {
    Package pack(PackCommand::CS_SubmitDataForJieSuan);
    pack.Write(Player::gameId);
    // The type of the loop variable picks the width on the wire: five shorts, 10 bytes in all.
    // With `auto` the same numbers would be ints and take 20.
    for (std::int16_t v : {1, 2, 3, 4, 1}) pack.Write(v);
    pack.Write(std::int32_t{2001});
    pack.Write(std::int32_t{5});
    SendOnHall(pack);
}

void NetLobby::GetUserInfo() {
    Package pack(PackCommand::CS_GetUserInfo);
    SendOnHall(pack);
}

// The hard-level id is taken from Player::userChooseHardLevelId, not from an argument, so it must
// be set before this call. The third parameter is unnamed and has no effect.
void NetLobby::UserChooseCardGetBoolAllowChoose(std::int32_t gameid, std::int32_t cardNum, std::int32_t) {
    Package pack(PackCommand::CS_UserChooseCard);
    pack.Write(gameid);
    pack.Write(cardNum);
    pack.Write(Player::userChooseHardLevelId);
    SendOnHall(pack);
}

void NetLobby::GetChangleProgressInHall() {
    Package pack(PackCommand::CS_GetChangleProgress);
    SendOnHall(pack);
}

void NetLobby::SendUserCompensateToServer(std::int32_t ticketNum) {
    engine::Log::Info("发送补偿信息，补偿前用户门票数量:" + std::to_string(Player::ticket) +
                      "   本次补偿数量:" + std::to_string(ticketNum));
    // Kept here because GetUserCompensateRet reads no amount from the reply; this is the moment at
    // which the number is known.
    Player::ShowTextCompensateNum = ticketNum;
    Package pack(PackCommand::CS_UserCompensate);
    pack.Write(ticketNum);
    SendOnHall(pack);
}

// Both texts are written inside the try because a text that can't be stored throws PackageError.
// The half-filled package is a local, so the early return drops it and no part of the bind request
// goes out.
void NetLobby::TouristFBLogin(const std::string& UserFBId, const std::string& name, std::int32_t type) {
    Package pack(PackCommand::CS_TouristFBLogin);
    try {
        pack.Write(UserFBId);
        pack.Write(name);
    } catch (const PackageError& e) {
        engine::Log::Error(std::string("NetLobby: bind request not sent: ") + e.what());
        return;
    }
    pack.Write(type);
    SendOnHall(pack);
}

void NetLobby::GetRankListInfo() {
    Package pack(PackCommand::CS_RankInfo_Ret);
    SendOnHall(pack);
}

void NetLobby::GetHalloweenProgress(std::int32_t HalloweenId) {
    Package pack(PackCommand::CS_GetHalloweenProgress);
    pack.Write(HalloweenId);
    SendOnHall(pack);
}

// A token that can't be written is logged and dropped, not kept for another try; a caller that
// wants it sent has to call again.
void NetLobby::SendFireBaseTokenToServer(const std::string& token) {
    Package pack(PackCommand::CS_SendFireBaseTokenToServer);
    try {
        pack.Write(token);
    } catch (const PackageError& e) {
        engine::Log::Error(std::string("NetLobby: push token not sent: ") + e.what());
        return;
    }
    SendOnHall(pack);
}

void NetLobby::SendGetAdsSourceMsg() {
    Package pack(PackCommand::CS_GetAdsSource);
    SendOnHall(pack);
}

namespace {
// A request whose one field is an ad placement; false (logged) when the text does not fit.
bool PlacementRequest(Package& pack, const std::string& placement) {
    try {
        pack.Write(placement);
        return true;
    } catch (const PackageError& e) {
        // The numeric command id is logged because three requests share this helper, and it tells
        // their failures apart.
        engine::Log::Error("NetLobby: " + std::to_string(pack.Id()) + " not sent: " + e.what());
        return false;
    }
}
}  // namespace

void NetLobby::SendGetVideoRewardMsg(const std::string& pid) {
    engine::Log::Info("发送 领取广告奖励 消息 ，pid：" + pid);
    Package pack(PackCommand::CS_GetVideoReward);
    if (PlacementRequest(pack, pid)) SendOnHall(pack);
}

void NetLobby::VideoRewardWillGetInfo(const std::string& pid) {
    Package pack(PackCommand::CS_VideoRewardWillGetInfo);
    if (PlacementRequest(pack, pid)) SendOnHall(pack);
}

// Player::RewardVideoCount isn't lowered here. It changes when a hall reply brings the new count,
// in ShowAdAndReduceTimesRet or GetAdsSourcRet.
void NetLobby::SendShowAdAndReduceTimesMsg(const std::string& pid) {
    Package pack(PackCommand::CS_ShowAdAndReduceTimes);
    if (PlacementRequest(pack, pid)) SendOnHall(pack);
}

// Goes through NetLobby::Instance, so callers need no connection of their own. Without one the
// record is dropped with a warning, not queued: a click made before the hall connection exists is
// lost.
void BIRecord::Log(std::int32_t type) {
    NetLobby* hall = NetLobby::Instance.get();
    if (!hall) {
        engine::Log::Warning("BIRecord: no hall connection, click record " + std::to_string(type) + " dropped");
        return;
    }
    Package pack(kClickRecordId);
    pack.Write(type);
    hall->SendPacket(pack);
}

// --- Local messages.

void NetLobby::PushLocal(PackagePtr pack) { PushPackage(std::move(pack)); }

namespace {
// Makes a message with an id and no fields; callers append theirs before handing it to PushLocal.
// Such messages take the PushPackage route, not SendPacket as the requests above do.
PackagePtr Local(PackCommand id) { return std::make_shared<Package>(id); }

// A local message with text fields; none (logged) when a text does not fit.
PackagePtr LocalWithTexts(PackCommand id, std::initializer_list<const std::string*> texts) {
    auto pack = Local(id);
    try {
        // The list holds pointers so that the strings aren't copied into it. They need to live
        // only until this call returns, which the callers meet by passing the addresses of their
        // own parameters.
        for (const std::string* t : texts) pack->Write(*t);
    } catch (const PackageError& e) {
        engine::Log::Error("NetLobby: local message " + std::to_string(static_cast<int>(id)) +
                           " not posted: " + e.what());
        // Null tells the caller to skip the push, which is why the callers test the result before
        // PushLocal.
        return nullptr;
    }
    return pack;
}
}  // namespace

void NetLobby::PushLocalThatNetBad() { PushLocal(Local(PackCommand::CC_NetBadShowProgressUI)); }
void NetLobby::PushLocalThatNetDisconnection() { PushLocal(Local(PackCommand::CC_NetDisconnection)); }
void NetLobby::RefreshHallLeftActiveBtns() { PushLocal(Local(PackCommand::CC_RefreshHallLeftActiveBtns)); }

void NetLobby::HideGuideToDefult() {
    // Only the spotlight depends on the tutorial being over; the message below is posted in both
    // cases. Without an AppObject the target handed over is null.
    if (Player::hasOverGuide) {
        engine::GameObject* app = AppObject::Current ? AppObject::Current->gameObject() : nullptr;
        if (LobbyServices::SetGuideTarget) LobbyServices::SetGuideTarget(app);
        else LobbyServices::Missing("SetGuideTarget", "the tutorial spotlight is left as it is");
    }
    PushLocal(Local(PackCommand::CC_HideGuideToDefult));
}

// Hands the two numbers to the screens as message fields, tickets first, and leaves Player::ticket
// and the item data alone.
void NetLobby::RefreshClientUserTicketAndItemUIWithOutRall(std::int32_t ticketNum, std::int32_t itemNum) {
    auto pack = Local(PackCommand::CC_RefreshUserTicketAndItemWithoutRall);
    pack->Write(ticketNum);
    pack->Write(itemNum);
    PushLocal(std::move(pack));
}

void NetLobby::PayOutChange() { PushLocal(Local(PackCommand::CC_PayOutChange)); }
void NetLobby::RefreshHallMapIsDownload() { PushLocal(Local(PackCommand::CC_RefreshHallMapIsDownload)); }
void NetLobby::RefreshHallLeftActiveBtnsSetPos() { PushLocal(Local(PackCommand::CC_RefreshHallLeftActiveBtnsSetPos)); }
void NetLobby::RefreshMapDownLoadProgressWhenCloseMidCanvasPush() {
    PushLocal(Local(PackCommand::CC_RefreshMapDownLoadProgressWhenCloseMidCanvasPush));
}
void NetLobby::RefreshRightMidDownLoadProgressWhenCloseMidCanvasPush() {
    PushLocal(Local(PackCommand::CC_RefreshRightMidDownLoadProgressWhenCloseMidCanvasPush));
}
void NetLobby::RefreshUpdateRoomInformationShowUserRankList() {
    PushLocal(Local(PackCommand::CC_RefreshUpdateRoomInformationShowUserRankList));
}

void NetLobby::DeleteHallEntry(std::int32_t systemUIId) {
    engine::Log::Info("DeleteHallEntry   systemUIId:" + std::to_string(systemUIId));
    auto pack = Local(PackCommand::CC_LocalDeleteHallEntryId);
    // Ids must stay within -32768 to 32767 to arrive unchanged: 70000 would arrive as 4464, which
    // is 70000 - 65536.
    pack->Write(static_cast<std::int16_t>(systemUIId));  // the wire field is a short: the low 16 bits
    PushLocal(std::move(pack));
}

void NetLobby::LuaReadCsv() { PushLocal(Local(PackCommand::CC_LuaReadCsv)); }

void NetLobby::ShowHalloweenMsg(const std::string& str) {
    if (auto pack = LocalWithTexts(PackCommand::CC_ShowHallMsg, {&str})) PushLocal(std::move(pack));
}

void NetLobby::ReconnectBtnClick() { PushLocal(Local(PackCommand::CC_ReconnectBtnClick)); }

// Both overloads post the same id, this one with one text and the other with two, so whoever reads
// CC_GetAnyChatMsg has to cope with a missing second text.
void NetLobby::GetAnyChatMsg(const std::string& chatKey) {
    if (auto pack = LocalWithTexts(PackCommand::CC_GetAnyChatMsg, {&chatKey})) PushLocal(std::move(pack));
}

void NetLobby::GetAnyChatMsg(const std::string& chatKey, const std::string& message) {
    if (auto pack = LocalWithTexts(PackCommand::CC_GetAnyChatMsg, {&chatKey, &message})) PushLocal(std::move(pack));
}

void NetLobby::GetAnyClubMQMsg(const std::string& chatKey, const std::string& message) {
    if (auto pack = LocalWithTexts(PackCommand::CC_GetAnyClubMQMsg, {&chatKey, &message})) PushLocal(std::move(pack));
}

// --- Replies.

void NetLobby::GetTestEditRetMessage(const PackagePtr& pack) {
    if (!FromHall(pack, "a test-edit reply")) return;
    pack->Reset();
    // The reply is collected in locals, and Player is written only after all of it has been read.
    // A refused reply therefore leaves level, tickets and items untouched.
    std::int32_t level = 0, exp = 0, tickets = 0, n = 0;
    std::vector<std::pair<std::int32_t, std::int32_t>> items;
    try {
        level = pack->ReadInt();
        exp = pack->ReadInt();
        tickets = pack->ReadInt();
        n = pack->ReadInt();
        // An item is two 32-bit ints, 8 bytes. The product is taken in 64 bits because n =
        // 536870912 times 8 is 4294967296, which would wrap to 0 in 32 bits and pass. A negative n
        // needs its own test, since its product is below any remaining size.
        if (n < 0 || static_cast<std::int64_t>(n) * 8 > pack->Remaining()) {
            engine::Log::Error("NetLobby: test-edit reply refused: " + std::to_string(n) +
                               " items do not fit the message");
            return;
        }
        for (std::int32_t i = 0; i < n; ++i) {
            // The id is read in its own statement because the order in which call arguments are
            // evaluated is not fixed; two reads inside emplace_back could swap id and amount.
            const std::int32_t id = pack->ReadInt();
            items.emplace_back(id, pack->ReadInt());
        }
    } catch (const PackageError& e) {
        engine::Log::Error(std::string("NetLobby: test-edit reply refused: ") + e.what());
        return;
    }
    // Taken before itemDict is cleared, so that it holds the total from before this reply.
    Player::oldItenNum = static_cast<std::int32_t>(Player::GetItemTotalCount());
    Player::itemDict.clear();
    for (const auto& [id, amount] : items) Player::itemDict[id] = amount;  // a repeated id: the later one
    Player::level = level;
    Player::exp = exp;
    // The old count has to be saved before the next line overwrites it: with 40 tickets and a
    // reply of 55, oldTicketNum becomes 40 and ticket 55.
    Player::oldTicketNum = Player::ticket;
    Player::ticket = tickets;
    // This is the number of entries in the message, not the sum of their amounts.
    Player::itemNum = n;
    RefreshClientUserInfoUI();
}

void NetLobby::Command_Puzzle(const PackagePtr&) {}

void NetLobby::GetUserCompensateRet(const PackagePtr& pack) {
    if (!FromHall(pack, "a compensation reply")) return;
    // No field is read: the arrival of the reply is itself the confirmation, and it resets the
    // kept setting to 0.
    engine::Prefs::SetInt("compensate", 0);
}

void NetLobby::Command_DailyTaskFinish(const PackagePtr& pack) {
    if (!FromHall(pack, "a daily-task reply")) return;
    pack->Reset();
    const std::int16_t finished = pack->ReadShort();
    const std::int16_t mission = pack->ReadShort();
    Player::missionID = mission;
    // Being in taskCompleted, whatever the stored value, means the progress was already shown.
    // Outside the hall and ready scenes a mission isn't entered, only flagged. So if mission 7
    // arrives during a game and again in the hall, the second reply shows and records it, and a
    // third shows nothing.
    if (Player::taskCompleted.find(mission) == Player::taskCompleted.end()) {
        if (Player::currentScene == PlayerCurrentScene::PlayerAtHallScene ||
            Player::currentScene == PlayerCurrentScene::PlayerAtReadyScene) {
            LobbyServices::Run(LobbyServices::ShowDailyProgressWithDownAnimation, "ShowDailyProgressWithDownAnimation");
            Player::taskCompleted[mission] = finished;
        } else {
            Player::hasDailyTaskToShow = true;
        }
    }
    // Set for each accepted reply, also when the mission was shown before or the scene doesn't
    // allow showing it.
    Player::userOverNum = finished;
}

void NetLobby::GetAdsSourcRet(const PackagePtr& pack) {
    if (!FromHall(pack, "an ad-source reply")) return;
    pack->Reset();
    Player::RewardVideoCount = pack->ReadShort();
}

void NetLobby::ShowAdAndReduceTimesRet(const PackagePtr& pack) {
    if (!FromHall(pack, "an ad-count reply")) return;
    pack->Reset();
    // The reply carries the count itself, so it is assigned, not subtracted; handling the same
    // reply twice gives the same number.
    Player::RewardVideoCount = pack->ReadShort();
    engine::Log::Info("打开广告 扣次数返回 Player.InterstitialAdCount:" + std::to_string(Player::InterstitialAdCount) +
                      " Player.RewardVideoCount:" + std::to_string(Player::RewardVideoCount));
}

void NetLobby::VideoRewardWillGetInfoRet(const PackagePtr& pack) {
    if (!FromHall(pack, "a reward offer")) return;
    pack->Reset();
    std::string placeId;
    try {
        // Read before any Player field is written, so an unreadable placement leaves the previous
        // offer's amounts in place.
        placeId = pack->ReadString();
    } catch (const PackageError& e) {
        engine::Log::Error(std::string("NetLobby: reward offer refused: ") + e.what());
        return;
    }
    Player::get_ticketForRewardVideo = pack->ReadShort();
    Player::get_item_numForRewardVideo = pack->ReadShort();
    engine::Log::Info("placeId:" + placeId);
    engine::Log::Info("Player.get_ticketForRewardVideo:" + std::to_string(Player::get_ticketForRewardVideo) +
                      "  Player.get_item_numForRewardVideo:" + std::to_string(Player::get_item_numForRewardVideo));
    // One positive amount is enough to go on: 0 tickets and 2 items is an offer, 0 and 0 is not.
    // The amounts are already stored in Player by then, also when the method returns here.
    if (Player::get_ticketForRewardVideo < 1 && Player::get_item_numForRewardVideo < 1) return;

    if (!LobbyServices::AddPush) {
        LobbyServices::Missing("AddPush", "the reward offer is not shown");
        return;
    }
    // These three placements queue a callback that opens the advertising screen instead of naming
    // a bundle and prefab, and they have no level limit. The others below need level 2 or higher.
    if (placeId == "Reward_daily" || placeId == "Reward_main" || placeId == "Reward_room") {
        LobbyServices::AddPush("", "", 0, [] { LobbyServices::Run(LobbyServices::ShowUIadvertising, "ShowUIadvertising"); },
                               3);
    } else {
        if (Player::level < 2) return;
        // The placement picks the prefab inside one shared bundle, for example Reward_level gives
        // Adv_3. An unknown placement returns before anything is queued.
        std::string prefab;
        if (placeId == "Reward_bingo") prefab = "Adv_2";
        else if (placeId == "Reward_level") prefab = "Adv_3";
        else if (placeId == "Reward_part") prefab = "Adv_4";
        else return;
        LobbyServices::AddPush("UI/Adv/adv.abpack", prefab, -1, nullptr, 3);
    }
    // Reached only after an AddPush call, since every case with nothing to show has returned by
    // now.
    LobbyServices::Run(LobbyServices::ShowPushIfIdle, "ShowPushIfIdle");
}

void NetLobby::TouristFBLoginRet(const PackagePtr& pack) {
    if (!FromHall(pack, "a bind reply")) return;
    engine::Log::Info("收到  FB绑定游客账号  的返回");
    pack->Reset();
    // The tag decides the layout of the rest. With 1 a whole user-info block follows and then the
    // login type; with another value it is account id, name, head and login type.
    const std::uint8_t tag = pack->ReadByte();
    engine::Log::Info("1024行 tag:" + std::to_string(tag));
    std::int32_t loginType = 0;
    if (tag == 1) {
        if (!ReadUserInfo(pack, Player::isFBLogin)) return;
        // The login type lies directly behind the block, so it can be read only after ReadUserInfo
        // has consumed the block to its end.
        loginType = pack->ReadInt();
        // Replaces the flags ReadUserInfo worked out from the block's own login kind. At most one
        // of the two ends up true, and a type other than 1 or 2 clears both.
        Player::isFBLogin = loginType == 1;
        Player::isAppleIdLogin = loginType == 2;
    } else {
        std::string accountId, name;
        std::int32_t head = 0;
        try {
            accountId = pack->ReadString();
            name = pack->ReadString();
            head = pack->ReadInt();
            loginType = pack->ReadInt();
        } catch (const PackageError& e) {
            engine::Log::Error(std::string("NetLobby: bind reply refused: ") + e.what());
            return;
        }
        // The name has to be in Player before TakeFacebookToken runs, because that method saves
        // Player::name next to the Facebook id. It also fills iconFBId, which the avatar check
        // below reads.
        Player::name = name;
        Player::head = head;
        Player::isFBLogin = loginType == 1;
        Player::isAppleIdLogin = loginType == 2;
        TakeFacebookToken();
        engine::Log::Info("1034行 NetLobby  FBId:" + accountId + "  Player.name:" + Player::name +
                          "  Player.head:" + std::to_string(Player::head));
        // A head of 0 together with a known Facebook id starts the avatar fetch; a player with
        // another head value keeps it.
        if (Player::head == 0 && !Player::iconFBId.empty()) {
            if (LobbyServices::DownloadFBHeadAndUpload) {
                StartRoutine(LobbyServices::DownloadFBHeadAndUpload(Player::iconFBId));
            } else {
                LobbyServices::Missing("DownloadFBHeadAndUpload", "the Facebook avatar is not fetched");
            }
        }
        // The account is now bound, so the guest account is removed from the device. Otherwise
        // GuestAccount would go on returning it for later guest sign-ins.
        DeleteStoredAccount();
        // This form of the reply carries no player id, so the pid from the earlier login stays
        // valid and is used.
        const std::string id = std::to_string(Player::pid);
        // A bind to an Apple account stays an Apple login: the re-login then uses the stored Apple id.
        if (Player::isAppleIdLogin) {
            sdk::EventTrackingLogin::CommonLogin("apple", id, engine::Secret(Player::appleToken));
        } else {
            // Whatever isn't Apple is treated as Facebook here: a login type of 0 left both flags
            // false above, and this sets isFBLogin before the event and the later log line read
            // it.
            Player::isFBLogin = true;
            sdk::EventTrackingLogin::FacebookLogin(
                id, "", engine::SecureStore::Get("FB_AccessToken").value_or(engine::Secret()));
        }
    }
    // Built again for both layouts, because ReadUserInfo may have replaced Player::pid in the tag
    // 1 case.
    const std::string id = std::to_string(Player::pid);
    TA::Login(id);
    RefreshClientUserInfoUI();
    engine::Log::Info(std::string("1058行 NetLobby  Player.isFBLogin:") + Flag(Player::isFBLogin) +
                      "   Player.currentScene:" + SceneName(Player::currentScene) + "  tag:" + std::to_string(tag) +
                      "  Player.pid:" + id + "  Player.ClubId:" + std::to_string(Player::ClubId));
    // The tag becomes part of the event's source text, so a tag of 1 is reported as
    // HallScene_Bind_ThirdPartLogin_1.
    sdk::SdkServices::ProductAnalytics().Track(
        "UserLogin", {{"parameter_1", id},
                      {"parameter_2", std::to_string(Player::ClubId)},
                      {"parameter_3", "HallScene_Bind_ThirdPartLogin_" + std::to_string(tag)},
                      {"parameter_4", Paths::StoredVersion()},
                      {"parameter_5", std::to_string(loginType)},
                      {"parameter_6", AppObject::Current ? AppObject::Current->serverVersionStr : ""}});
}

// --- Kept rank award.

void NetLobby::PushServerInfoToGameWithIdAndPackage(std::int32_t msgId, const PackagePtr& pack) {
    // A filter for the general message route: the rank award is passed on, and other ids are
    // ignored without a log line.
    if (msgId != static_cast<std::int32_t>(PackCommand::SC_GetRankAward)) return;
    PushRankAwardInfo(pack);
}

void NetLobby::PushRankAwardInfo(const PackagePtr& pack) {
    if (!pack) return;
    pack->Reset();
    // The message is given a new id in place and not copied, so every holder of this pointer sees
    // the change. The Reset before it lets the next reader start at the first field.
    pack->msgid = PackCommand::CC_PushRankAward;
    PushPackage(pack);
}

}  // namespace bingo
