// The hall, social-contact and game servers: request decoding for the log, the replies, the sample player.
#include "devserver/Servers.h"

#include "devserver/GiftReplies.h"
#include "net/PackCommand.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace devserver {

using bingo::Package;
using bingo::PackCommand;
using Json = nlohmann::ordered_json;

namespace {

// Stands in the log for what must not be readable there: the chat password, the pushed token and
// all but the tail of a guest account. The wire messages still carry the real chat password.
const std::string kSecret = "***";

// Gives the command the integer form that Package::Id() is compared with.
std::int32_t Id(PackCommand c) { return static_cast<std::int32_t>(c); }

// --- The sample player's fields, each with its wire kind.

const nlohmann::json& Field(const SamplePlayer& p, const char* key) {
    // A static null lets a missing key return a reference that outlives the call. For a key that
    // is found the reference points into p, so p must live as long as the result is used.
    static const nlohmann::json null;
    const auto it = p.fields.find(key);
    return it == p.fields.end() ? null : *it;
}
// A missing or null field gives T's zero, and a value that isn't a number makes get throw. T is
// also the type handed to Write by the callers, so it has to match the field's kind on the wire.
template <class T>
T Number(const SamplePlayer& p, const char* key) {
    const auto& v = Field(p, key);
    return v.is_null() ? T{} : v.get<T>();
}
// A missing or null field becomes an empty string. A value of another kind, such as a number,
// throws.
std::string Text(const SamplePlayer& p, const char* key) {
    const auto& v = Field(p, key);
    return v.is_null() ? std::string() : v.get<std::string>();
}

// The format's one little-endian field: an IEEE-754 double in 8 bytes.
void WriteDouble(Package& pack, double value) {
    // The bits are copied with memcpy because reading a double through an integer pointer is
    // undefined behaviour.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    std::uint8_t bytes[8];
    // Shifting takes the lowest byte first whatever the host's own byte order. 1.0 has the bits
    // 3FF0000000000000 in hex, so it goes out as six zero bytes, then F0, then 3F.
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    pack.m_Buffer.WriteBuffer(std::span<const std::uint8_t>(bytes, 8));
}

}  // namespace

// Checks the fields by building a whole login reply and throwing it away, so it covers just what
// WriteUserInfo reads, with that function's limits on items and activities. An empty object
// passes, as missing fields fall back to zero or empty text.
SamplePlayer SamplePlayer::FromJson(const nlohmann::json& fields) {
    if (!fields.is_object()) throw std::runtime_error("the sample player is not a JSON object");
    SamplePlayer p;
    p.fields = fields;
    // Read every field once so that a wrong type shows at start, not at the first login.
    Package probe(PackCommand::SC_Login_Ret);
    Json ignored;
    try {
        // Only an exception matters here: the package and the log value are dropped.
        WriteUserInfo(probe, p, 0, ignored);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("the sample player has a bad field: ") + e.what());
    }
    return p;
}

// Throws for a file that can't be opened, for text that isn't JSON and, through FromJson, for
// fields of a wrong kind.
SamplePlayer SamplePlayer::FromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("can't read the sample player " + path);
    // With exceptions turned off, a syntax error gives a discarded value instead, which lets the
    // message below name the path.
    const auto doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded()) throw std::runtime_error(path + " is not JSON");
    return FromJson(doc);
}

