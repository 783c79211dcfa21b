// The Ready scene controller's readers of the room answers 501 and 511 and of the play information 111:
// the field layouts, the phases they set, and hostile messages refused whole.
#include "base/Player.h"
#include "net/PackageReader.h"
#include "room/CountDownToBegain.h"
#include "support/room/RoomFixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using bingo::Package;
using bingo::PackagePtr;
using bingo::Player;

// Feeds hand-built messages to a CountDownToBegain component and checks what reaches gm, Player
// and the component itself. Room501 writes a room message field by field, with Player501 as one
// player row, and Cut shortens a finished message to fake a truncated one. The room and reconnect
// messages go straight to their handlers, while play information goes through DispatchEvent. Tests
// preset the stored values before a message, so that a field left alone can be told from one
// written. A refused message must change none of the checked values and log exactly one error.
struct Player501 {
    std::int32_t rank;
    std::string name, icon;
    std::int32_t iconId;
};

// A 501 as the server sends it: header fields, the phase, the players, the cache address.
struct Room501 {
    // Selects the layout: 0 is followed by countDown, any other value by the ball list and one
    // more 32-bit field.
    std::int16_t statu = 0;
    std::int16_t countDown = 30;
    // One byte per ball on the wire, so values above 127 show whether the reader treats them as
    // unsigned.
    std::vector<std::uint8_t> balls;
    std::vector<Player501> players = {{1, "Dev Guest", "fb1", 3}};
    // Unsigned 16 bits, so a port such as 40000 fits where a signed field would turn negative.
    std::uint16_t port = 9000;
    // The marker is -2 and not -1 because -1 is itself one of the bad counts to be sent.
    std::int32_t ballCountOverride = -2;  // -2: the real count
    std::int32_t playerCountOverride = -2;

    // The order and width of the writes are the layout under test. Width follows from the
    // argument's type, hence the explicit integer types; a plain int in place of an int16 or int64
    // would shift everything after it.
    Package Build() const {
        Package p(bingo::PackCommand::GC_RequestRoomInfo_Ret);
        // The tests expect 70001 as the game user id, 300 as the room id and 12 as the round id.
        // The 2 and the three -1 fields are written for the layout but not checked.
        p.Write(std::int64_t{70001});
        p.Write(std::int64_t{2});
        p.Write(std::int64_t{300});
        p.Write(std::int32_t{12});
        for (int i = 0; i < 3; ++i) p.Write(std::int32_t{-1});
        p.Write(statu);
        if (statu != 0) {
            // An override changes only the announced count, never the balls written after it, so
            // the two can be made to disagree.
            p.Write(ballCountOverride != -2 ? ballCountOverride : static_cast<std::int32_t>(balls.size()));
            for (auto b : balls) p.Write(b);
            p.Write(std::int32_t{0});
        } else {
            p.Write(countDown);
        }
        p.Write(playerCountOverride != -2 ? playerCountOverride : static_cast<std::int32_t>(players.size()));
        for (const auto& pl : players) {
            p.Write(pl.rank);
            p.Write(pl.name);
            p.Write(pl.icon);
            p.Write(pl.iconId);
        }
        p.Write(std::string("127.0.0.1"));
        p.Write(port);
        return p;
    }
};

