// NetLobby: the connection to the hall server. On top of NetBase it sends a heartbeat every 5 s, turns
// missing heartbeat replies into the application-wide network state (12 s: HeartNetBad and the waiting
// overlay; 20 s: HeartNetDisconnection and the disconnect panel), logs in again after a reopen, and reads
// the login reply 101 into the player's state and the application object's hall tables. Its queue also
// carries the client's local messages.
#pragma once

#include "engine/core/Engine.h"

#include "engine/platform/Secret.h"
#include "net/NetBase.h"

#include <optional>
#include <string>

namespace bingo {

// Main thread only. The heartbeat clock Player::last_heart_time is shared with the receive thread and is
// touched only under Player::heart_obj.
class NetLobby : public NetBase {
public:
    static constexpr float kHeartbeatInterval = 5.0f;
    static constexpr float kHeartBadAfter = 12.0f;
    static constexpr float kDisconnectionAfter = 20.0f;
    // The stored settings of the sign-in; "account" (the guest account) is kept in the secure store.
    static constexpr const char* kAccountKey = "account";
    static constexpr const char* kFBIdKey = "UserFBId";
    static constexpr const char* kAppleIdKey = "AppleUserId";

    static inline engine::Ref<NetLobby> Instance;
    // Opened since the last log-out; the settings screen clears it on log-out and on a language change.
    static inline bool hallNetHasOpen = false;

    const Package heart_pack{PackCommand::SC_Heart};
    bool heartHasNet = true;
    float total_ticks = 0;
    bool bInstability = false;
    bool bDisconnection = false;
    bool bDisconnectionWithLogin = false;

    NetLobby();

    // ConnectServer with the stored host and port.
    void ConnectHall();
    // Login request 100: with an id (Facebook or Apple user id) int 1, id, name, "android"; without one the
    // guest form int 0, the stored guest account (the device id on first use, then stored), "android".
    void SendLoginMessageToServer(const std::optional<std::string>& facebookId = std::nullopt,
                                  const std::optional<std::string>& name = std::nullopt);

    // Handlers of 1000, 4 and 101. The heartbeat and login replies count only when they arrived on the
    // hall connection. The watch's clock runs from the hall's last heartbeat reply: only a reply, the first
    // open (after start or a log-out) and regaining the focus reset it, never a reopen; a reply after a
    // reopen, or after HeartNetBad, returns to NetOk and ends the overlay and the panel the watch showed.
    // A login reply that can't be read ends the "login" wait and shows the error toast; one that arrives
    // before the hall answered a heartbeat since the 20 s stage hides the panel only at that answer.
    void HallNetHasOpen(const PackagePtr& pack);
    void HeardPackage(const PackagePtr& pack);
    void Command_Login2(const PackagePtr& pack);
    // Reads the user-info block at the read position and carries out its steps. A block whose counts or
    // texts reach past the message, or a package that did not arrive on the hall connection, is refused
    // with a logged error before anything changes; false then. isFBLogin doesn't change what is read.
    bool ReadUserInfo(const PackagePtr& pack, bool isFBLogin);
    // Posts local message 1004 into this connection's queue.
    void RefreshClientUserInfoUI();

    // --- Hall requests (NetLobbyHall.cpp). Each sends one package on this connection; a text too long
    // for the wire is logged and nothing is sent.
    void SendTestEditMessage(std::int32_t expNum, std::int32_t ticketNum, std::int32_t itemId, std::int32_t itemNum);
    void SubmitData();
    void GetUserInfo();
    void UserChooseCardGetBoolAllowChoose(std::int32_t gameid, std::int32_t cardNum, std::int32_t bet);
    void GetChangleProgressInHall();
    void SendUserCompensateToServer(std::int32_t ticketNum);
    void TouristFBLogin(const std::string& UserFBId, const std::string& name, std::int32_t type);
    void GetRankListInfo();
    void GetHalloweenProgress(std::int32_t HalloweenId);
    void SendFireBaseTokenToServer(const std::string& token);
    void SendGetAdsSourceMsg();
    void SendGetVideoRewardMsg(const std::string& pid);
    void VideoRewardWillGetInfo(const std::string& pid);
    void SendShowAdAndReduceTimesMsg(const std::string& pid);
    void SendMessageToGetPlayInformation(std::int32_t) {}

    // --- Local messages into this connection's queue; any thread, except HideGuideToDefult (main thread).
    void PushLocalThatNetBad();
    void PushLocalThatNetDisconnection();
    void RefreshHallLeftActiveBtns();
    void HideGuideToDefult();
    void RefreshClientUserTicketAndItemUIWithOutRall(std::int32_t ticketNum, std::int32_t itemNum);
    void PayOutChange();
    void RefreshHallMapIsDownload();
    void RefreshHallLeftActiveBtnsSetPos();
    void RefreshMapDownLoadProgressWhenCloseMidCanvasPush();
    void RefreshRightMidDownLoadProgressWhenCloseMidCanvasPush();
    void RefreshUpdateRoomInformationShowUserRankList();
    void DeleteHallEntry(std::int32_t systemUIId);
    void LuaReadCsv();
    void ShowHalloweenMsg(const std::string& str);
    void ReconnectBtnClick();
    void GetAnyChatMsg(const std::string& chatKey);
    void GetAnyChatMsg(const std::string& chatKey, const std::string& message);
    void GetAnyClubMQMsg(const std::string& chatKey, const std::string& message);

    // --- Hall replies. Each acts only on a package that arrived on the hall connection; a count or text
    // that reaches past the message is refused with a logged error before anything changes.
    void GetTestEditRetMessage(const PackagePtr& pack);
    void Command_Puzzle(const PackagePtr& pack);
    void GetUserCompensateRet(const PackagePtr& pack);
    void TouristFBLoginRet(const PackagePtr& pack);
    void Command_DailyTaskFinish(const PackagePtr& pack);
    void GetAdsSourcRet(const PackagePtr& pack);
    void VideoRewardWillGetInfoRet(const PackagePtr& pack);
    void ShowAdAndReduceTimesRet(const PackagePtr& pack);

    // The kept rank award: for 170 only, the package rewound, re-tagged 1015 and queued here.
    void PushServerInfoToGameWithIdAndPackage(std::int32_t msgId, const PackagePtr& pack);
    // The same for any package.
    void PushRankAwardInfo(const PackagePtr& pack);

    // The stored guest account, none when there is none; and its removal (the bind reply and the log-out).
    static std::optional<engine::Secret> StoredAccount();
    static void DeleteStoredAccount();

    static void ResetStatics() {
        Instance = nullptr;
        hallNetHasOpen = false;
    }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool hasFocus) override;

private:
    // After a Facebook login or bind: the waiting token's user id and Player::name go to the settings, the
    // token itself to the secure store, and Player::iconFBId takes the user id (the stored one without a
    // waiting token).
    static void TakeFacebookToken();
    void Watch();
    void ResetWatch();
    void ReLogin();
    std::string GuestAccount();
    void SendLogInSocialContact(std::int64_t uid);
    void SendOnHall(Package& pack);
    void PushLocal(PackagePtr pack);

    bool registered_ = false;
    // The connection was opened anew since the last heartbeat reply of the hall.
    bool reopenedSinceHeartbeat_ = false;
    // A login reply came while the hall had not answered a heartbeat since the 20 s stage; it clears
    // bDisconnectionWithLogin and hides the panel at the next heartbeat reply.
    bool loginReplyWhileLost_ = false;
};
ENGINE_RESET_HOOK(NetLobby);

}  // namespace bingo