// Writes the player block of the login reply. The order and the type of the writes are the
// message's layout, since no field carries a name or tag, so a moved or retyped line shifts all
// that follows. The logged value is set only at the end and stays as it was if a field throws.
void WriteUserInfo(Package& pack, const SamplePlayer& p, std::int16_t loginKind, Json& logged) {
    const auto uid = Number<std::int64_t>(p, "uid");
    const auto name = Text(p, "name");
    pack.Write(uid);
    pack.Write(name);
    pack.Write(Number<std::int16_t>(p, "level"));
    pack.Write(Number<std::int32_t>(p, "exp"));
    pack.Write(Number<std::int16_t>(p, "vipLevel"));
    pack.Write(Number<std::int32_t>(p, "vipPoint"));
    pack.Write(Number<std::int32_t>(p, "tickets"));
    pack.Write(Number<std::int32_t>(p, "signSeconds"));
    pack.Write(Number<std::uint16_t>(p, "passNumber"));
    const auto& items = Field(p, "items");
    // Items that are missing or not an array count as none, which writes a zero count and no
    // pairs.
    const std::size_t itemCount = items.is_array() ? items.size() : 0;
    // FromJson runs this too, so a player with too many items is refused at start and not at a
    // login.
    if (itemCount > 2000) throw std::runtime_error("more items than a message holds");
    pack.Write(static_cast<std::uint16_t>(itemCount));
    Json loggedItems = Json::array();
    for (std::size_t i = 0; i < itemCount; ++i) {
        // Each item is an array of id and amount; at() throws if it is shorter or no array. Items
        // of [[5, 2]] write the count 1, then 5, then 2.
        const auto id = items[i].at(0).get<std::int16_t>();
        const auto amount = items[i].at(1).get<std::int16_t>();
        pack.Write(id);
        pack.Write(amount);
        loggedItems.push_back({id, amount});
    }
    pack.Write(Number<std::int32_t>(p, "head"));
    pack.Write(Number<std::int32_t>(p, "iconId"));
    pack.Write(Number<std::int32_t>(p, "clubId"));
    pack.Write(Text(p, "fristLoginTime"));
    pack.Write(Number<std::uint8_t>(p, "noviceGift"));
    pack.Write(Number<std::int32_t>(p, "dailyAwardSeconds"));
    pack.Write(Text(p, "lobbyHost"));
    pack.Write(Number<std::uint16_t>(p, "lobbyPort"));
    const auto& consumption = Field(p, "consumption");
    const bool hasConsumption = consumption.is_object();
    // The flag says whether the consumption block follows. Without an object the single byte 0 is
    // all that is written, and totalRecharge comes right after it.
    pack.Write(static_cast<std::uint8_t>(hasConsumption ? 1 : 0));
    Json loggedConsumption;
    if (hasConsumption) {
        // Wrapping the nested object as a player gives it the same lookup, with the same zero for
        // a missing key.
        SamplePlayer c{consumption};
        // The order of these keys is the order on the wire, not just that of the log.
        for (const char* key : {"loginIntervalEarlyWarning", "warningOfConsumptionInterval", "consumptionAmountGrade",
                                "consumptionFrequencyGrade", "worth"}) {
            pack.Write(Number<std::int16_t>(c, key));
            loggedConsumption[key] = Number<std::int16_t>(c, key);
        }
        WriteDouble(pack, Number<double>(c, "lastConsumePrice"));
        loggedConsumption["lastConsumePrice"] = Number<double>(c, "lastConsumePrice");
        const auto& actives = Field(c, "actives");
        const std::size_t n = actives.is_array() ? actives.size() : 0;
        // The count goes out as a signed 16-bit number, which this limit stays well inside.
        if (n > 1000) throw std::runtime_error("more activities than a message holds");
        pack.Write(static_cast<std::int16_t>(n));
        loggedConsumption["actives"] = Json::array();
        for (std::size_t i = 0; i < n; ++i) {
            SamplePlayer a{actives[i]};
            // Again the wire order. A key the activity lacks is sent as 0.
            for (const char* key : {"value", "activityId", "minutes"}) pack.Write(Number<std::int16_t>(a, key));
            // The activity is logged as it was given, through text to change the JSON type: extra
            // keys show up, and a missing one is left out although a 0 was sent for it.
            loggedConsumption["actives"].push_back(Json::parse(actives[i].dump()));
        }
    }
    WriteDouble(pack, Number<double>(p, "totalRecharge"));
    pack.Write(Number<std::int16_t>(p, "holidayId"));
    pack.Write(Text(p, "gift"));
    pack.Write(Number<std::uint8_t>(p, "isNewUser"));
    pack.Write(Text(p, "chatName"));
    pack.Write(Text(p, "chatPwd"));
    pack.Write(loginKind);

    logged = Json::object();
    // The log takes the values straight from the sample. A missing field shows as 0 here even
    // where it is text and went out as an empty string.
    for (const char* key : {"uid", "name", "level", "exp", "vipLevel", "vipPoint", "tickets", "signSeconds",
                            "passNumber"}) {
        logged[key] = Field(p, key).is_null() ? Json(0) : Json(Field(p, key));
    }
    // Puts back the text that was sent, so a missing name is logged as empty and not as 0. The key
    // keeps its place in the ordered object.
    logged["name"] = name;
    logged["items"] = loggedItems;
    for (const char* key : {"head", "iconId", "clubId", "fristLoginTime", "noviceGift", "dailyAwardSeconds",
                            "lobbyHost", "lobbyPort"}) {
        logged[key] = Field(p, key).is_null() ? Json(0) : Json(Field(p, key));
    }
    logged["consumption"] = hasConsumption ? loggedConsumption : Json(0);
    // chatPwd is left out of this list on purpose of the log: its value must not be copied, and
    // the masked one is set below.
    for (const char* key : {"totalRecharge", "holidayId", "gift", "isNewUser", "chatName"}) {
        logged[key] = Field(p, key).is_null() ? Json(0) : Json(Field(p, key));
    }
    logged["chatPwd"] = kSecret;
    logged["loginKind"] = loginKind;
}

// --- Decoding of requests for the log.

