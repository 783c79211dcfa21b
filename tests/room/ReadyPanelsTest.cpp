// The Ready scene's panels and the mini-game pieces: the pets popup's pages on the stepped clock, the
// picture progress, the close buttons' timings, the robot icon address, and the grid path finder.
#include "base/Player.h"
#include "config/csvBigMapModel.h"
#include "config/csvIpModel.h"
#include "engine/assets/Resources.h"
#include "engine/assets/ViewTemplate.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/input/ScheduledTaps.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ParticleSystem.h"
#include "room/GridControl.h"
#include "room/ReadyPanels.h"
#include "room/UpdateRoomInformation.h"
#include "room/UserFingerControl.h"
#include "support/room/RoomFixture.h"

#include <gtest/gtest.h>

namespace {

using bingo::PackCommand;
using bingo::Player;
using engine::GameObject;

class ReadyPanelsTest : public roomtest::RoomFixture {
protected:
    void SetUp() override {
        bingo::RoomViewTypes::RegisterReadyScene();
        engine::SceneManager::RegisterScene("1Main", [] { GameObject::Create("1Main"); });
        // The popup builds its cards from this bundle, so it has to be packed before Ready is
        // opened. The card here is cut down to a single name text.
        PackBundle("UI/UIPet/uipet.abpack",
                   {{"PetCard_OBJ.view.json", R"({"name": "PetCard_OBJ", "transform": {"type": "RectTransform"},
                      "children": [{"name": "NameText", "transform": {"type": "RectTransform"}, "components": [{"type": "Text"}]}]})"}});
    }
    GameObject* OpenReady() {
        engine::SceneManager::LoadScene("Ready");
        Step(1);
        return GameObject::Find("Ready");
    }
    bingo::ReadyShowPetsForTwoChooseOne* Pets() {
        return GameObject::Find("Ready/PetShow")->GetComponent<bingo::ReadyShowPetsForTwoChooseOne>();
    }
    // Cards on the pages not yet destroyed, page by page.
    std::vector<int> Pages() {
        std::vector<int> out;
        // An entry can outlive its page, so empty references are skipped and only the pages still
        // standing are counted.
        for (const auto& page : Pets()->showModelArr)
            if (page) out.push_back(page->childCount());
        return out;
    }
    static std::string Scene() { return engine::SceneManager::GetActiveScene().name; }
    // The layout is brought up to date first, because the screen point is computed from it. Press
    // and release are both queued before a frame runs, and the two steps then let the click be
    // handled.
    void Press(GameObject* go) {
        engine::Canvas::ForceUpdateCanvases();
        engine::Input::SetMousePosition(engine::ScheduledTaps::ScreenPointOf(go));
        engine::Input::MouseDown();
        engine::Input::MouseUp();
        Step(2);
    }
};

TEST_F(ReadyPanelsTest, PetsComeInPagesOfSixAndFullPagesPlayOneAfterAnother) {
    struct Case {
        int pets;
        std::vector<int> atOpen;   // cards a page, right after the popup opens
        std::vector<int> at1_8s;   // after the first full page's 1.7 s
        std::vector<int> at3_5s;   // after two full pages
    };
    // Full pages play and are destroyed in turn, while the last page stays even when it is full.
    // With 13 pets the pages are 6, 6 and 1: after one turn 6 and 1 are left, after two only the
    // 1. With 6 pets the single page is also the last, so it never goes.
    const std::vector<Case> cases = {
        {0, {}, {}, {}},
        {6, {6}, {6}, {6}},
        {7, {6, 1}, {1}, {1}},
        {13, {6, 6, 1}, {6, 1}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pets);
        Player::GetPetArrInJieSuan.clear();
        // The ids count up from 1000, and a card is named after its id, which lets the check below
        // tell which pets a page holds.
        for (int i = 0; i < c.pets; ++i) Player::GetPetArrInJieSuan.push_back(1000 + i);
        OpenReady();
        Step(1);
        EXPECT_EQ(Pages(), c.atOpen);
        // Opening the popup uses the list up, so the same pets are not shown again on the next
        // visit.
        EXPECT_TRUE(Player::GetPetArrInJieSuan.empty());
        EXPECT_EQ(mid->blackBg->activeSelf(), c.pets > 0) << "no popup without pets";
        if (!c.atOpen.empty()) {
            // The last page is shown at once and kept.
            EXPECT_TRUE(Pets()->showModelArr.back()->activeSelf());
            // The last page begins with the first pet the earlier pages did not take: for 13 pets
            // 1000 + 13 - 1 = 1012, for 7 it is 1006.
            EXPECT_EQ(Pets()->showModelArr.back()->GetChild(0)->name(), std::to_string(1000 + c.pets - c.atOpen.back()));
        }
        // 1.8 s is just past the first turn of 1.7 s. The next 1.7 s bring the total to 3.5 s,
        // just past the end of the second turn at 3.4 s.
        StepSeconds(1.8f);
        EXPECT_EQ(Pages(), c.at1_8s);
        StepSeconds(1.7f);
        EXPECT_EQ(Pages(), c.at3_5s);
        if (c.pets > 0) Pets()->CloseClick();
        // Leaving Ready makes the next case build the popup anew, since it reads the pet list when
        // the scene opens.
        engine::SceneManager::LoadScene("1Main");
        Step(1);
    }
}

TEST_F(ReadyPanelsTest, ClosingThePetsPopupMidAnimationDestroysEveryPage) {
    for (int i = 0; i < 13; ++i) Player::GetPetArrInJieSuan.push_back(2000 + i);
    OpenReady();
    Step(1);
    ASSERT_EQ(Pages(), (std::vector<int>{6, 6, 1}));
    StepSeconds(0.5f);
    // Copies the references before closing, so the destruction of the pages can be checked
    // whatever the close does to the list.
    std::vector<engine::Ref<GameObject>> pages(Pets()->showModelArr.begin(), Pets()->showModelArr.end());
    Pets()->CloseClick();
    Step(1);
    EXPECT_TRUE(Pages().empty());
    for (const auto& p : pages) EXPECT_FALSE(p) << "destroyed";
    GameObject* frame = GameObject::Find("Ready/PetShow")->FindChild("PetModel");
    ASSERT_NE(frame, nullptr) << "the frame is back under the component";
    EXPECT_FALSE(frame->activeSelf());
    // Of the 3.4 s that two full pages take, 2.9 s are still to come at the close. Four seconds
    // outlast them, so a sequence that was not stopped would have had time to act.
    StepSeconds(4);
    EXPECT_TRUE(Pages().empty());
}

TEST_F(ReadyPanelsTest, PictureProgressShowsCollectedOfTotal) {
    Player::gameId = 100;
    bingo::csvBigMapModel::scaleID.InsertOrAssign(100, 9);
    // A count of -1 stands for a game without an entry in the dictionary, which must show as 0/9
    // and not as an empty text.
    for (const auto& [collected, shown] : {std::pair{3, "3/9"}, std::pair{-1, "0/9"}}) {
        SCOPED_TRACE(shown);
        Player::pictureCountDict.clear();
        if (collected >= 0) Player::pictureCountDict[100] = collected;
        OpenReady();
        auto text = [](const char* path) {
            return GameObject::Find("Ready/ChooseCardMian")->FindChild(path)->GetComponent<engine::Text>()->text();
        };
        // The same progress is shown in two places, and both have to agree.
        EXPECT_EQ(text("PicBtn/NumberText"), shown);
        EXPECT_EQ(text("PayOut/PicText"), shown);
        engine::SceneManager::LoadScene("1Main");
        Step(1);
    }
}

TEST_F(ReadyPanelsTest, TheReadyCloseButtonSlidesOutAtOnceAndReturnsToTheHallHalfASecondLater) {
    OpenReady();
    // Delivers what opening the scene has queued before listening starts, so only the messages of
    // the button are heard.
    Drain();
    Listen({PackCommand::CC_UIOut, PackCommand::CC_SomeViewPushOutToShow});
    Press(GameObject::Find("Ready/ChooseCardMian/CloseBtn"));
    Drain();
    EXPECT_EQ(HeardIds(), (std::vector<int>{5001, 5013}));
    // The two waits bracket the half second: still in Ready after 0.4 s, in the hall after 0.6 s.
    StepSeconds(0.4f);
    EXPECT_EQ(Scene(), "Ready");
    StepSeconds(0.2f);
    EXPECT_EQ(Scene(), "1Main");
}

TEST_F(ReadyPanelsTest, TheGardenCloseButtonCoversTheSceneThenLeavesAfterOnePointThreeSeconds) {
    Player::currentScene = bingo::PlayerCurrentScene::PlayerAtGardenScene;
    auto* root = GameObject::Create("GardenClose");
    auto* main = GameObject::Create("GardenMain", root->transform());
    auto* close = root->AddComponent<bingo::GardenSceneClose>();
    close->GardenMain = main;
    Step(1);
    Listen({PackCommand::CC_CoverSceneEffect_Appear, PackCommand::CC_UIOut, PackCommand::CC_SomeViewPushOutToShow});
    close->Click();
    Drain();
    ASSERT_EQ(HeardIds(), (std::vector<int>{5024}));
    heard[0].pack->ResetLocalMessage();
    EXPECT_EQ(heard[0].pack->ReadString(), "yun_zhuanchang");
    // The waits close in on two moments. Nothing new is heard at 0.7 s, and both slide-out
    // messages are there at 0.9 s. The scene has not changed at 1.2 s, and it has at 1.4 s.
    StepSeconds(0.7f);
    Drain();
    EXPECT_EQ(HeardIds(), (std::vector<int>{5024}));
    StepSeconds(0.2f);
    Drain();
    EXPECT_EQ(HeardIds(), (std::vector<int>{5024, 5001, 5013}));
    StepSeconds(0.3f);
    EXPECT_NE(Scene(), "1Main");
    StepSeconds(0.2f);
    EXPECT_EQ(Scene(), "1Main");
}

TEST_F(ReadyPanelsTest, IconNamesAndIdsGoIntoTheAddressAsOnePathSegment) {
    auto row = std::make_shared<bingo::IpModel>();
    row->Id = 1;
    row->iconUrl = "https://icons.example/robots/";
    bingo::csvIpModel::dict.InsertOrAssign(1, row);
    // A slash, question mark or equals sign in a name is escaped, so it can neither add a path
    // segment nor start a query. The dots may stay: with the slashes around them escaped, ".." is
    // no segment of its own.
    EXPECT_EQ(bingo::UpdateRoomInformation::RobotIconUrl("robot/../x?y=1"),
              "https://icons.example/robots/robot%2F..%2Fx%3Fy%3D1.jpg");
    EXPECT_EQ(bingo::UpdateRoomInformation::RobotIconUrl("robot_ada"), "https://icons.example/robots/robot_ada.jpg");
    EXPECT_EQ(bingo::UpdateRoomInformation::UserIconUrl("12/34?x"),
              "https://graph.facebook.com/12%2F34%3Fx/picture?type=large");
    // Without the row there is no base address, and the result must be empty, not a bare file
    // name.
    bingo::csvIpModel::ResetStatics();
    EXPECT_EQ(bingo::UpdateRoomInformation::RobotIconUrl("robot_ada"), "") << "no address table row 1";
}

TEST_F(ReadyPanelsTest, ScratchingEnoughOfACardTellsTheScriptsOnce) {
    const auto doc = nlohmann::json::parse(R"({
      "name": "Scratch", "transform": {"type": "RectTransform", "sizeDelta": [1920, 1080]},
      "components": [{"type": "Canvas"}, {"type": "GraphicRaycaster"}],
      "children": [
        {"name": "Card", "transform": {"type": "RectTransform", "sizeDelta": [400, 400]},
         "components": [{"type": "Image"},
                        {"type": "ScratchCard", "cells": 4, "completeFraction": 0.5,
                         "onComplete": [{"target": "/Relay", "type": "ScratchSendMsg", "operation": "ScratchComplete"}]}]},
        {"name": "Relay", "transform": {"type": "RectTransform"}, "components": [{"type": "ScratchSendMsg"}]}
      ]})");
    engine::ViewTemplate view(doc, [](const std::string& n, const std::string& t) { return engine::Resources::Load(n, t); });
    GameObject* root = view.Instantiate(nullptr);
    ASSERT_NE(root, nullptr);
    Step(1);
    Listen({PackCommand::CC_GGL_OVER});
    engine::Canvas::ForceUpdateCanvases();
    const engine::Vector2 centre = engine::ScheduledTaps::ScreenPointOf(root->FindChild("Card"));
    // Moves in steps of 40 with a frame for each, less than the 100 a column is wide, so no column
    // is jumped over. The wide drag visits -190, -150 and so on up to 170, which already lies in
    // the last column.
    auto drag = [&](float fromX, float toX) {
        engine::Input::SetMousePosition({centre.x + fromX, centre.y});
        engine::Input::MouseDown();
        Step(1);
        for (float x = fromX; x <= toX; x += 40) {
            engine::Input::SetMousePosition({centre.x + x, centre.y});
            Step(1);
        }
        engine::Input::MouseUp();
        Step(1);
        Drain();
    };
    drag(-190, -110);  // one column: not enough yet
    // The card reaches from -200 to 200, so a drag from -190 to -110 stays in the first of four
    // columns, below the half that completeFraction asks for.
    EXPECT_EQ(Count(PackCommand::CC_GGL_OVER), 0);
    drag(-190, 190);
    EXPECT_EQ(Count(PackCommand::CC_GGL_OVER), 1);
    // The same drag again finds the card already complete, and the count must stay at 1.
    drag(-190, 190);
    EXPECT_EQ(Count(PackCommand::CC_GGL_OVER), 1) << "the completion fires once";
}

TEST_F(ReadyPanelsTest, TheFingerBrushFollowsDragsAndStopsAfterARest) {
    auto* cam = GameObject::Create("Main Camera");
    // The tag is set before the view is built, so the scene already has a main camera when the
    // control starts.
    cam->SetTag("MainCamera");
    cam->AddComponent<engine::Camera>();
    const auto doc = nlohmann::json::parse(R"({
      "name": "Sand", "transform": {"type": "RectTransform", "sizeDelta": [1920, 1080]},
      "components": [{"type": "Canvas"}, {"type": "GraphicRaycaster"}],
      "children": [
        {"name": "Area", "transform": {"type": "RectTransform", "sizeDelta": [800, 800]},
         "components": [{"type": "Image"}, {"type": "UserFingerControl", "shaZi_EffectObj": "Brush",
                                            "shaZi_Effect_ParticleSystem": "Brush"}],
         "children": [{"name": "Brush", "transform": {"type": "Transform"}, "components": [{"type": "ParticleSystem"}]}]}
      ]})");
    engine::ViewTemplate view(doc, [](const std::string& n, const std::string& t) { return engine::Resources::Load(n, t); });
    GameObject* root = view.Instantiate(nullptr);
    ASSERT_NE(root, nullptr);
    Step(1);
    auto* particles = root->FindChild("Area/Brush")->GetComponent<engine::ParticleSystem>();
    engine::Canvas::ForceUpdateCanvases();
    const engine::Vector2 centre = engine::ScheduledTaps::ScreenPointOf(root->FindChild("Area"));
    engine::Input::SetMousePosition(centre);
    engine::Input::MouseDown();
    Step(1);
    // A straight drag: the brush moves every frame and keeps playing.
    for (int i = 1; i <= 20; ++i) {
        // Twenty moves of 10 end 200 from the centre, well inside the area's half width of 400, so
        // the drag never leaves the control.
        engine::Input::SetMousePosition({centre.x + 10.0f * i, centre.y});
        Step(1);
        EXPECT_TRUE(particles->isPlaying()) << i;
    }
    // Held still: stopped once the rest passes 0.3 s.
    StepSeconds(0.2f);
    // The two waits bracket the limit: 0.2 s of rest is allowed, 0.4 s is too long.
    EXPECT_TRUE(particles->isPlaying());
    StepSeconds(0.2f);
    EXPECT_FALSE(particles->isPlaying());
    // The next drag starts it again.
    engine::Input::SetMousePosition({centre.x - 50, centre.y});
    // The button has been down all along, so moving is enough to start the brush again and no new
    // press is needed.
    Step(1);
    engine::Input::SetMousePosition({centre.x - 100, centre.y});
    Step(1);
    EXPECT_TRUE(particles->isPlaying());
    engine::Input::MouseUp();
    Step(1);
    // The release stops the brush at the next frame, without waiting for the 0.3 s of rest.
    EXPECT_FALSE(particles->isPlaying());
}

