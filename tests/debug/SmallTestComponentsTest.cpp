// The small test components: the bag demonstration, the JSON round trip, the HMAC and texture helpers,
// the test message bytes, the Ready jump, the activity refresh, the list filled with 20 cells, the class
// lookup by name and the panel slide buttons.
#include "base/Player.h"
#include "debug/DebugTools.h"
#include "debug/ImageTest.h"
#include "debug/JumpToReady.h"
#include "debug/StringToClass.h"
#include "debug/TestDic.h"
#include "debug/TestInOut.h"
#include "debug/TestJson.h"
#include "debug/TestRefreshActive.h"
#include "debug/TestTableView.h"
#include "debug/Testpack.h"
#include "engine/assets/ComponentTypes.h"
#include "engine/assets/ViewTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Hmac.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/platform/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "net/CryptologyHelper.h"
#include "support/LogCapture.h"
#include "support/net/NetLobbyFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using namespace lobbytest;

class SmallTestComponentsTest : public testsupport::EngineFixture {};

TEST_F(SmallTestComponentsTest, BagDemonstrationTakesOutTwoNames) {
    testsupport::LogCapture log(true);
    auto* bag = engine::GameObject::Create("Bag")->AddComponent<bingo::Test::TestDic>();
    Step(1);
    ASSERT_EQ(bag->背包_Dic.size(), 2u);
    EXPECT_EQ(bag->背包_Dic[0].first, "裁决之杖");
    EXPECT_EQ(bag->背包_Dic[0].second.size(), 2u);
    EXPECT_EQ(bag->背包_Dic[1].first, "思贝儿手镯");
    EXPECT_EQ(bag->背包_Dic[1].second.size(), 1u);
    EXPECT_EQ(bag->背包_Arr[3], nullptr);
    EXPECT_NE(bag->背包_Arr[6], nullptr);
    EXPECT_EQ(log.CountContaining("输出背包信息", engine::LogType::Info), 2u);
    EXPECT_TRUE(log.Contains("105行 装备名称:裁决之杖  背包中改装备的数量:2   背包中该装备的详细信息分别是:"));
    EXPECT_TRUE(log.Contains("回收的装备 i:2  物品信息:物品id:5 物品名称:红宝石戒指 物品价格:500 处在背包的格子位置:5"));
    // Slots outside the bag change nothing.
    bag->AddUserItem(std::make_shared<bingo::Test::UserItem>(9, "x", 1, 46), 46);
    EXPECT_EQ(bag->背包_Dic.size(), 2u);
}

TEST_F(SmallTestComponentsTest, JsonRoundTripReadsNinetyNineBack) {
    testsupport::LogCapture log(true);
    engine::GameObject::Create("Json")->AddComponent<TestJson>();
    Step(1);
    EXPECT_TRUE(log.Contains("jsonStr:{\"ItemId\":10001,\"ItemNum\":99}"));
    EXPECT_TRUE(log.Contains("30行 model2.ItemNum:99"));
    EXPECT_EQ(TestJson::ToModel2("[1"), std::nullopt);
}