Json DecodeHallRequest(Package& p) {
    // The click record: an id without a name, logged only.
    if (p.Id() == 182) return {{"type", p.ReadInt()}};
    switch (static_cast<PackCommand>(p.Id())) {
        // An empty object marks a request that is known to have no fields.
        case PackCommand::SC_Heart:
        case PackCommand::CS_GetUserInfo:
        case PackCommand::CS_GetChangleProgress:
        case PackCommand::CS_RankInfo_Ret:
        case PackCommand::CS_GetAdsSource:
            return Json::object();
        case PackCommand::CS_TestEdit:
            // The reads sit in a braced list, which C++ evaluates from left to right, so they take
            // the fields in wire order. As arguments of an ordinary function call they would have
            // no fixed order. The other braced returns of the decoders rest on the same rule.
            return {{"expNum", p.ReadInt()}, {"ticketNum", p.ReadInt()}, {"itemId", p.ReadInt()},
                    {"itemNum", p.ReadInt()}};
        case PackCommand::CS_Login: {
            Json f;
            const std::int32_t kind = p.ReadInt();
            f["kind"] = kind;
            // Kind 1 sends an account id and a name, any other kind a single guest account. The
            // platform follows in both cases, so each branch must read exactly its own fields.
            if (kind == 1) {
                f["accountId"] = p.ReadString();
                f["name"] = p.ReadString();
            } else {
                const std::string account = p.ReadString();
                // The guest account is a credential: its last four characters only, as the client logs it, so
                // that a returning guest can be told apart from a new one.
                f["account"] = account.size() <= 8 ? (account.empty() ? "" : kSecret)
                                                   : kSecret + account.substr(account.size() - 4);
            }
            f["platform"] = p.ReadString();
            return f;
        }
        case PackCommand::CS_SubmitDataForJieSuan: {
            Json f;
            f["gameId"] = p.ReadInt();
            Json shorts = Json::array();
            // The five values are 16-bit, between 32-bit fields on both sides.
            for (int i = 0; i < 5; ++i) shorts.push_back(p.ReadShort());
            f["values"] = shorts;
            f["a"] = p.ReadInt();
            f["b"] = p.ReadInt();
            return f;
        }
        case PackCommand::CS_UserChooseCard:
            return {{"gameid", p.ReadInt()}, {"cardNum", p.ReadInt()}, {"hardLevelId", p.ReadInt()}};
        case PackCommand::CS_UserCompensate:
            return {{"ticketNum", p.ReadInt()}};
        case PackCommand::CS_TouristFBLogin:
            return {{"accountId", p.ReadString()}, {"name", p.ReadString()}, {"type", p.ReadInt()}};
        case PackCommand::CS_GetHalloweenProgress:
            return {{"HalloweenId", p.ReadInt()}};
        case PackCommand::CS_SendFireBaseTokenToServer:
            // The token is read and dropped at once, so it never gets into the logged value.
            p.ReadString();
            return {{"token", kSecret}};
        case PackCommand::CS_GetVideoReward:
        case PackCommand::CS_VideoRewardWillGetInfo:
        case PackCommand::CS_ShowAdAndReduceTimes:
            return {{"placement", p.ReadString()}};
        default:
            // Ids not listed here are left to the gift decoder, as Handle leaves them to the gift
            // handler.
            return DecodeGiftRequest(p);
    }
}

// Null means that the request isn't decoded, unlike the empty object for one known to have no
// fields. DecodeGameRequest keeps the same distinction.
Json DecodeSocialRequest(Package& p) {
    switch (static_cast<PackCommand>(p.Id())) {
        case PackCommand::SC_Heart:
            return Json::object();
        case PackCommand::CS_LogInSocialContact:
            return {{"uid", p.ReadLong()}, {"pid", p.ReadLong()}};
        default:
            return nullptr;
    }
}

// Handle reads the same requests by itself, so a change of a layout has to be made in both places.
Json DecodeGameRequest(Package& p) {
    switch (static_cast<PackCommand>(p.Id())) {
        case PackCommand::SC_Heart:
        case PackCommand::CG_UpdatePeopleAndCard:
            return Json::object();
        case PackCommand::CG_RequestRoomInfo:
            return {{"pid", p.ReadLong()}};
        case PackCommand::CG_SelectCardAndMult:
            return {{"cardNum", p.ReadUShort()}, {"hardLevel", p.ReadUShort()}, {"bingo_num", p.ReadShort()},
                    {"name", p.ReadString()}, {"iconFBId", p.ReadString()}, {"iconId", p.ReadShort()}};
        case PackCommand::CG_ReconnectToGetInfo:
            return {{"pid", p.ReadLong()}, {"workid", p.ReadLong()}, {"roomid", p.ReadLong()}, {"roundId", p.ReadInt()}};
        default:
            return nullptr;
    }
}

// --- Hall.