// --- The grid path finder on 5 x 5 maps: '#' a wall, rows y = 0..4 from the top, columns x = 0..4.
class GridTest : public roomtest::RoomFixture {
protected:
    // Each cell's local position equals its indices, so the tests can pass positions such as {4,
    // 4, 0} and mean the cell at x = 4, y = 4. With skipCell the middle cell is never set, which
    // leaves a hole that the search has to cope with.
    bingo::GridControl* Grid(const std::vector<std::string>& rows, bool skipCell = false) {
        auto* go = GameObject::Create("Grid");
        auto* grid = go->AddComponent<bingo::GridControl>();
        // These sizes give a grid five cells wide, which the check of w below confirms. The loops
        // rely on it, as they set x and y from 0 to 4.
        grid->Init(9, 9);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 5; ++x) {
                if (skipCell && x == 2 && y == 2) continue;
                auto* cell = GameObject::Create("Cell", go->transform());
                cell->transform()->SetLocalPosition({static_cast<float>(x), static_cast<float>(y), 0});
                grid->SetIswall(rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#', x, y, cell);
            }
        }
        return grid;
    }
    // Turns a path into plain index pairs, so that the order of the cells is compared as well and
    // a failure prints readable numbers.
    static std::vector<std::pair<int, int>> Cells(const std::vector<bingo::NodeItemPtr>& path) {
        std::vector<std::pair<int, int>> out;
        for (const auto& n : path) out.emplace_back(n->x, n->y);
        return out;
    }
};