// The same bytes cut to n bytes of fields (the wire header and id kept).
PackagePtr Cut(const Package& whole, int fieldBytes) {
    // Works on a copy, so one built message can be cut many times.
    std::vector<std::uint8_t> frame = whole.GetBuffer();
    const int keep = Package::kWireFieldsOffset + fieldBytes;
    frame.resize(static_cast<std::size_t>(keep));
    // The length is recomputed for the shortened frame. The frame stays consistent with its
    // header, and only the field reads inside it run out of data.
    const std::uint32_t header = Package::MakeHeader(static_cast<std::uint32_t>(keep - Package::kHeaderSize));
    // Stored low byte first: a header of 0x01020304 becomes 04 03 02 01.
    for (int i = 0; i < 4; ++i) frame[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(header >> (8 * i));
    return std::make_shared<Package>(std::span<const std::uint8_t>(frame), keep);
}

// A package built here uses the local field offset, whereas Cut works on the wire frame and uses
// the wire offset. Mixing the two would give wrong field lengths.
int FieldBytes(const Package& p) { return p.m_Buffer.GetDataCount() - Package::kLocalFieldsOffset; }

class RoomReadersTest : public roomtest::RoomFixture {
protected:
    // Puts the controller on a bare object, without loading the Ready scene, and listens before
    // the first frame runs.
    RoomReadersTest() {
        auto* go = engine::GameObject::Create("Ready");
        ready = go->AddComponent<bingo::CountDownToBegain>();
        Listen({bingo::PackCommand::CC_RefreshUpdateRoomInformationShowUserRankList});
        Step(1);
    }
    // Belongs to its GameObject; the fixture only borrows it.
    bingo::CountDownToBegain* ready = nullptr;
};

TEST_F(RoomReadersTest, RoomInformationFieldsAndPhases) {
    struct Case {
        const char* what;
        Room501 msg;
        std::vector<int> balls;  // expected ballArr afterwards
        int countDown;           // expected readyCounyDownNum
        std::size_t players;
    };
    Room501 waiting;
    Room501 running3;
    running3.statu = 3;
    Room501 highBalls;
    highBalls.statu = 1;
    highBalls.balls = {0x01, 0x80, 0xFF};
    Room501 empty;
    empty.players.clear();
    Room501 highPort;
    highPort.port = 40000;
    // Here {7, 8} and 99 are the presets made before each message. Seeing them again means the
    // field was left alone: status 0 carries no balls, and the other statuses carry no countdown.
    // The bytes 0x80 and 0xFF must become 128 and 255, not -128 and -1.
    const std::vector<Case> cases = {
        {"status 0 keeps the balls", waiting, {7, 8}, 30, 1},
        {"status 3 with no balls clears them", running3, {}, 99, 1},
        {"ball bytes read unsigned", highBalls, {1, 128, 255}, 99, 1},
        {"no players still refreshes", empty, {7, 8}, 30, 0},
        {"a port above 32767", highPort, {7, 8}, 30, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gm->ballArr = {7, 8};
        gm->readyCounyDownNum = 99;
        heard.clear();
        ready->Command_RoomReq(Received(c.msg.Build()));
        // Delivers the refresh post, which is expected once per message, even with an empty player
        // list.
        Drain();
        EXPECT_EQ(gm->ballArr, c.balls);
        EXPECT_EQ(gm->gameStatu, c.msg.statu);
        EXPECT_EQ(gm->readyCounyDownNum, c.countDown);
        ASSERT_EQ(gm->userListArr.size(), c.players);
        EXPECT_EQ(Player::game_user_id, 70001);
        EXPECT_EQ(Player::gserver_roomid, 300);
        EXPECT_EQ(Player::roundId, 12);
        EXPECT_EQ(Player::game_cache_host, "127.0.0.1");
        EXPECT_EQ(Player::game_cache_port, c.msg.port);
        EXPECT_EQ(Count(bingo::PackCommand::CC_RefreshUpdateRoomInformationShowUserRankList), 1);
        // Only a waiting room carries a countdown, so the total is checked for status 0 alone.
        if (c.msg.statu == 0) {
            EXPECT_EQ(ready->totalTimeToBegain, c.countDown);
        }
    }
    Room501 two;
    two.players = {{1, "Dev Guest", "fb1", 3}, {2, "Robot", "robot_2", 7}};
    ready->Command_RoomReq(Received(two.Build()));
    ASSERT_EQ(gm->userListArr.size(), 2u);
    // Numbers are kept as decimal text, so rank 2 becomes "2" and icon id 7 becomes "7". Players
    // keep their message order, which puts the second one at index 1.
    const std::map<std::string, std::string> robot = {{"rankNum", "2"}, {"nickName", "Robot"}, {"icon", "robot_2"}, {"iconId", "7"}};
    EXPECT_EQ(gm->userListArr[1], robot);
}

TEST_F(RoomReadersTest, HostileRoomInformationIsRefusedWhole) {
    Room501 running;
    running.statu = 1;
    running.balls = {5, 6};
    const Package whole = running.Build();
    struct Case {
        std::string what;
        PackagePtr pack;
    };
    std::vector<Case> cases;
    // Short at every field boundary and inside strings.
    for (int n = 0; n < FieldBytes(whole); n += 3) cases.push_back({"cut at " + std::to_string(n), Cut(whole, n)});
    // Covers a negative count, a huge one and one that is slightly too high. With two balls
    // present, a count of 3 takes a byte of the next field as a ball and shifts all later reads by
    // one byte.
    for (std::int32_t count : {-1, std::numeric_limits<std::int32_t>::max(), 3}) {
        Room501 bad = running;
        bad.ballCountOverride = count;
        cases.push_back({"ball count " + std::to_string(count), Received(bad.Build())});
        Room501 badPlayers = running;
        badPlayers.playerCountOverride = count == 3 ? 2 : count;  // 2: one past the last player
        cases.push_back({"player count " + std::to_string(badPlayers.playerCountOverride), Received(badPlayers.Build())});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // These presets differ from what the message carries, so a partial store would show.
        gm->ballArr = {9};
        gm->userListArr = {{{"rankNum", "4"}}};
        gm->gameStatu = 0;
        gm->readyCounyDownNum = 11;
        // The user id is the first field and the cache port the last. A reader that stored values
        // as it went would already have replaced this 5 with 70001 before finding the fault
        // further on.
        Player::game_user_id = 5;
        Player::game_cache_port = 1;
        heard.clear();
        // Created anew for each case, so the count of one error belongs to this message alone.
        testsupport::LogCapture log(true);
        ready->Command_RoomReq(c.pack);
        Drain();
        EXPECT_EQ(gm->ballArr, std::vector<int>{9});
        EXPECT_EQ(gm->userListArr.size(), 1u);
        EXPECT_EQ(gm->gameStatu, 0);
        EXPECT_EQ(gm->readyCounyDownNum, 11);
        EXPECT_EQ(Player::game_user_id, 5);
        EXPECT_EQ(Player::game_cache_port, 1);
        EXPECT_TRUE(heard.empty());
        EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
    }
}

TEST_F(RoomReadersTest, ReconnectReplySetsThePhase) {
    // A negative count means the real number of balls, so -1 cannot be requested directly. Callers
    // pass 0xFFFF, which the cast to 16 bits turns into -1.
    auto reply = [](std::int16_t statu, std::int32_t ms, std::vector<std::int16_t> balls, int count = -1) {
        Package p(bingo::PackCommand::GC_ReconnectToGetInfo_Ret);
        p.Write(std::int16_t{0});
        p.Write(statu);
        p.Write(ms);
        p.Write(static_cast<std::int16_t>(count >= 0 ? count : static_cast<int>(balls.size())));
        for (auto b : balls) p.Write(b);
        return Received(p);
    };
    gm->readyCounyDownNum = 17;
    // 50500 ms is 50 whole seconds; less the 45 s countdown, the game has been running for 5. The
    // countdown value 17 is left alone because the game has started.
    ready->ReconnectToGetInfoRet(reply(1, 50500, {3, 70}));
    EXPECT_EQ(gm->gameStatu, 1);
    EXPECT_EQ(gm->gameHasStartTime, 5);
    EXPECT_EQ(gm->readyCounyDownNum, 17);
    EXPECT_EQ(gm->ballArr, (std::vector<int>{3, 70}));

    // A preset that the waiting reply below must not touch.
    gm->gameHasStartTime = 8;
    // 12999 ms counts as 12 whole seconds, not 13, which leaves 45 - 12 = 33 on the countdown.
    ready->ReconnectToGetInfoRet(reply(0, 12999, {}));
    EXPECT_EQ(gm->gameStatu, 0);
    EXPECT_EQ(gm->readyCounyDownNum, 33);
    EXPECT_EQ(gm->gameHasStartTime, 8);
    EXPECT_EQ(ready->totalTimeToBegain, 33);

    // Ball counts the message cannot hold: refused, nothing changed.
    for (int count : {-1, 3, 32767}) {
        SCOPED_TRACE(count);
        testsupport::LogCapture log(true);
        // Status 2 and 90000 ms differ from the stored state, so any value kept from a refused
        // reply would be noticed.
        ready->ReconnectToGetInfoRet(reply(2, 90000, {1, 2}, count == -1 ? 0xFFFF : count));
        EXPECT_EQ(gm->gameStatu, 0);
        EXPECT_TRUE(gm->ballArr.empty());
        EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
    }
}

TEST_F(RoomReadersTest, PlayInformationStoresPicturesOrRefuses) {
    // The count is passed apart from the ids so that it can disagree with them.
    auto info = [](std::int32_t theme, std::vector<std::int16_t> ids, int count) {
        Package p(bingo::PackCommand::SC_GetPlayInfomation_Ret);
        p.Write(theme);
        p.Write(static_cast<std::int16_t>(count));
        for (auto id : ids) p.Write(id);
        return Received(p);
    };
    bingo::NetEventHandler::DispatchEvent(info(4, {11, 12, 13}, 3));
    ASSERT_EQ(Player::pictureDic.count(4), 1u);
    EXPECT_EQ(Player::pictureDic[4], (std::vector<std::int32_t>{11, 12, 13}));
    // Starts after the valid message, so both expected errors come from the two refused ones.
    testsupport::LogCapture log(true);
    bingo::NetEventHandler::DispatchEvent(info(5, {1, 2}, 4));
    bingo::NetEventHandler::DispatchEvent(info(5, {1, 2}, -1));
    // Checked with count, since indexing the map would itself create the entry for theme 5.
    EXPECT_EQ(Player::pictureDic.count(5), 0u);
    EXPECT_EQ(log.Count(engine::LogType::Error), 2u);
}

TEST_F(RoomReadersTest, NewRoundAndSmallComputations) {
    gm->gameStatu = 2;
    gm->userListArr = {{{"rankNum", "1"}}};
    // Passes no message, so the handler has to work without reading one.
    ready->StartNewRoundOfGames(nullptr);
    EXPECT_EQ(gm->gameStatu, 0);
    EXPECT_TRUE(gm->userListArr.empty());
    EXPECT_TRUE(Player::canJoinGame);
    EXPECT_EQ(gm->readyCounyDownNum, 45);
    EXPECT_EQ(ready->totalTimeToBegain, 45);

    gm->gameHasStartTime = 14;
    EXPECT_EQ(ready->getCurrentBallNum(), 2);
    const engine::DateTime t0{engine::DateTime::UnixEpochTicks};
    // A tick is 100 ns, so 5,000,000 ticks add half a second and the gap is 90.5 s. The fraction
    // is dropped toward zero in both directions: 90 forward and -90 backward, not -91.
    const engine::DateTime t90{t0.Ticks + 90 * engine::DateTime::TicksPerSecond + 5'000'000};
    EXPECT_EQ(bingo::CountDownToBegain::GetSecondsFromCompareTime(t0, t90), 90);
    EXPECT_EQ(bingo::CountDownToBegain::GetSecondsFromCompareTime(t90, t0), -90);
    EXPECT_EQ(bingo::CountDownToBegain::GetSecondsFromCompareTime(t0, t0), 0);
}

}  // namespace