HallServer::HallServer(const std::string& host, int port, JsonLog& log, SamplePlayer player,
                       std::string signedInMarker)
    : player_(std::move(player)), signedInMarker_(std::move(signedInMarker)) {
    // This form of exists reports through ec and doesn't throw: a marker that can't be looked up
    // counts as absent.
    std::error_code ec;
    signedIn_ = !signedInMarker_.empty() && std::filesystem::exists(signedInMarker_, ec);
    // Made after the player and the sign-in state are set, because the callback uses both.
    server_ = std::make_unique<WireServer>("hall", host, port, log, DecodeHallRequest,
                                           [this](int c, Package& p) { Handle(c, p); });
}

// True for one caller only. Test and change happen under one lock, so two logins at the same time
// can't both be the first. With a marker file the answer holds over restarts; with an empty path
// it holds for this object alone.
bool HallServer::TakeFirstSignIn() {
    std::lock_guard lock(mutex_);
    if (signedIn_) return false;
    signedIn_ = true;
    // The constructor tests only that the file exists, not what it says. The temporary stream
    // closes the file at the end of the statement.
    if (!signedInMarker_.empty()) std::ofstream(signedInMarker_, std::ios::trunc) << "signed in\n";
    return true;
}

// Sends one message for each id, then the daily task, which goes out even when the list is empty.
// The count returned is the one for the daily task message.
std::size_t HallServer::PushAchievements(const std::vector<std::int32_t>& ids, std::int16_t dailyTask) {
    std::size_t reached = 0;
    for (const std::int32_t id : ids) {
        Package pack(PackCommand::SC_Achievement_Ret);
        pack.Write(id);
        reached = server_->SendAll(pack, {{"achievementId", id}});
    }
    Package daily(PackCommand::SC_DailyTaskFinish_Ret);
    daily.Write(dailyTask);
    reached = server_->SendAll(daily, {{"value", dailyTask}});
    return reached;
}

// Replies are worked out from player_, which isn't changed here, so nothing a client does carries
// over to a later reply except the first sign-in.
void HallServer::Handle(int c, Package& p) {
    auto& w = *server_;
    switch (static_cast<PackCommand>(p.Id())) {
        case PackCommand::SC_Heart:
            w.Send(c, Package(PackCommand::SC_Heart));
            return;
        case PackCommand::CS_Login: {
            // Only the kind is needed for the reply; the account fields after it are left unread.
            const std::int32_t kind = p.ReadInt();
            Package reply(PackCommand::SC_Login_Ret);
            Json logged;
            // A copy, because the new-user flag is changed for this reply only.
            SamplePlayer player = player_;
            // The first sign-in keeps the sample's own isNewUser, later ones get 0. With 1 in the
            // sample and no marker the first login is sent 1 and the second 0.
            if (!TakeFirstSignIn()) player.fields["isNewUser"] = 0;
            // Any kind other than 1 is reported as 0, the guest login.
            WriteUserInfo(reply, player, static_cast<std::int16_t>(kind == 1 ? 1 : 0), logged);
            w.Send(c, reply, logged);
            return;
        }
        case PackCommand::CS_GetUserInfo: {
            // Icon, level, experience, tickets and the items of the sample player.
            Package reply(PackCommand::SC_GetUserInfo_Ret);
            const auto iconId = Number<std::int32_t>(player_, "iconId");
            const auto level = Number<std::int16_t>(player_, "level");
            const auto exp = Number<std::int32_t>(player_, "exp");
            const auto tickets = Number<std::int32_t>(player_, "tickets");
            reply.Write(iconId);
            reply.Write(level);
            reply.Write(exp);
            reply.Write(tickets);
            const auto& items = Field(player_, "items");
            const std::size_t n = items.is_array() ? items.size() : 0;
            // The cast keeps the value for a player made by FromJson, which refuses more than 2000
            // items.
            reply.Write(static_cast<std::int16_t>(n));
            Json loggedItems = Json::array();
            for (std::size_t i = 0; i < n; ++i) {
                const auto id = items[i].at(0).get<std::int16_t>();
                const auto amount = items[i].at(1).get<std::int16_t>();
                reply.Write(id);
                reply.Write(amount);
                loggedItems.push_back({id, amount});
            }
            w.Send(c, reply, {{"iconId", iconId}, {"level", level}, {"exp", exp}, {"tickets", tickets}, {"items", loggedItems}});
            return;
        }
        case PackCommand::CS_TouristFBLogin: {
            // The guest account is bound to the account given: tag 0, then the account's id, name, head and kind.
            const std::string accountId = p.ReadString();
            const std::string name = p.ReadString();
            const std::int32_t type = p.ReadInt();
            Package reply(PackCommand::SC_TouristFBLogin_Ret);
            reply.Write(std::uint8_t{0});
            reply.Write(accountId);
            reply.Write(name);
            // The head comes from the sample, while the id, name and kind are those of the
            // request.
            const auto head = Number<std::int32_t>(player_, "head");
            reply.Write(head);
            reply.Write(type);
            w.Send(c, reply, {{"tag", 0}, {"accountId", accountId}, {"name", name}, {"head", head}, {"loginType", type}});
            return;
        }
        case PackCommand::CS_TestEdit: {
            const std::int32_t expNum = p.ReadInt(), ticketNum = p.ReadInt(), itemId = p.ReadInt(),
                               itemNum = p.ReadInt();
            const auto level = static_cast<std::int32_t>(Number<std::int16_t>(player_, "level"));
            // The sums are not stored. With 100 exp in the sample, two edits of 50 are both
            // answered with 150.
            const auto exp = Number<std::int32_t>(player_, "exp") + expNum;
            const auto tickets = Number<std::int32_t>(player_, "tickets") + ticketNum;
            Package reply(PackCommand::SC_TestEdit_Ret);
            reply.Write(level);
            reply.Write(exp);
            reply.Write(tickets);
            // The number of items that follow. Here the count, the id and the amount are 32-bit,
            // unlike the 16-bit ones of the login and user info replies.
            reply.Write(std::int32_t{1});
            reply.Write(itemId);
            reply.Write(itemNum);
            w.Send(c, reply, {{"level", level}, {"exp", exp}, {"tickets", tickets}, {"items", {{itemId, itemNum}}}});
            return;
        }
        case PackCommand::CS_UserCompensate:
            w.Send(c, Package(PackCommand::SC_UserCompensate_Ret));
            return;
        case PackCommand::CS_GetAdsSource:
        case PackCommand::CS_ShowAdAndReduceTimes: {
            // Both requests are answered with the same single count and differ only in the reply's
            // id. The count is the sample's, and an ad shown doesn't lower it.
            const auto replyId = p.Id() == Id(PackCommand::CS_GetAdsSource) ? PackCommand::SC_GetAdsSource_Ret
                                                                             : PackCommand::SC_ShowAdAndReduceTimes_Ret;
            const auto count = static_cast<std::int16_t>(Number<std::int32_t>(player_, "rewardVideoCount"));
            Package reply(replyId);
            reply.Write(count);
            w.Send(c, reply, {{"RewardVideoCount", count}});
            return;
        }
        case PackCommand::CS_VideoRewardWillGetInfo: {
            const std::string placement = p.ReadString();
            Package reply(PackCommand::SC_VideoRewardWillGetInfo_Ret);
            reply.Write(placement);
            // After the placement come zero tickets and an item count of zero, so no pairs follow.
            reply.Write(std::int16_t{0});
            reply.Write(std::int16_t{0});
            w.Send(c, reply, {{"placeId", placement}, {"tickets", 0}, {"items", 0}});
            return;
        }
        default:
            if (HandleGiftRequest(w, c, p)) return;
            // Decoded and logged; no reply the client's handlers are known to read.
            return;
    }
}