TEST(HmacTest, Rfc4231Vectors) {
    struct Case {
        std::string key, data, mac;
    };
    const Case cases[] = {
        {std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {std::string(20, '\xaa'), std::string(50, '\xdd'),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::ToHex(engine::HmacSha256(c.key, c.data)), c.mac) << c.data;
}

TEST_F(SmallTestComponentsTest, ImageTestStartLogsTimeAndMac) {
    // 2024-03-05 10:00:00 UTC, local two hours later.
    engine::WallClock::SetSource([] { return kNowTicks; });
    engine::WallClock::SetUtcOffsetMinutes(120);
    testsupport::LogCapture log(true);
    auto* go = engine::GameObject::Create("Image");
    auto* right = engine::GameObject::Create("Right")->AddComponent<engine::Image>();
    auto* test = go->AddComponent<ImageTest>();
    test->rightImage = right;
    Step(1);
    EXPECT_EQ(std::string(ImageTest::kTestText).size(), 155u);
    EXPECT_TRUE(log.Contains("dateTime:2024-03-05 10:00:00  dateTime.Ticks:" + std::to_string(kNowTicks) +
                             "  dateTime.ToLocalTime().Ticks:" +
                             std::to_string(kNowTicks + 7200LL * engine::DateTime::TicksPerSecond)));
    EXPECT_TRUE(log.Contains("MAC: " + engine::ToHex(engine::HmacSha256(ImageTest::kTestKey, ImageTest::kTestText))));
    EXPECT_TRUE(log.Contains("macBytes.Length: 32"));
    EXPECT_NEAR(right->color().r, 0x10 / 255.0f, 1e-6);
    EXPECT_NEAR(right->color().g, 0x21 / 255.0f, 1e-6);
    EXPECT_NEAR(right->color().b, 0x9A / 255.0f, 1e-6);
    EXPECT_EQ(right->color().a, 1.0f);
}

engine::Texture2D Gradient(int w, int h) {
    engine::Texture2D t(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t.SetPixel(x, y, {static_cast<std::uint8_t>(x * 7 % 256), static_cast<std::uint8_t>(y * 5 % 256), 9, 255});
    return t;
}

TEST_F(SmallTestComponentsTest, TextureHelpers) {
    const engine::Texture2D tall = Gradient(200, 400), wide = Gradient(400, 200);
    auto a = ImageTest::ScaleMinTexture(&tall, 100, 100);
    auto b = ImageTest::ScaleMinTexture(&wide, 100, 100);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(std::make_pair(a->width(), a->height()), std::make_pair(50, 100));
    EXPECT_EQ(std::make_pair(b->width(), b->height()), std::make_pair(100, 50));

    auto bil = ImageTest::Bilinear(&tall, 33, 17);
    ASSERT_TRUE(bil);
    EXPECT_EQ(bil->GetPixel(0, 0), tall.GetPixels32()[0]);
    EXPECT_EQ(bil->applyCount(), 1);

    // The last row and column reach past the pixel array: its last pixel.
    const engine::Texture2D small = Gradient(3, 2);
    auto thumb = ImageTest::CreateThumbnail(&small, 3, 2);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->GetPixel(0, 0), small.GetPixel(0, 0));
    EXPECT_EQ(thumb->GetPixel(2, 1), small.GetPixels32().back());
    auto big = ImageTest::CreateThumbnail(&small, 5, 5);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->GetPixel(4, 4), small.GetPixels32().back());

    struct Cut {
        float x, y, w, h;
        int ew, eh;
    };
    const Cut cuts[] = {{0, 0, 2.5f, 1.2f, 3, 2}, {2, 1, 10, 10, 1, 1}, {5, 0, 3, 1, 0, 1}, {0.5f, 0.5f, 1, 1, 1, 1}};
    for (const auto& c : cuts) {
        auto cut = ImageTest::ScaleTextureCutOut(&small, c.x, c.y, c.w, c.h);
        ASSERT_TRUE(cut);
        EXPECT_EQ(std::make_pair(cut->width(), cut->height()), std::make_pair(c.ew, c.eh)) << c.x << "," << c.y;
    }
    auto exact = ImageTest::ScaleTextureCutOut(&small, 1, 0, 2, 2);
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->GetPixel(0, 0), small.GetPixel(1, 0));
    EXPECT_EQ(exact->GetPixel(1, 1), small.GetPixel(2, 1));

    testsupport::LogCapture log(true);
    const engine::Texture2D empty;
    EXPECT_EQ(ImageTest::Bilinear(&empty, 2, 2), nullptr);
    EXPECT_EQ(ImageTest::CreateThumbnail(&small, 0, 2), nullptr);
}

TEST_F(SmallTestComponentsTest, TestpackLogsTheScrambledFrame) {
    Package pack(1);
    pack.Write(std::int32_t{9999});
    pack.Write(Testpack::kText);
    std::vector<std::uint8_t> expected = pack.GetBuffer();
    const std::uint8_t key = CryptologyHelper::FrameScrambleByte();
    for (std::size_t i = 4; i < std::min<std::size_t>(expected.size(), 54); ++i) expected[i] ^= key;
    EXPECT_EQ(Testpack::ScrambledFrame(), expected);
    testsupport::LogCapture log(true);
    engine::GameObject::Create("Pack")->AddComponent<Testpack>();
    Step(1);
    EXPECT_EQ(log.CountContaining(" value:", engine::LogType::Info), expected.size());
    EXPECT_TRUE(log.Contains("i:4 value:" + std::to_string(expected[4])));
}

TEST_F(SmallTestComponentsTest, JumpToReadyOnlyFromTheHall) {
    int readyBuilt = 0;
    engine::SceneManager::RegisterScene("Ready", [&readyBuilt] { ++readyBuilt; });
    auto* jump = engine::GameObject::Create("Jump")->AddComponent<JumpToReady>();
    Step(1);
    EXPECT_EQ(Player::currentScene, PlayerCurrentScene::PlayerAtHallScene);
    Player::currentScene = PlayerCurrentScene::PlayerAtLoadScene;
    jump->JumpBtnClick();
    Step(2);
    EXPECT_EQ(Player::gameSceneName, "Game1");
    EXPECT_TRUE(Player::isFromHallToReady);
    EXPECT_EQ(readyBuilt, 0);
    EXPECT_EQ(Player::currentScene, PlayerCurrentScene::PlayerAtLoadScene);
    Player::currentScene = PlayerCurrentScene::PlayerAtHallScene;
    jump->JumpBtnClick();
    Step(2);
    EXPECT_EQ(readyBuilt, 1);
    EXPECT_EQ(Player::currentScene, PlayerCurrentScene::PlayerAtReadyScene);
}

