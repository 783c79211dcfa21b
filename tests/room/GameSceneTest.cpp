// The game scene's compiled pieces: the bingo announcements 1019 through the hall queue, the game-over
// reset 1039 of the cards, and the reward chest's chain on the stepped clock, built from the chest of the
// sample content's level 100 scene.
#include "base/Player.h"
#include "engine/assets/Resources.h"
#include "engine/assets/ViewTemplate.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Text.h"
#include "room/BoxAniControl.h"
#include "room/UpdateRoomInformation.h"
#include "support/room/RoomFixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using bingo::PackCommand;
using bingo::Player;
using engine::GameObject;

// A view built from a template document under the scene root.
GameObject* Build(const nlohmann::json& doc) {
    engine::ViewTemplate view(doc, [](const std::string& name, const std::string& type) {
        return engine::Resources::Load(name, type);
    });
    // A null parent puts the view at the scene root. The name is then set from the document,
    // because the tests look the built objects up by name.
    GameObject* root = view.Instantiate(nullptr);
    if (root) root->SetName(doc.value("name", std::string()));
    return root;
}

// One announcement, its fields in the order Announce writes them. The value dup is the one
// compared with the own ranks already recorded.
struct Bingo {
    std::int32_t pid, dup, rank;
    std::string name, icon;
    std::int32_t iconId, bingoNum;
};

class GameSceneTest : public roomtest::RoomFixture {
protected:
    // The package has no field names, so the order of the writes is the format: swapping two of
    // them would shift what the receiver reads. PushPackage only queues, and Drain delivers, so
    // the effects can be checked as soon as this returns.
    void Announce(const Bingo& b) {
        auto pack = std::make_shared<bingo::Package>(PackCommand::CC_LocalBingoRet);
        pack->Write(b.pid);
        pack->Write(b.dup);
        pack->Write(b.rank);
        pack->Write(b.name);
        pack->Write(b.icon);
        pack->Write(b.iconId);
        pack->Write(b.bingoNum);
        hall->PushPackage(pack);
        Drain();
    }
};