// --- Social contact.

SocialServer::SocialServer(const std::string& host, int port, JsonLog& log) {
    server_ = std::make_unique<WireServer>("social", host, port, log, DecodeSocialRequest,
                                           [this](int c, Package& p) { Handle(c, p); });
}

// The login is acknowledged by an empty message, and ids not listed get no reply.
void SocialServer::Handle(int c, Package& p) {
    switch (static_cast<PackCommand>(p.Id())) {
        case PackCommand::SC_Heart:
            server_->Send(c, Package(PackCommand::SC_Heart));
            return;
        case PackCommand::CS_LogInSocialContact:
            server_->Send(c, Package(PackCommand::SC_LogInSocialContact));
            return;
        default:
            return;
    }
}

// --- Game.

namespace {

struct Robot {
    std::int64_t pid;
    const char* name;
    const char* icon;
    std::int32_t iconId;
};
// The first robot is the one that calls bingo in CallBalls. Both are listed as players and counted
// in the people and cards of a room.
constexpr Robot kRobots[] = {{90001, "Robot Ada", "robot_ada", 11}, {90002, "Robot Bo", "robot_bo", 12}};
// The same work and room id are sent to all players, though each pid has a Room of its own here.
constexpr std::int64_t kWorkId = 1;
constexpr std::int64_t kRoomId = 100;
// The client's fixed cycle: a 45 s waiting phase, then a ball every 5 s.
constexpr int kWaitSeconds = 45;
// Used for the clock given to a reconnecting client. The calls themselves are paced by
// round_.ballSeconds, which may be faster.
constexpr int kSecondsPerBall = 5;

// The n-th ball of a round (0-based): 75 numbers, each once.
std::int16_t BallOf(int n) { return static_cast<std::int16_t>(1 + (n * 37) % 75); }

}  // namespace