const std::vector<std::string> kOpen = {".....", ".....", ".....", ".....", "....."};

TEST_F(GridTest, NeighboursDistancesAndLookUps) {
    auto* grid = Grid(kOpen);
    // Neighbours come ordered by x and then by y, without diagonals. The corner has only two, as
    // cells outside the grid are left out.
    EXPECT_EQ(Cells(grid->getNeibourhood(grid->grid[0][0])), (std::vector<std::pair<int, int>>{{0, 1}, {1, 0}}));
    EXPECT_EQ(Cells(grid->getNeibourhood(grid->grid[2][2])),
              (std::vector<std::pair<int, int>>{{1, 2}, {2, 1}, {2, 3}, {3, 2}}));
    // The cells are 2 apart in x and 3 in y: two diagonal steps at 14 and one straight step at 10
    // make 38.
    EXPECT_EQ(bingo::GridControl::getDistanceNodes(*grid->grid[0][0], *grid->grid[2][3]), 38);
    EXPECT_EQ(grid->w, 5);
    // Halves go to the even integer: (2.5, 3.5) is the cell at (2, 4).
    auto cell = grid->getItem({2.5f, 3.5f, 0});
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(std::pair(cell->x, cell->y), std::pair(2, 4));
    // A position outside the grid gives null, not the cell nearest to it.
    EXPECT_EQ(grid->getItem({7, 7, 0}), nullptr);

    // The first cell is the first candidate even as a wall; only strictly nearer open cells replace it.
    auto* walled = Grid({"#....", ".....", ".....", ".....", "....."});
    // From (-3, -3) no open cell is nearer than the corner, so the wall there is returned. Callers
    // cannot take the answer for an open cell.
    auto nearest = walled->getMostNearestItem({-3, -3, 0});
    EXPECT_EQ(nearest, walled->grid[0][0]);
    // Here (1, 0) is about 0.22 away and the corner about 0.92, so the open cell replaces the
    // wall.
    EXPECT_EQ(walled->getMostNearestItem({0.9f, 0.2f, 0}), walled->grid[1][0]);
}