TEST_F(GameSceneTest, BingoAnnouncementsRecordOwnRanksWinnersAndSounds) {
    ShipSounds({"Audio/Game/Bingo1_effect", "Audio/Game/Bingo10_effect"});
    GameObject::Create("GameCanvas")->AddComponent<bingo::UpdateRoomInformation>();
    Step(1);
    // An announcement with this pid counts as the player's own: it adds to the rank table, and its
    // record takes iconFBId in place of the icon that was sent.
    Player::pid = 10001;
    Player::iconFBId = "fb-own";
    gm->userListArr.clear();

    struct Case {
        Bingo bingo;
        std::map<std::int32_t, std::int32_t> ranks;
        const char* sound;  // null: none
        const char* icon;   // of the appended record
    };
    // The cases run on shared state, so their order matters. The own rank 1 gets key 1, the
    // robot's rank 2 adds nothing, and the own rank 3 then gets key 2, giving {1: 1, 2: 3}.
    // Reordering the rows would change the expected tables.
    const std::vector<Case> cases = {
        {{10001, 1, 1, "Dev Guest", "sent-icon", 2, 1}, {{1, 1}}, "Bingo1_effect", "fb-own"},
        {{90001, 2, 2, "Robot Ada", "robot_ada", 11, 0}, {{1, 1}}, nullptr, "robot_ada"},
        {{10001, 3, 3, "Dev Guest", "sent-icon", 2, 10}, {{1, 1}, {2, 3}}, "Bingo10_effect", "fb-own"},
        // The duplicate-test value is already among the own ranks: no new rank.
        {{10001, 3, 4, "Dev Guest", "sent-icon", 2, 11}, {{1, 1}, {2, 3}}, nullptr, "fb-own"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        // Clears the clips of the previous case. Otherwise an old sound would satisfy the check
        // for a new one, or break the check for silence.
        for (auto* src : gm->gameObject()->GetComponents<engine::AudioSource>()) src->clip = nullptr;
        Announce(c.bingo);
        EXPECT_EQ(Player::bingoRankDict, c.ranks);
        EXPECT_EQ(Player::lastBingoRank, c.bingo.rank);
        EXPECT_EQ(bingo::Room::bingoNum, c.bingo.bingoNum);
        if (c.sound) EXPECT_TRUE(PlayedSound(c.sound)) << c.sound;
        else EXPECT_TRUE(Played().empty());
        // A record is appended for each announcement, also for another player's and for one whose
        // rank is a duplicate, so the count follows the case index.
        ASSERT_EQ(gm->userListArr.size(), i + 1);
        const auto& record = gm->userListArr.back();
        EXPECT_EQ(record.at("rankNum"), std::to_string(c.bingo.rank));
        EXPECT_EQ(record.at("nickName"), c.bingo.name);
        EXPECT_EQ(record.at("icon"), c.icon);
        EXPECT_EQ(record.at("iconId"), std::to_string(c.bingo.iconId));
    }

    // A short announcement is refused whole.
    testsupport::LogCapture log(true);
    // Holds only two of the seven fields, so reading runs out at the rank. The list must stay at
    // four records and the last rank at 4, which shows that nothing is stored before the whole
    // package has been read.
    auto cut = std::make_shared<bingo::Package>(PackCommand::CC_LocalBingoRet);
    cut->Write(std::int32_t{10001});
    cut->Write(std::int32_t{9});
    hall->PushPackage(cut);
    Drain();
    EXPECT_EQ(gm->userListArr.size(), cases.size());
    EXPECT_EQ(Player::lastBingoRank, 4);
    EXPECT_TRUE(log.Contains("1019", engine::LogType::Error)) << log.All();
}

// Builds a card as bg/Bingo/Marker. The marker starts inactive and without raycasts, so the test
// can see both being switched on. With marker false the Bingo node has no children, and the card
// cannot be reset.
nlohmann::json Card(const std::string& name, bool marker = true) {
    nlohmann::json bingoNode = {{"name", "Bingo"}, {"transform", {{"type", "RectTransform"}}}};
    if (marker)
        bingoNode["children"] = {{{"name", "Marker"}, {"active", false}, {"transform", {{"type", "RectTransform"}}},
                                  {"components", {{{"type", "Image"}, {"raycastTarget", false}}}}}};
    return {{"name", name},
            {"transform", {{"type", "RectTransform"}}},
            {"children", {{{"name", "bg"}, {"transform", {{"type", "RectTransform"}}}, {"children", {bingoNode}}}}}};
}

TEST_F(GameSceneTest, GameOverGathersEveryCardInTheCentreAndResetsItsMarker) {
    nlohmann::json doc = nlohmann::json::parse(R"({
      "name": "GameCanvas", "transform": {"type": "RectTransform"},
      "components": [{"type": "GameOverControl", "CenterObj": "CenterObj", "LeftObj": "LeftObj"}],
      "children": [
        {"name": "CenterObj", "transform": {"type": "RectTransform"}, "children": []},
        {"name": "LeftObj", "transform": {"type": "RectTransform"},
         "children": [{"name": "CardContent", "transform": {"type": "RectTransform", "anchoredPosition": [-700, 0]},
                       "children": []}]}
      ]})");
    // The cards are put in after parsing, to keep the document short. Only c2 has no marker.
    doc["children"][0]["children"] = {Card("c0"), Card("c1"), Card("c2", false)};
    doc["children"][1]["children"][0]["children"] = {Card("s0"), Card("s1")};
    GameObject* root = Build(doc);
    ASSERT_NE(root, nullptr);
    Step(1);
    GameObject* centre = root->FindChild("CenterObj");
    GameObject* side = root->FindChild("LeftObj/CardContent");
    // Taken before the move. CardContent sits 700 to the left, so a card that kept its local
    // position instead of its world position would jump by that much.
    const engine::Vector3 s1Before = side->GetChild(1)->transform()->position();

    testsupport::LogCapture log(true);
    hall->PushPackage(std::make_shared<bingo::Package>(PackCommand::CC_GameOver));
    Drain();

    std::vector<std::string> under;
    for (int i = 0; i < centre->childCount(); ++i) under.push_back(centre->GetChild(i)->name());
    // The side cards are taken from the last to the first and appended behind the centre's own,
    // hence s1 before s0.
    EXPECT_EQ(under, (std::vector<std::string>{"c0", "c1", "c2", "s1", "s0"}));
    EXPECT_EQ(side->childCount(), 0);
    std::vector<std::string> reset;
    for (const auto& card : root->GetComponent<bingo::GameOverControl>()->CardArr) reset.push_back(card->name());
    // The list runs backwards through the centre first, c2 to c0, and then through the side, s1 to
    // s0. The card that cannot be reset keeps its place in it.
    EXPECT_EQ(reset, (std::vector<std::string>{"c2", "c1", "c0", "s1", "s0"})) << "a card without bg/Bingo is still gathered";
    EXPECT_TRUE(log.Contains("c2", engine::LogType::Error)) << log.All();
    // c2 is left out here because it has no marker to look at.
    for (const char* name : {"c0", "c1", "s0", "s1"}) {
        SCOPED_TRACE(name);
        GameObject* marker = centre->FindChild(std::string(name) + "/bg/Bingo/Marker");
        ASSERT_NE(marker, nullptr);
        EXPECT_TRUE(marker->activeSelf());
        auto* image = marker->GetComponent<engine::Image>();
        EXPECT_TRUE(image->raycastTarget);
        EXPECT_FLOAT_EQ(image->color().a, 0.01f);
        EXPECT_FLOAT_EQ(image->color().r, 0.0f);
    }
    const engine::Vector3 s1After = centre->FindChild("s1")->transform()->position();
    EXPECT_NEAR(s1After.x, s1Before.x, 1e-3) << "a side card keeps its world position";
}

