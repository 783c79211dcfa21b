// A round on the development server with the client's own scenes and the sample content's scripts: from
// the guest sign-in to the hall's level node, "Ready" and the 2-card button, the game scene from its
// bundle with two bingos, the reward chest back to "Ready", and the close button back to the hall.
#include "DevServerFixture.h"

#include "base/AppState.h"
#include "base/Player.h"
#include "engine/input/ScheduledTaps.h"
#include "room/UpdateRoomInformation.h"
#include "startup/GameManager.h"

#include <algorithm>
#include <utility>

using namespace devtest;

namespace {

constexpr const char* kGuest = "LoadCanvas/LoginUI/TouristBtn";
constexpr const char* kNode = "DevHallCanvas/Node100";
constexpr const char* kTwoCards = "Ready/ChooseCardMian/Left/Btn2";
constexpr const char* kClose = "Ready/ChooseCardMian/CloseBtn";

class RoomRoundTest : public DevServerFixture {
protected:
    static void Tap(std::initializer_list<const char*> paths) {
        std::vector<engine::TapSpec> taps;
        for (const char* p : paths) taps.push_back({p, 0});
        engine::ScheduledTaps::Install(std::move(taps));
    }
    static std::string Scene() { return engine::SceneManager::GetActiveScene().name; }

    // The game server's messages in order, as "recv 500" / "send 501", without heartbeats and without the
    // room refresh after its first exchange.
    std::vector<std::string> GameLog() const {
        std::vector<std::string> out;
        bool refreshed = false;
        for (const auto& line : server_->log().Lines()) {
            if (line.value("server", "") != "game" || !line.contains("id")) continue;
            const int id = line.value("id", 0);
            if (id == static_cast<int>(bingo::PackCommand::SC_Heart)) continue;
            if (id == 502 || id == 503) {
                if (refreshed && id == 502) continue;
                if (id == 503) {
                    if (refreshed) continue;
                    refreshed = true;
                }
            }
            out.push_back(line.value("dir", "") + " " + std::to_string(id));
        }
        return out;
    }
    nlohmann::ordered_json Fields(const std::string& dir, int id) const {
        for (const auto& line : server_->log().Lines())
            if (line.value("server", "") == "game" && line.value("dir", "") == dir && line.value("id", 0) == id)
                return line["fields"];
        return nullptr;
    }
};

TEST_F(RoomRoundTest, AGuestPlaysARoundFromTheHallNodeBackToTheHall) {
    StartClient();
    Tap({kGuest, kNode, kTwoCards});
    ASSERT_TRUE(RunUntil([] { return Scene() == "Game100"; })) << Status() << " in " << Scene();
    EXPECT_EQ(bingo::Player::gameId, 100);
    EXPECT_EQ(Fields("recv", 508)["cardNum"], 2) << "508 carries the pressed 2-card choice";
    EXPECT_TRUE(bingo::Player::hasSelectCard);
    EXPECT_NE(engine::GameObject::Find("GameCanvas/CenterObj/Card1"), nullptr);

    // The round: twelve balls, the player's bingo and a robot's, then 504 and the game over.
    ASSERT_TRUE(RunUntil([] {
        return bingo::Room::bingoNum == 2 && engine::GameObject::Find("GameCanvas/Box/BlackBg") != nullptr;
    })) << Scene();
    EXPECT_EQ(bingo::Player::bingoRankDict, (std::map<std::int32_t, std::int32_t>{{1, 1}}));
    EXPECT_EQ(bingo::Player::lastBingoRank, 2);
    auto* gm = bingo::GameManager::Instance.get();
    ASSERT_NE(gm, nullptr);
    ASSERT_EQ(gm->userListArr.size(), 5u) << "three room players and the two winners";
    EXPECT_EQ(gm->userListArr[3].at("nickName"), "Dev Guest");
    EXPECT_EQ(gm->userListArr[4].at("nickName"), "Robot Ada");
    EXPECT_EQ(engine::GameObject::Find("GameCanvas/BallText")->GetComponent<engine::Text>()->text(), "BALL 12: " +
              std::to_string(1 + (11 * 37) % 75));

    // The chest takes the player back to "Ready" by itself, which joins the room again; then the close
    // button leads to the hall, where the level node is back.
    ASSERT_TRUE(RunUntil([&] {
        const auto log = GameLog();
        return Scene() == "Ready" && std::count(log.begin(), log.end(), "send 501") == 2;
    })) << Scene();
    EXPECT_FALSE(bingo::Player::hasSelectCard) << "the next round's cards are free again";
    Tap({kClose});
    ASSERT_TRUE(RunUntil([] { return Scene() == "1Main" && engine::GameObject::Find(kNode) != nullptr; })) << Scene();

    std::vector<std::string> want{"recv 500", "send 501", "recv 508", "send 509", "recv 502", "send 503"};
    for (int ball = 1; ball <= 12; ++ball) {
        want.push_back("send 505");
        if (ball == 5 || ball == 8) want.push_back("send 507");
    }
    for (const char* m : {"send 504", "recv 500", "send 501"}) want.push_back(m);
    EXPECT_EQ(GameLog(), want);
    const auto room = Fields("send", 501);
    EXPECT_EQ(room["gameStatu"], 0);
    EXPECT_EQ(room["players"].size(), 3u);
    EXPECT_EQ(Fields("send", 507)["nickName"], "Dev Guest");
}

TEST_F(RoomRoundTest, TheGameConnectionDroppedMidRoundReconnectsAndTheRoundGoesOn) {
    // A slower pace: the balls after the drop leave the client seconds to reconnect.
    round_.ballSeconds = 0.3;
    MakeServer("2.0.0");
    StartClient();
    Tap({kGuest, kNode, kTwoCards});
    ASSERT_TRUE(RunUntil([&] { return server_->game().BallsCalled() >= 3; })) << Scene();
    ASSERT_TRUE(server_->game().DropPlayer(10001));

    // The game scene's script opens the connection again; the reopen sends 510, and the rest of the round
    // comes on the new connection.
    ASSERT_TRUE(RunUntil([&] { return Fields("send", 511).is_object(); })) << Scene();
    const auto back = Fields("send", 511);
    EXPECT_EQ(back["statu"], 1);
    const auto recv510 = Fields("recv", 510);
    EXPECT_EQ(recv510["pid"], 10001);
    EXPECT_EQ(recv510["roomid"], 100);
    ASSERT_TRUE(RunUntil([&] { return Fields("send", 504).is_object(); })) << Scene();
    ASSERT_TRUE(RunUntil([] { return engine::GameObject::Find("GameCanvas/Box/BlackBg") != nullptr; })) << Scene();
    EXPECT_EQ(engine::GameObject::Find("GameCanvas/BallText")->GetComponent<engine::Text>()->text(),
              "BALL 12: " + std::to_string(1 + (11 * 37) % 75));
    ASSERT_TRUE(RunUntil([] { return Scene() == "Ready"; }));
    const auto log = GameLog();
    const auto at510 = std::find(log.begin(), log.end(), "recv 510");
    ASSERT_NE(at510, log.end());
    EXPECT_EQ(*(at510 + 1), "send 511");
}

}  // namespace