// One player's game, found by pid and guarded by mutex_. It isn't tied to a connection, so a round
// goes on through a disconnect. Taking cards sets joined, the next people-and-cards request starts
// the balls, and the last ball clears both flags.
struct GameServer::Room {
    // Where the balls are sent; -1 until the player first asks for the room or reconnects.
    int connection = -1;
    std::string name;
    std::string icon;
    std::int32_t iconId = 0;
    std::uint16_t cardNum = 0;
    bool joined = false;   // the cards of the next round are taken (508)
    bool running = false;  // its balls are being called
    std::int32_t roundId = 1;
    // Called so far, in order. They stay after the round's end until StartBalls clears them.
    std::vector<std::int16_t> balls;
    // Bingos of this round by the player and the robot together, which gives each winner the next
    // rank.
    std::int32_t bingos = 0;
};

GameServer::GameServer(const std::string& host, int port, JsonLog& log, SamplePlayer player, RoundOptions round)
    : host_(host), player_(std::move(player)), round_(round) {
    server_ = std::make_unique<WireServer>("game", host, port, log, DecodeGameRequest,
                                           [this](int c, Package& p) { Handle(c, p); });
}

// The callers are stopped and joined before the server is destroyed, as they send through it
// without holding the lock.
GameServer::~GameServer() {
    std::vector<std::jthread> callers;
    {
        std::lock_guard lock(mutex_);
        // Set under the lock that StartBalls takes: a new caller is either in the list before the
        // swap or isn't started at all.
        stopping_ = true;
        // The threads are moved out so that they can be joined with the lock free. CallBalls needs
        // it to get out of its wait, and joining while holding it would hang.
        callers.swap(callers_);
    }
    // All are asked to stop before the first is joined, so they end together and not one after
    // another.
    for (auto& t : callers) t.request_stop();
    wake_.notify_all();
    callers.clear();  // joined before the wire server goes
    server_.reset();
}

// The highest count among rooms with a round under way, or 0 when there is none; the balls of a
// finished round don't count.
int GameServer::BallsCalled() const {
    std::lock_guard lock(mutex_);
    int most = 0;
    for (const auto& [pid, room] : rooms_)
        if (room.running) most = std::max(most, static_cast<int>(room.balls.size()));
    return most;
}

// False for an unknown pid or one that never had a connection. The room and its round stay, so the
// player can come back to them.
bool GameServer::DropPlayer(std::int64_t pid) {
    int c = -1;
    {
        std::lock_guard lock(mutex_);
        if (const auto it = rooms_.find(pid); it != rooms_.end()) c = it->second.connection;
    }
    return c >= 0 && server_->Drop(c);
}

// The caller must hold mutex_ for the call and for as long as it uses the pointer. An unknown pid
// gets a new room with the sample's name and icon, so the result is never null.
GameServer::Room* GameServer::RoomOf(std::int64_t pid) {
    auto [it, added] = rooms_.try_emplace(pid);
    if (added) {
        it->second.name = Text(player_, "name");
        it->second.iconId = Number<std::int32_t>(player_, "iconId");
    }
    return &it->second;
}

// Room state is read or changed in short locked blocks, and replies go out after them from copies.
void GameServer::Handle(int c, Package& p) {
    auto& w = *server_;
    switch (static_cast<PackCommand>(p.Id())) {
        case PackCommand::SC_Heart:
            w.Send(c, Package(PackCommand::SC_Heart));
            return;
        case PackCommand::CG_RequestRoomInfo: {
            const std::int64_t pid = p.ReadLong();
            {
                std::lock_guard lock(mutex_);
                // Later requests such as the card choice carry no pid, so it is looked up by
                // connection. The room keeps the other direction, for the balls.
                pidOf_[c] = pid;
                RoomOf(pid)->connection = c;
            }
            // Called after the block because it takes mutex_ itself.
            SendRoomInfo(c, pid);
            return;
        }
        case PackCommand::CG_SelectCardAndMult: {
            const std::uint16_t cardNum = p.ReadUShort();
            // This and the next field aren't used, but must be read to get to the name.
            p.ReadUShort();
            p.ReadShort();
            const std::string name = p.ReadString();
            const std::string icon = p.ReadString();
            const std::int16_t iconId = p.ReadShort();
            std::int16_t result = 1;  // no room joined on this connection
            {
                std::lock_guard lock(mutex_);
                if (const auto it = pidOf_.find(c); it != pidOf_.end()) {
                    Room* room = RoomOf(it->second);
                    room->cardNum = cardNum;
                    room->name = name;
                    room->icon = icon;
                    room->iconId = iconId;
                    // Only marks the room; the balls start with the next CG_UpdatePeopleAndCard.
                    room->joined = true;
                    result = 0;
                }
            }
            Package reply(PackCommand::GC_SelectCardAndMult_Ret);
            reply.Write(result);
            reply.Write(cardNum);
            w.Send(c, reply, {{"result", result}, {"cardNum", cardNum}});
            return;
        }
        case PackCommand::CG_UpdatePeopleAndCard: {
            std::int64_t pid = 0;
            bool start = false;
            std::int32_t cards = 0;
            {
                std::lock_guard lock(mutex_);
                if (const auto it = pidOf_.find(c); it != pidOf_.end()) {
                    pid = it->second;
                    Room* room = RoomOf(pid);
                    start = room->joined && !room->running;
                    cards = room->cardNum;
                }
            }
            // The player and the two robots make 3, also on a connection without a room.
            const std::int32_t people = 1 + static_cast<std::int32_t>(std::size(kRobots));
            // Each robot counts for two cards: a player with 4 gives 4 + 2 * 2 = 8.
            cards += 2 * static_cast<std::int32_t>(std::size(kRobots));
            Package reply(PackCommand::GC_UpdatePeopleAndCard_Ret);
            reply.Write(people);
            reply.Write(cards);
            reply.Write(std::int32_t{0});
            w.Send(c, reply, {{"people", people}, {"cards", cards}, {"reserved", 0}});
            // Started after the reply is sent, so the client gets the counts before the first
            // ball. StartBalls also needs the lock, which is free by now.
            if (start) StartBalls(pid);
            return;
        }
        case PackCommand::CG_ReconnectToGetInfo:
            SendReconnectInfo(c, p);
            return;
        default:
            return;
    }
}