// The chest of the sample content's level 100 scene.
class ChestTest : public GameSceneTest {
protected:
    void SetUp() override {
        std::ifstream in(std::string(BINGO_SOURCE_DIR) + "/tools/devserver/content/v1/bundles/game100/Game100.scene.json");
        // The last argument turns parse exceptions off, so a missing or broken scene file gives a
        // discarded value and fails the assert below instead of throwing.
        const auto scene = nlohmann::json::parse(in, nullptr, false);
        ASSERT_FALSE(scene.is_discarded());
        // Copies only the Box child of GameCanvas. If either name is not found, box stays null and
        // the is_object check stops the set-up.
        for (const auto& root : scene["roots"])
            if (root["name"] == "GameCanvas")
                for (const auto& child : root["children"])
                    if (child["name"] == "Box") box = child;
        ASSERT_TRUE(box.is_object());
        bingo::RoomViewTypes::RegisterReadyScene();
        // The builder runs when the scene is loaded and reads box through this, so box must be
        // filled and the view types registered before LoadScene.
        engine::SceneManager::RegisterScene("Game100", [this] { Build(box); });
        engine::SceneManager::RegisterScene("1Main", [] { GameObject::Create("1Main"); });
        engine::SceneManager::LoadScene("Game100");
        Step(2);
        GameObject* root = GameObject::Find("Box");
        ASSERT_NE(root, nullptr);
        chest = root->GetComponent<bingo::BoxAniControl>();
        ASSERT_NE(chest, nullptr);
    }
    // Returns null for a missing path, but the chest itself must exist, since Find is used
    // unchecked. Callers that step past the end of the scene test for Box first.
    engine::Text* TextAt(const char* path) {
        GameObject* go = GameObject::Find("Box")->FindChild(path);
        return go ? go->GetComponent<engine::Text>() : nullptr;
    }
    static std::string Scene() { return engine::SceneManager::GetActiveScene().name; }

    nlohmann::json box;
    bingo::BoxAniControl* chest = nullptr;
};

TEST_F(ChestTest, TheChainCountsTheItemsAndTicketsDownAndEndsInReadyOnce) {
    EXPECT_EQ(TextAt("ItemTarget/Count")->text(), "1235");
    const double started = engine::Time::time();
    chest->StartAni();
    std::vector<std::string> chestCounts, ticketCounts;
    // Keeps a text only when it differs from the last one kept, so a count shown for many frames
    // appears once and the list reads as the countdown itself.
    auto note = [](std::vector<std::string>& seen, engine::Text* t) {
        if (t && !t->text().empty() && (seen.empty() || seen.back() != t->text())) seen.push_back(t->text());
    };
    double readyAt = -1;
    std::string counterBeforeReady;
    // The cap of 750 frames lets a chain that never reaches Ready fail at the checks below instead
    // of running for ever.
    for (int frame = 0; frame < 30 * 25 && readyAt < 0; ++frame) {
        // The texts go away with the scene, so they are read before each step and only while the
        // chest exists. The counter therefore ends with the last value shown before Ready.
        if (GameObject::Find("Box")) {
            note(chestCounts, TextAt("BoxModel/OpenBoxModel/YuanImage/NumText"));
            note(ticketCounts, TextAt("TicketModel/YuanImage/NumText"));
            counterBeforeReady = TextAt("ItemTarget/Count")->text();
        }
        Step(1);
        if (Scene() == "Ready") readyAt = engine::Time::time() - started;
    }
    EXPECT_EQ(chestCounts, (std::vector<std::string>{"x3", "x2", "x1", "x0"}));
    EXPECT_EQ(ticketCounts, (std::vector<std::string>{"x3", "x2", "x1", "x0"}));
    // Three items fly in, each adding one: 1235 + 3 = 1238.
    EXPECT_EQ(counterBeforeReady, "1238");
    EXPECT_NEAR(readyAt, 19.0, 1.0);
    auto* ready = GameObject::Find("Ready");
    ASSERT_NE(ready, nullptr);
    // The reference turns empty when its object is destroyed. A second load of Ready would replace
    // this object, even though the scene name would look the same.
    engine::Ref<GameObject> first(ready);
    StepSeconds(20);
    EXPECT_TRUE(first) << "no second change to Ready";
}

TEST_F(ChestTest, LeavingTheSceneMidChainChangesNoSceneLater) {
    chest->StartAni();
    // Ten seconds lie well inside the chain, which takes about 19. The 20 seconds after the scene
    // change cover the rest, so a step that outlived its scene would show up as a change to Ready.
    StepSeconds(10);
    engine::SceneManager::LoadScene("1Main");
    Step(1);
    StepSeconds(20);
    EXPECT_EQ(Scene(), "1Main");
}

TEST_F(ChestTest, ACounterTextThatIsNotANumberCountsAsZero) {
    TextAt("ItemTarget/Count")->SetText("abc");
    testsupport::LogCapture log(true);
    // Starts at the flight of the items and skips the opening of the chest. The unreadable text
    // counts as 0, and the three items bring it to 3.
    chest->ItemFly();
    std::string last;
    for (int frame = 0; frame < 30 * 8; ++frame) {
        Step(1);
        // Keeps the last text seen, as the chest may be gone before the frames run out.
        if (GameObject::Find("Box")) last = TextAt("ItemTarget/Count")->text();
    }
    EXPECT_EQ(last, "3");
    EXPECT_TRUE(log.Contains("abc", engine::LogType::Error)) << log.All();
}

}  // namespace