TEST_F(GridTest, SearchesFindPathsOrAnswerNone) {
    // The length counts steps and leaves the start cell out. An absent length means that no path
    // exists, which differs from 0, the empty path of a start that is already the end.
    struct Case {
        const char* what;
        std::vector<std::string> map;
        std::pair<float, float> from, to;
        std::optional<std::size_t> length;  // none: no path
    };
    // The lengths follow from the maps: corner to corner takes 4 + 4 = 8 steps, and around the
    // wall it is 4 down, 2 across and 4 up, so 10. In the walled-off map both neighbours of the
    // start are walls.
    const std::vector<Case> cases = {
        {"open corner to corner", kOpen, {0, 0}, {4, 4}, 8},
        {"to itself", kOpen, {1, 1}, {1, 1}, 0},
        {"around a wall", {".#...", ".#...", ".#...", ".#...", "....."}, {0, 0}, {2, 0}, 10},
        {"walled off", {".#...", "##...", ".....", ".....", "....."}, {0, 0}, {4, 4}, std::nullopt},
        {"no cell at the start", kOpen, {9, 9}, {4, 4}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* grid = Grid(c.map);
        const auto path = grid->FindingPath({c.from.first, c.from.second, 0}, {c.to.first, c.to.second, 0});
        ASSERT_EQ(path.has_value(), c.length.has_value());
        if (!path) continue;
        EXPECT_EQ(path->size(), *c.length);
        // Each step goes to a 4-neighbour, never into a wall, and the last is the end.
        int x = static_cast<int>(c.from.first), y = static_cast<int>(c.from.second);
        for (const auto& n : *path) {
            EXPECT_EQ(std::abs(n->x - x) + std::abs(n->y - y), 1);
            EXPECT_FALSE(n->isWall);
            x = n->x;
            y = n->y;
        }
        EXPECT_EQ(std::pair(x, y), std::pair(static_cast<int>(c.to.first), static_cast<int>(c.to.second)));
    }
}

// The pick rule (an entry replaces the current pick only when it is no worse in total and strictly
// nearer the end) goes down the left side here, where a search taking the lowest total goes right.
TEST_F(GridTest, ThePickRuleGivesItsOwnPathNotTheLowestTotalOne) {
    // The path down the left has 8 steps, the fewest possible between these corners, and the way
    // along the top and down the right has 8 as well. The test therefore pins the choice between
    // equals, not the length.
    auto* grid = Grid({".....", "..#..", ".#...", "..#..", "....."});
    const auto path = grid->FindingPath({0, 0, 0}, {4, 4, 0});
    ASSERT_TRUE(path);
    EXPECT_EQ(Cells(*path), (std::vector<std::pair<int, int>>{{0, 1}, {0, 2}, {0, 3}, {1, 3}, {1, 4}, {2, 4}, {3, 4}, {4, 4}}));
}

TEST_F(GridTest, TwoSearchesInARowAndBrokenGridsNeverLoopOrCrash) {
    auto* grid = Grid(kOpen);
    const auto first = grid->FindingPath({0, 0, 0}, {4, 0, 0});
    ASSERT_TRUE(first);
    // Cells already lists the end but not the start, so four steps along the top row give four
    // entries.
    EXPECT_EQ(Cells(*first), (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {3, 0}, {4, 0}}));
    // The costs of the last search stay; a second search still ends at its own end.
    const auto second = grid->FindingPath2({4.2f, 0.1f, 0}, {4, 3, 0});
    ASSERT_TRUE(second);
    ASSERT_FALSE(second->empty());
    // This search runs on the same grid and starts from (4.2, 0.1), which is not exactly on a
    // cell. Only its end is checked, since costs left by the first search may affect the route.
    EXPECT_EQ(std::pair(second->back()->x, second->back()->y), std::pair(4, 3));

    // An unset cell is skipped with a log, not a crash.
    testsupport::LogCapture log(true);
    // The hole at (2, 2) lies right between start and end, so the search has to meet it and go
    // round.
    auto* holed = Grid(kOpen, true);
    const auto around = holed->FindingPath({2, 1, 0}, {2, 3, 0});
    ASSERT_TRUE(around);
    for (const auto& n : *around) EXPECT_FALSE(n->x == 2 && n->y == 2);
    EXPECT_TRUE(log.Contains("没有设置", engine::LogType::Error)) << log.All();

    // A parent loop or a missing parent ends the walk with an empty list.
    auto* looped = Grid(kOpen);
    // The two cells name each other as parent, so a walk back from either one goes to and fro and
    // never reaches the start at (0, 0).
    auto a = looped->grid[1][1], b = looped->grid[1][2];
    a->parent = b;
    b->parent = a;
    EXPECT_TRUE(looped->generatePath(looped->grid[0][0], a).empty());
    // With no parent the walk breaks off at once, short of the start, and must give an empty list
    // instead of a partial path.
    looped->grid[3][3]->parent.reset();
    EXPECT_TRUE(looped->generatePath(looped->grid[0][0], looped->grid[3][3]).empty());
}

}  // namespace