// Copies the room under the lock, then builds the message from the copies, so a ball called
// meanwhile can't make the count and the list differ.
void GameServer::SendRoomInfo(int c, std::int64_t pid) {
    Package reply(PackCommand::GC_RequestRoomInfo_Ret);
    Json logged;
    std::vector<std::int16_t> balls;
    bool running = false;
    std::int32_t roundId = 0;
    std::string name;
    std::string icon;
    std::int32_t iconId = 0;
    {
        std::lock_guard lock(mutex_);
        const Room* room = RoomOf(pid);
        balls = room->balls;
        running = room->running;
        roundId = room->roundId;
        name = room->name;
        icon = room->icon;
        iconId = room->iconId;
    }
    reply.Write(pid);
    reply.Write(kWorkId);
    reply.Write(kRoomId);
    reply.Write(roundId);
    for (int i = 0; i < 3; ++i) reply.Write(std::int32_t{0});
    // Tells the client which of the two layouts comes next.
    const std::int16_t statu = running ? 1 : 0;
    reply.Write(statu);
    logged = {{"game_user_id", pid}, {"gserver_workid", kWorkId}, {"gserver_roomid", kRoomId}, {"roundId", roundId},
              {"gameStatu", statu}};
    // A running round sends a 32-bit count, one byte for each ball (they are 1 to 75) and a zero;
    // a waiting one sends only the 16-bit countdown.
    if (running) {
        reply.Write(static_cast<std::int32_t>(balls.size()));
        for (const auto b : balls) reply.Write(static_cast<std::uint8_t>(b));
        reply.Write(std::int32_t{0});
        logged["balls"] = balls;
    } else {
        reply.Write(static_cast<std::int16_t>(round_.countdown));
        logged["countDownNum"] = round_.countdown;
    }
    reply.Write(static_cast<std::int32_t>(1 + std::size(kRobots)));
    Json players = Json::array();
    // Writes a player to the message and to the log at once, so the two can't drift apart. The
    // number of calls must match the count written just before.
    auto player = [&](std::int32_t rank, const std::string& n, const std::string& i, std::int32_t id) {
        reply.Write(rank);
        reply.Write(n);
        reply.Write(i);
        reply.Write(id);
        players.push_back({{"rankNum", rank}, {"nickName", n}, {"icon", i}, {"iconId", id}});
    };
    player(0, name, icon, iconId);
    for (const auto& r : kRobots) player(0, r.name, r.icon, r.iconId);
    logged["players"] = players;
    // The cache address given is this server's own host and port.
    reply.Write(host_);
    reply.Write(static_cast<std::uint16_t>(server_->port()));
    logged["game_cache_host"] = host_;
    logged["game_cache_port"] = server_->port();
    server_->Send(c, reply, logged);
}