class RefreshActiveTest : public NetLobbyFixture {};

TEST_F(RefreshActiveTest, ActsOnce) {
    LoopbackServer server;
    Open(server);
    Count({PackCommand::CC_RefreshHallLeftActiveBtns});
    auto* refresh = engine::GameObject::Create("Refresh")->AddComponent<TestRefreshActive>();
    Step(1);
    refresh->Click();
    refresh->Click();
    Step(3);
    EXPECT_TRUE(Player::bNovice_gift);
    EXPECT_EQ(SeenCount(PackCommand::CC_RefreshHallLeftActiveBtns), 1u);
}

// The list screen of the list tests with a TestTableView on its root naming the list.
TEST_F(SmallTestComponentsTest, TestTableViewFillsTwentyCellsFromCell0ToCell19) {
    bingo::DebugTools::RegisterViewTypes();
    engine::Device::SetScreenSize(800, 600);
    std::ifstream in(std::string(BINGO_FIXTURES_DIR) + "/ui/TableView.view.json");
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json screen = nlohmann::json::parse(text.str());
    screen["components"].push_back({{"type", "TestTableView"}, {"baseTableView", "List"}});
    engine::ViewTemplate view(screen, nullptr);
    engine::GameObject* root = view.Instantiate(nullptr);
    ASSERT_NE(root, nullptr);
    auto* list = engine::FindTemplateObject(root, root, "List")->GetComponent<bingo::BaseTableView>();
    ASSERT_NE(root->GetComponent<TestTableView>()->baseTableView.get(), nullptr);
    Step(2);
    ASSERT_EQ(list->ItemCount(), 20);
    EXPECT_EQ(list->ItemsSource().front().Message(), "Cell 0");
    EXPECT_EQ(list->ItemsSource().back().Message(), "Cell 19");
    // The texts the shown cells carry, by item index.
    const auto shownText = [&](int index) -> std::string {
        for (int i = 0; i < list->transform()->childCount(); ++i) {
            auto* cell = list->transform()->GetChild(i)->gameObject()->GetComponent<bingo::BaseCell>();
            if (cell && cell->gameObject()->activeSelf() && cell->name() != "Cell" && cell->Index == index)
                return cell->message->text();
        }
        return "(not shown)";
    };
    EXPECT_EQ(shownText(0), "Cell 0");
    list->JumpTo(19, bingo::TableViewAlignment::Lower);
    Step(1);
    EXPECT_EQ(shownText(19), "Cell 19");
}

TEST_F(SmallTestComponentsTest, StringToClassFindsTheItemTableReaderByName) {
    testsupport::LogCapture log(true);
    engine::GameObject::Create("Lookup")->AddComponent<StringToClass>();
    Step(1);
    EXPECT_TRUE(log.Contains("StringToClass: csvItemModel (ReadFromCSV)"));
    EXPECT_EQ(StringToClass::Describe("csvNoSuchModel"), "StringToClass: no class csvNoSuchModel");
}

class TestInOutTest : public NetLobbyFixture {};

// Each button posts its slide message once on the hall connection's queue; the out button's copy stands at
// the top level.
TEST_F(TestInOutTest, ButtonsPostTheSlideMessagesAndTheOutButtonIsCopied) {
    LoopbackServer server;
    Open(server);
    Count({PackCommand::CC_UIIn, PackCommand::CC_UIOut});
    auto* panel = engine::GameObject::Create("Panel");
    auto* in = engine::GameObject::Create("In")->AddComponent<engine::Button>();
    auto* out = engine::GameObject::Create("Out")->AddComponent<engine::Button>();
    in->transform()->SetParent(panel->transform());
    out->transform()->SetParent(panel->transform());
    auto* slide = panel->AddComponent<TestInOut>();
    slide->inBtn = in;
    slide->outBtn = out;
    Step(1);
    engine::GameObject* copy = engine::GameObject::Find("复制体");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform()->parent(), nullptr);
    in->onClick.Invoke();
    Step(3);
    EXPECT_EQ(SeenCount(PackCommand::CC_UIIn), 1u);
    EXPECT_EQ(SeenCount(PackCommand::CC_UIOut), 0u);
    out->onClick.Invoke();
    Step(3);
    EXPECT_EQ(SeenCount(PackCommand::CC_UIOut), 1u);
    EXPECT_EQ(SeenCount(PackCommand::CC_UIIn), 1u);
}

}  // namespace
