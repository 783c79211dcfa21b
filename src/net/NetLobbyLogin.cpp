// NetLobby: the login request 100, the login reply 101 and the user-info block it carries.
#include "net/NetLobby.h"

#include "config/csvMod_Activity.h"
#include "config/csvSystemUIBtnModel.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/SecureStore.h"
#include "base/BuildSettings.h"
#include "net/LobbyServices.h"
#include "net/NetSocialContact.h"
#include "base/Player.h"
#include "services/sdk/FirebaseAnalyticsLogEvent.h"
#include "services/sdk/LoginSdkCalls.h"
#include "services/RecordPush.h"
#include "services/sdk/SdkServices.h"
#include "services/sdk/TA.h"
#include "services/UPTraceApiHelper.h"
#include "net/AppServices.h"
#include "base/AppObject.h"
#include "base/AppState.h"
#include "base/Paths.h"

#include <fstream>
#include <set>
#include <vector>

namespace bingo {
namespace {

constexpr const char* kPlatformText = "android";  // sent on every platform
// Put in front of the player id for GameAnalytics, so pid 123 is reported as android123.
constexpr const char* kGameAnalyticsChannel = "android";
// The waiting overlay's tag of the sign-in requests, and the toast of a login reply that can't be read.
constexpr const char* kLoginTag = "login";
constexpr const char* kLoginRefusedText = "Login failed, please try again.";

// A credential in a log line: only its last four characters, and only when it is long enough that they
// give nothing away.
std::string MaskTail(const std::string& s) {
    // Eight characters or fewer show nothing but asterisks; a nine-character text such as
    // abcdefghi becomes ***fghi.
    if (s.size() <= 8) return "***";
    return "***" + s.substr(s.size() - 4);
}

// Turns a remaining time into a fixed moment on the device's clock, so screens can compare it with
// the current time. 0 gives now, and a negative number gives a moment already past.
engine::DateTime SecondsFromNow(std::int64_t seconds) {
    return {engine::WallClock::Now().Ticks + seconds * engine::DateTime::TicksPerSecond};
}

// One entry of the block's activity list: three shorts, 6 bytes, read in the order value,
// activityId, minutes. The length check in ParseUserInfo relies on that size, so a new field means
// changing both.
struct LimitedTimeActive {
    std::int16_t value = 0, activityId = 0, minutes = 0;
};

// The user-info block as read, before any of it is applied.
struct UserInfoBlock {
    std::int64_t uid = 0;
    std::string name;
    std::int16_t level = 0;
    std::int32_t exp = 0;
    std::int16_t vipLevel = 0;
    std::int32_t vipPoint = 0;
    std::int32_t tickets = 0, signSeconds = 0;
    std::uint16_t passNumber = 0;
    // Id and amount are shorts here, 4 bytes an entry, unlike the 32-bit pairs of the test-edit
    // reply.
    std::vector<std::pair<std::int16_t, std::int16_t>> items;
    std::int32_t head = 0, iconId = 0, clubId = 0;
    std::string fristLoginTime;
    std::uint8_t noviceGift = 0;
    std::int32_t dailyAwardSeconds = 0;
    std::string lobbyHost;
    std::uint16_t lobbyPort = 0;
    // The value 1 says that the fields from loginIntervalEarlyWarning to actives are in the
    // message. With another value they keep their defaults and aren't applied.
    std::uint8_t consumption = 0;
    std::int16_t loginIntervalEarlyWarning = 0, warningOfConsumptionInterval = 0, consumptionAmountGrade = 0,
                 consumptionFrequencyGrade = 0, worth = 0;
    double lastConsumePrice = 0;
    std::vector<LimitedTimeActive> actives;
    double totalRecharge = 0;
    std::int16_t holidayId = 0;
    std::string gift;
    std::uint8_t isNewUser = 0;
    std::string chatName;
    engine::Secret chatPwd;
    // 1 stands for a third-party login, Facebook or Apple; other values are handled as a guest.
    // Which of the two it was comes from Player::isAppleIdLogin, not from the block.
    std::int16_t loginKind = 0;
};


// Reads the block; a count whose entries reach past the message, or a text that leaves the storage, is an
// error (logged) and nothing is returned. Fields missing at the end of a short message read as zeros.
std::optional<UserInfoBlock> ParseUserInfo(Package& p) {
    // Filled strictly in wire order, since the fields have no markers: one read too many, too few
    // or of the wrong width shifts everything after it.
    UserInfoBlock b;
    try {
        b.uid = p.ReadLong();
        b.name = p.ReadString();
        b.level = p.ReadShort();
        b.exp = p.ReadInt();
        b.vipLevel = p.ReadShort();
        b.vipPoint = p.ReadInt();
        b.tickets = p.ReadInt();
        b.signSeconds = p.ReadInt();
        b.passNumber = p.ReadUShort();
        const std::uint16_t n = p.ReadUShort();
        // An entry takes 4 bytes, so 10 items need 40 remaining. Checking before the loop keeps a
        // false count from filling the list with entries that aren't there.
        if (static_cast<int>(n) * 4 > p.Remaining()) {
            engine::Log::Error("NetLobby: login reply refused: " + std::to_string(n) +
                               " items reach past the message");
            return std::nullopt;
        }
        for (int i = 0; i < n; ++i) {
            const std::int16_t id = p.ReadShort();
            const std::int16_t amount = p.ReadShort();
            b.items.emplace_back(id, amount);
        }
        b.head = p.ReadInt();
        b.iconId = p.ReadInt();
        b.clubId = p.ReadInt();
        b.fristLoginTime = p.ReadString();
        b.noviceGift = p.ReadByte();
        b.dailyAwardSeconds = p.ReadInt();
        b.lobbyHost = p.ReadString();
        b.lobbyPort = p.ReadUShort();
        b.consumption = p.ReadByte();
        // Optional section: its reads must be skipped as a whole when the byte isn't 1, or the
        // recharge total and the fields after it would be read from the wrong place.
        if (b.consumption == 1) {
            b.loginIntervalEarlyWarning = p.ReadShort();
            b.warningOfConsumptionInterval = p.ReadShort();
            b.consumptionAmountGrade = p.ReadShort();
            b.consumptionFrequencyGrade = p.ReadShort();
            b.worth = p.ReadShort();
            b.lastConsumePrice = p.ReadFloat();
            const std::int16_t m = p.ReadShort();
            // The count is signed. Zero or less passes this check and runs the loop no times,
            // while 100 activities need 600 bytes.
            if (m > 0 && static_cast<int>(m) * 6 > p.Remaining()) {
                engine::Log::Error("NetLobby: login reply refused: " + std::to_string(m) +
                                   " limited-time activities reach past the message");
                return std::nullopt;
            }
            for (int i = 0; i < m; ++i) {
                LimitedTimeActive a;
                a.value = p.ReadShort();
                a.activityId = p.ReadShort();
                a.minutes = p.ReadShort();
                b.actives.push_back(a);
            }
        }
        b.totalRecharge = p.ReadFloat();
        b.holidayId = p.ReadShort();
        b.gift = p.ReadString();
        b.isNewUser = p.ReadByte();
        b.chatName = p.ReadString();
        b.chatPwd = engine::Secret(p.ReadString());
        b.loginKind = p.ReadShort();
    } catch (const PackageError& e) {
        // Whatever was read so far goes away with the local block, so the caller sees either a
        // complete result or none.
        engine::Log::Error(std::string("NetLobby: login reply refused: ") + e.what());
        return std::nullopt;
    }
    return b;
}

}  // namespace

void NetLobby::TakeFacebookToken() {
    // A fresh token is used up once: its user id and token and the player's name are saved, and
    // then it is cleared. Later calls take the other branch and get the id from the settings.
    // Player::name must be set before this.
    if (AppState::FB_AccessToken) {
        engine::Prefs::SetString(kFBIdKey, AppState::FB_AccessToken->UserId);
        engine::Prefs::SetString("UserFBName", Player::name);
        // The token goes to the secure store, not to the plain settings like id and name. A
        // failure is logged only; the id still counts, and the token is dropped from memory all
        // the same.
        if (!engine::SecureStore::Set("FB_AccessToken", AppState::FB_AccessToken->TokenString)) {
            engine::Log::Error("NetLobby: the Facebook token could not be stored");
        }
        Player::iconFBId = AppState::FB_AccessToken->UserId;
        AppState::FB_AccessToken.reset();
    } else {
        Player::iconFBId = engine::Prefs::GetString(kFBIdKey);
    }
}

// --- Login request.

std::optional<engine::Secret> NetLobby::StoredAccount() {
    auto account = engine::SecureStore::Get(kAccountKey);
    if (account && !account->empty()) return account;
    // An account kept in the plain settings by an earlier version moves into the secure store.
    if (engine::Prefs::HasKey(kAccountKey)) {
        // The plain copy goes only once the secure store holds the account.
        const std::string plain = engine::Prefs::GetString(kAccountKey);
        // An empty plain entry isn't an account; it is removed so that the move isn't tried again
        // on each call.
        if (plain.empty()) {
            engine::Prefs::DeleteKey(kAccountKey);
            return std::nullopt;
        }
        engine::Secret moved(plain);
        if (engine::SecureStore::Set(kAccountKey, moved)) engine::Prefs::DeleteKey(kAccountKey);
        else engine::Log::Error("NetLobby: the stored account could not be moved into the secure store; kept where it is");
        // Returned even if the secure store refused it, so the sign-in can go on; the plain copy
        // is then still there and the next call tries the move again.
        return moved;
    }
    return std::nullopt;
}

// Both places have to be cleared. If only the secure copy went, StoredAccount would find the plain
// one and move it back.
void NetLobby::DeleteStoredAccount() {
    engine::SecureStore::Delete(kAccountKey);
    engine::Prefs::DeleteKey(kAccountKey);
}

// A stored account wins over the device id, so a guest keeps the same account even if GetDeviceID
// should later give another value. The device id is used, and stored, only when none is found.
std::string NetLobby::GuestAccount() {
    if (auto account = StoredAccount()) {
        engine::Log::Info("account:" + MaskTail(account->reveal()));
        return account->reveal();
    }
    const std::string id = Player::GetDeviceID();
    // A failed store doesn't stop the login: the id is returned anyway, and the next call asks for
    // the device id again.
    if (!engine::SecureStore::Set(kAccountKey, engine::Secret(id))) {
        engine::Log::Error("NetLobby: the guest account could not be stored");
    }
    engine::Log::Info("guid:" + MaskTail(id));
    return id;
}

// The first field tells the two forms apart: 1 is followed by Facebook id and name, 0 by the guest
// account, and the platform text closes both. The form depends on whether facebookId is present,
// not on its content, so an empty but present id still sends form 1.
void NetLobby::SendLoginMessageToServer(const std::optional<std::string>& facebookId,
                                        const std::optional<std::string>& name) {
    Package pack(PackCommand::CS_Login);
    try {
        if (facebookId) {
            pack.Write(std::int32_t{1});
            pack.Write(*facebookId);
            pack.Write(name.value_or(std::string()));
        } else {
            pack.Write(std::int32_t{0});
            // This can write to the secure store, because GuestAccount creates and keeps the
            // account when there is none yet.
            pack.Write(GuestAccount());
        }
        pack.Write(kPlatformText);
    } catch (const PackageError& e) {
        engine::Log::Error(std::string("NetLobby: login request not sent: ") + e.what());
        return;
    }
    SendPacket(pack);
}

// --- Login reply.

void NetLobby::Command_Login2(const PackagePtr& pack) {
    if (!pack) return;
    if (pack->netType != bingo::NetType::HallNet) {
        engine::Log::Warning("NetLobby: a login reply that did not come from the hall server is ignored");
        return;
    }
    engine::Log::Info("收到游客登陆返回");
    pack->Reset();
    // Does the main work: it parses the block and applies it to Player and AppState. The pid used
    // further down is valid only after it has returned true.
    if (!ReadUserInfo(pack, Player::isFBLogin)) {
        // Refused (logged by the reader): no session. The sign-in's wait ends and the toast says so, so the
        // login screen can be used again; the connection stays as it is.
        if (LobbyServices::EndNetToSever) LobbyServices::EndNetToSever(kLoginTag);
        if (LobbyServices::ShowMessage) LobbyServices::ShowMessage(kLoginRefusedText);
        return;
    }
    if (bDisconnection) {
        // The hall has not answered a heartbeat since the 20 s stage: the panel stays until it does.
        loginReplyWhileLost_ = true;
    } else {
        // The connection is answering, so the disconnect state is cleared and the panel hidden at
        // once. In the other branch loginReplyWhileLost_ records that a login reply came in
        // meanwhile.
        bDisconnectionWithLogin = false;
        if (LobbyServices::HideDisconnect) LobbyServices::HideDisconnect();
    }

    const std::string pid = std::to_string(Player::pid);
    RecordPush::SF_Login();
    TA::Login(pid);
    // The GameAnalytics user is set on mobile platforms only; a missing source name is passed as
    // an empty text.
    if (engine::Application::isMobilePlatform()) {
        engine::Log::Info("GameAnalytics SetUser 开始");
        sdk::GameAnalyticsUser::SetUser(kGameAnalyticsChannel + pid, "registered", "unknown", 0,
                                        BuildSettings::GetString("GameAnalyticsSourceName").value_or(std::string()));
    }
    // The event name is the same as in TouristFBLoginRet, but the keys and their order differ: the
    // server version is parameter_string_2 here and parameter_6 there.
    sdk::SdkServices::ProductAnalytics().Track(
        "UserLogin", {{"parameter_string_1", pid},
                      {"parameter_string_2", AppObject::Current ? AppObject::Current->serverVersionStr : ""},
                      {"parameter_string_3", "LoadScene_Login"},
                      {"parameter_string_4", Paths::StoredVersion()}});
}

// Reads from the current position and doesn't call Reset; that is the caller's task.
// TouristFBLoginRet has already taken the tag byte, so a Reset here would read the tag as part of
// the uid. It also reads its login type from where this method stops.
bool NetLobby::ReadUserInfo(const PackagePtr& pack, bool /*isFBLogin*/) {
    if (!pack) return false;
    if (pack->netType != bingo::NetType::HallNet) {
        engine::Log::Error("NetLobby: user info that did not come from the hall server is ignored");
        return false;
    }
    engine::Log::Info("收到消息：Command_Login2");
    auto parsed = ParseUserInfo(*pack);
    // Nothing has been changed up to here, so a refused block leaves the previous player data and
    // session as they were.
    if (!parsed) return false;
    UserInfoBlock& b = *parsed;
    if (engine::Prefs::GetInt("HasGetForTab") != 1) engine::Prefs::SetInt("HasGetForTab", 1);

    Player::name = b.name;
    Player::level = b.level;
    Player::exp = b.exp;
    Player::vipLevel = b.vipLevel;
    Player::vipPoint = b.vipPoint;
    Player::signTipsTime = SecondsFromNow(b.signSeconds);
    Player::oldItenNum = static_cast<std::int32_t>(Player::GetItemTotalCount());
    Player::itemDict.clear();
    for (const auto& [id, amount] : b.items) Player::itemDict[id] = amount;  // a repeated id: the later one
    Player::head = b.head;
    Player::iconId = b.iconId;
    Player::ClubId = b.clubId;
    engine::Log::Info("263行 Netobby  用户id   uid:" + std::to_string(b.uid) +
                      "  Player.ClubId:" + std::to_string(b.clubId));
    Player::frist_login_time = b.fristLoginTime;
    Player::bNovice_gift = b.noviceGift == 1;
    Player::daily_award_time = b.dailyAwardSeconds;
    // The award time is kept twice, as the raw seconds above and as a moment here. The hall entry
    // list below works from the moment.
    Player::TargetAwardTime = SecondsFromNow(b.dailyAwardSeconds);
    Player::lobby_cache_host = b.lobbyHost;
    Player::lobby_cache_port = b.lobbyPort;

    // Compared before the next line overwrites pid, or the ids would always be equal. A repeated
    // login of the same player starts no new duration report.
    if (Player::pid != b.uid) sdk::EventTrackingLogin::StartDurationReport(b.uid);
    Player::pid = b.uid;
    Player::oldTicketNum = Player::ticket;
    Player::ticket = b.tickets;
    Player::userPassNumber = b.passNumber;
    // Only ever switches the flag on: level 1 with 5 exp sets it, while level 1 with 0 exp leaves
    // it as it was.
    if (Player::level > 1 || Player::exp > 0) Player::hasOverGuide = true;

    // Shared by the two branches below, and called only when consumption is 1; otherwise the zeros
    // of an absent section would overwrite known grades.
    const auto applyGrades = [&b] {
        Player::LoginIntervalEarlyWarning = b.loginIntervalEarlyWarning;
        Player::WarningOfConsumptionInterval = b.warningOfConsumptionInterval;
        Player::userConsumptionAmountGrade = b.consumptionAmountGrade;
        Player::userConsumptionFrequencyGrade = b.consumptionFrequencyGrade;
        Player::userWorth = b.worth;
        Player::lastConsumePrice = b.lastConsumePrice;
    };
    // A filled entry list marks a reconnect: the hall buttons and activities stay as they are and
    // only the grades are renewed. The first login fills the list in the other branch.
    if (!AppState::hallEntryIdArr.empty()) {
        UPTraceApiHelper::ReconnectSuccess();
        if (b.consumption == 1) applyGrades();
    } else {
        // The whole time left counts, days included.
        const std::int64_t left = Player::TargetAwardTime.Ticks - engine::WallClock::Now().Ticks;
        // The first element is a flag and not a button id: 1 while at least one full second is
        // left until the award, otherwise 0. It is pushed in either case, so the list is never
        // empty after this branch.
        AppState::hallEntryIdArr.push_back(left >= engine::DateTime::TicksPerSecond ? 1 : 0);
        if (b.consumption == 1) {
            applyGrades();
            AppState::hallLimitedTimeActiveDic.clear();
            std::set<int> seen;
            for (const auto& a : b.actives) {
                // For a repeated activity the later value wins, but the button and its minutes
                // come from the first entry. Values 5 and then 9 for activity 7 leave 9 in the
                // dictionary and one button.
                AppState::hallLimitedTimeActiveDic[a.activityId] = a.value;
                if (!seen.insert(a.activityId).second) continue;  // one hall button per activity
                // The activity row gives the sysId, and that finds the button row. If either is
                // missing there is no button, but the value stored above remains.
                const auto activity = csvMod_Activity::GetItemData(a.activityId);
                if (!activity) continue;
                const auto button = csvSystemUIBtnModel::GetItemData(activity->sysId);
                if (!button) continue;
                AppState::hallEntryIdArr.push_back(button->Id);
                if (a.minutes >= 1) {
                    // dayNum receives minutes here, the same number endTime is worked out from: 90
                    // gives a moment 5400 seconds from now.
                    button->dayNum = a.minutes;
                    button->endTime = SecondsFromNow(static_cast<std::int64_t>(a.minutes) * 60);
                }
            }
        }
    }
    Player::totalRechargeNum = b.totalRecharge;
    AppState::hallHolidayId = b.holidayId;
    Player::Gift = b.gift;
    if (!Player::Gift.empty()) {
        if (LobbyServices::AddPush) LobbyServices::AddPush("UI/UIGIFT/uigift.abpack", "GIFT", 0, nullptr, 1);
        else LobbyServices::Missing("AddPush", "the login gift popup is skipped");
    }
    Player::IsNewUser = b.isNewUser;
    AppState::chatLoginName = b.chatName;
    // Moved, not copied, so b.chatPwd must not be used after this line.
    AppState::chatLoginPwd = std::move(b.chatPwd);

    const std::string pid = std::to_string(Player::pid);
    if (b.loginKind == 1) {
        // The block doesn't say which third party it was, so the Apple flag must already be right
        // when the reply arrives. Without it the login counts as Facebook.
        if (Player::isAppleIdLogin) {
            sdk::EventTrackingLogin::CommonLogin("apple", pid, engine::Secret(Player::appleToken));
        } else {
            Player::isFBLogin = true;
            // Has to come before the event below, which reads the token from the secure store
            // where this call puts a fresh one. The name it saves was set from the block above.
            TakeFacebookToken();
            sdk::EventTrackingLogin::FacebookLogin(
                pid, "", engine::SecureStore::Get("FB_AccessToken").value_or(engine::Secret()));
        }
    } else {
        Player::isFBLogin = false;
        Player::isAppleIdLogin = false;
        sdk::EventTrackingLogin::GuestLogin(pid);
    }

    SendLogInSocialContact(Player::pid);

    const bool fb = Player::isFBLogin;
    const bool apple = !fb && Player::isAppleIdLogin;
    // Only this report tells Apple apart: Facebook is 0, guest 1 and Apple 2. In the T03 and T05
    // records that follow, Apple and guest share the value 1.
    sdk::SdkServices::EventTracking().Track("T03", {{"U", pid}, {"I", fb ? "0" : apple ? "2" : "1"}});
    RecordPush::SF_Custom("T03", {{"itemid", fb ? "0" : "1"}});
    FirebaseAnalyticsLogEvent::LogEvent("T03", "itemid", fb ? "0" : "1");
    const std::string t = fb ? "0" : "1";
    const std::string a = fb ? Player::iconFBId : "0";
    RecordPush::SF_Custom("T05", {{"T", t}, {"A", a}, {"U", pid}});
    FirebaseAnalyticsLogEvent::LogEvent("T05", sdk::NamedTexts{{"T", t}, {"A", a}, {"U", pid}});
    sdk::SdkServices::ProductAnalytics().Track("userNetwork",
                                               {{"userId", pid}, {"networkState", IsIpv6 ? "ipv6" : "ipv4"}});

    if (LobbyServices::InitSdk) LobbyServices::InitSdk();
    else engine::Log::Warning("NetLobby: no ad manager, the ad SDK is not started");

    // Covers guest and Apple logins, which don't go through TakeFacebookToken: a Facebook id saved
    // earlier can still supply the avatar.
    if (Player::iconFBId.empty()) Player::iconFBId = engine::Prefs::GetString(kFBIdKey);
    if (Player::head == 0 && !Player::iconFBId.empty()) {
        if (LobbyServices::DownloadFBHeadAndUpload) StartRoutine(LobbyServices::DownloadFBHeadAndUpload(Player::iconFBId));
        else LobbyServices::Missing("DownloadFBHeadAndUpload", "the Facebook avatar is not fetched");
    }
    // Replaces the previous totals stored further up with -1, which is no real count, before the
    // screens are told to refresh. GetTestEditRetMessage keeps the real totals instead.
    Player::oldItenNum = -1;
    Player::oldTicketNum = -1;
    RefreshClientUserInfoUI();
    return true;
}

// The social-contact component is preferred and builds its own message. Otherwise the connection
// in AppServices is used, and with neither the login is skipped with a warning, which doesn't
// affect the hall login.
void NetLobby::SendLogInSocialContact(std::int64_t uid) {
    if (auto* social = NetSocialContact::Instance.get()) {
        social->SendLogInSocialContactMsg(uid);
        return;
    }
    // Without the social-contact component, the connection the application keeps gets the same 4000.
    NetBase* social = AppServices::SocialNet.get();
    if (!social) {
        engine::Log::Warning("NetLobby: no social-contact connection, its login is not sent");
        return;
    }
    Package pack(PackCommand::CS_LogInSocialContact);
    // Two ids are written. They are equal when the call comes from ReadUserInfo, which sets
    // Player::pid first and passes it as uid.
    pack.Write(uid);
    pack.Write(Player::pid);
    social->SendPacket(pack);
}

}  // namespace bingo