// Only the pid is read; the work, room and round ids after it don't affect the answer.
void GameServer::SendReconnectInfo(int c, Package& p) {
    const std::int64_t pid = p.ReadLong();
    std::vector<std::int16_t> balls;
    bool running = false;
    {
        std::lock_guard lock(mutex_);
        pidOf_[c] = pid;
        Room* room = RoomOf(pid);
        // CallBalls reads the connection anew for each ball, so a round under way goes on at the
        // new one.
        room->connection = c;
        balls = room->balls;
        running = room->running;
    }
    const std::int16_t statu = running ? 1 : 0;
    // Milliseconds into the client's cycle: past the waiting phase by the balls called, or into it by
    // what the countdown has left.
    const std::int32_t ms = running ? (kWaitSeconds + kSecondsPerBall * static_cast<std::int32_t>(balls.size())) * 1000
                                    : (kWaitSeconds - round_.countdown) * 1000;
    // With 10 balls called the time is (45 + 5 * 10) * 1000 = 95000. While waiting with a
    // countdown of 30 it is (45 - 30) * 1000 = 15000.
    Package reply(PackCommand::GC_ReconnectToGetInfo_Ret);
    reply.Write(std::int16_t{0});
    reply.Write(statu);
    reply.Write(ms);
    // Here the count and the balls are all 16-bit, unlike in the room info. Between rounds the
    // list still holds the balls of the round just ended.
    reply.Write(static_cast<std::int16_t>(balls.size()));
    for (const auto b : balls) reply.Write(b);
    server_->Send(c, reply, {{"isNext", 0}, {"statu", statu}, {"ms", ms}, {"balls", balls}});
}

void GameServer::StartBalls(std::int64_t pid) {
    std::lock_guard lock(mutex_);
    Room* room = RoomOf(pid);
    // Checked again because Handle let go of the lock after its own test: two requests could both
    // have asked for a start, or the server may be closing.
    if (stopping_ || room->running) return;
    room->running = true;
    room->balls.clear();
    room->bingos = 0;
    // The thread gets the pid, not the room pointer, and looks the room up under the lock for each
    // ball. Once finished it stays in callers_ until the destructor joins it.
    callers_.emplace_back([this, pid](std::stop_token stop) { CallBalls(stop, pid); });
}

// Runs one round on its own thread. Each ball is a wait, a change of the room under the lock, then
// the sends without it.
void GameServer::CallBalls(std::stop_token stop, std::int64_t pid) {
    const auto pace = std::chrono::duration<double>(round_.ballSeconds);
    for (int n = 0; n < round_.balls; ++n) {
        std::unique_lock lock(mutex_);
        // The condition is never true, so the wait lasts the full pace whatever wakes it, or ends
        // early on a stop request. The lock is released while waiting, which lets requests be
        // answered.
        wake_.wait_for(lock, stop, pace, [] { return false; });
        if (stop.stop_requested()) return;
        Room* room = RoomOf(pid);
        // The steps of 37 give 1, 38, 75, 37 and so on; as 37 and 75 share no factor, no number
        // repeats within 75 balls. Each round calls the same sequence.
        const std::int16_t ball = BallOf(n);
        room->balls.push_back(ball);
        const int c = room->connection;
        // Taken after the push, so the first ball has index 1.
        const auto index = static_cast<std::int16_t>(room->balls.size());
        struct Winner {
            std::int64_t pid;
            std::string name, icon;
            std::int32_t iconId, rank, bingoNum;
        };
        std::vector<Winner> winners;
        // The options count balls from 1: a value of 20 is met at n = 19, and 0 is never met.
        if (n + 1 == round_.playerBingoAt) {
            ++room->bingos;
            // Holds copies of the strings, as the room may change once the lock is released.
            winners.push_back({pid, room->name, room->icon, room->iconId, room->bingos, room->bingos});
        }
        // If both fall on the same ball, the player was counted first and gets rank 1, the robot
        // 2.
        if (n + 1 == round_.robotBingoAt) {
            ++room->bingos;
            const Robot& r = kRobots[0];
            winners.push_back({r.pid, r.name, r.icon, r.iconId, room->bingos, room->bingos});
        }
        const bool last = n + 1 == round_.balls;
        // The room is closed before the last messages go out, so a client that answers the
        // new-round message at once finds it free. It has to take cards again before balls are
        // called.
        if (last) {
            room->running = false;
            room->joined = false;
            ++room->roundId;
        }
        // From here on only local copies are used, so a slow send doesn't hold up other requests.
        lock.unlock();

        Package called(PackCommand::GC_NewGameStart);
        called.Write(index);
        called.Write(ball);
        server_->Send(c, called, {{"index", index}, {"ball", ball}});
        // Bingos follow the ball that made them.
        for (const auto& win : winners) {
            Package bingo(PackCommand::GC_BingoRet);
            bingo.Write(win.pid);
            bingo.Write(win.rank);
            bingo.Write(win.name);
            bingo.Write(win.icon);
            bingo.Write(win.iconId);
            bingo.Write(win.bingoNum);
            server_->Send(c, bingo,
                          {{"pid", win.pid}, {"rankNum", win.rank}, {"nickName", win.name}, {"icon", win.icon},
                           {"iconId", win.iconId}, {"bingoNum", win.bingoNum}});
        }
        // Sent last, after the final ball and its bingos, so the client has the whole round before
        // the next begins.
        if (last) server_->Send(c, Package(PackCommand::GC_StartNewRoundOfGames));
    }
}

}  // namespace devserver
