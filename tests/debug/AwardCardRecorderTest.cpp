// The award card recorder: switched by the GM panel in the development editor on Windows only, one line
// of star text#card id#count per award reply in the persistent data folder, never in the way of the
// reply's other handlers.
#include "base/AppState.h"
#include "debug/TestRecordCommonAwardCardInfo.h"
#include "debug/csvMod_garden_card_ForTes.h"
#include "config/csvModel.h"
#include "engine/platform/Application.h"
#include "support/LogCapture.h"
#include "support/debug/GmPanelFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace gmtest;

// An award reply up to the count of card groups, the skipped parts filled.
Package AwardPrefix() {
    Package p(PackCommand::SC_CommonAward);
    p.Write(std::string("award"));
    p.Write(std::int16_t{1});
    p.Write(std::int16_t{3});
    p.Write(std::int32_t{100});
    p.Write(std::int16_t{1});
    p.Write(std::int16_t{2});
    for (std::int16_t v : {1, 2, 3, 4}) p.Write(v);
    p.Write(std::int16_t{5});
    p.Write(std::int16_t{6});
    p.Write(std::int16_t{1});
    p.Write(std::int16_t{7});
    p.Write(std::int16_t{8});
    p.Write(std::int16_t{9});
    return p;
}

// An award reply with the given card groups.
Package Award(const std::vector<std::vector<std::int16_t>>& groups) {
    Package p = AwardPrefix();
    p.Write(static_cast<std::int16_t>(groups.size()));
    for (const auto& g : groups) {
        p.Write(std::int16_t{1});
        p.Write(std::uint8_t{2});
        p.Write(static_cast<std::int16_t>(g.size()));
        for (std::int16_t id : g) p.Write(id);
    }
    return p;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class RecorderTest : public GmPanelFixture {
protected:
    void SetUp() override {
        engine::Application::SetPlatform(engine::RuntimePlatform::WindowsEditor);
        Player::pid = 777;
        Player::CurrentPetCardRound = 2;
        WriteTable("Alubm_id,Card_id,Card_star\r\n2,12,3\r\n2,7,5\r\n1,12,1\r\n");
        Open(server);
        Count({PackCommand::SC_CommonAward});
        panel = BuildPanel();
        ASSERT_NE(panel, nullptr);
        root->FindChild("TestEditBgImage")->SetActive(true);
    }
    void WriteTable(const std::string& text) {
        std::filesystem::create_directories(persistentDir() + "/config/Garden");
        std::ofstream(persistentDir() + "/config/Garden/Mod_garden_card.csv", std::ios::binary) << text;
    }
    std::string ButtonText() {
        return root->FindChild("TestEditBgImage/RecordCommonAwardCardInfo_Btn/Text")->GetComponent<engine::Text>()->text();
    }
    void Deliver428(const Package& p) {
        const std::size_t before = SeenCount(PackCommand::SC_CommonAward);
        ASSERT_TRUE(server.Send(-1, p));
        ASSERT_TRUE(StepUntil([&] { return SeenCount(PackCommand::SC_CommonAward) > before; }));
    }
    std::string RecordFile() const { return persistentDir() + "/CardRecord_777.csv"; }

    LoopbackServer server;
    TestEditBtnControl* panel = nullptr;
};

TEST_F(RecorderTest, SwitchAddsAndRemovesTheRecorder) {
    auto* object = root->FindChild("TestEditBtn");
    EXPECT_EQ(object->GetComponent<TestRecordCommonAwardCardInfo>(), nullptr);
    PressOnPanel("RecordCommonAwardCardInfo_Btn");
    EXPECT_TRUE(AppState::IsOpen_RecordCommonAwardCardInfo);
    EXPECT_NE(object->GetComponent<TestRecordCommonAwardCardInfo>(), nullptr);
    EXPECT_EQ(ButtonText(), "开启通用奖励卡牌记录(已开启)");
    Step(1);
    EXPECT_TRUE(NetEventHandler::HasEvent(static_cast<std::int32_t>(PackCommand::SC_CommonAward)));
    PressOnPanel("RecordCommonAwardCardInfo_Btn");
    Step(1);
    EXPECT_FALSE(AppState::IsOpen_RecordCommonAwardCardInfo);
    EXPECT_EQ(object->GetComponent<TestRecordCommonAwardCardInfo>(), nullptr);
    EXPECT_EQ(ButtonText(), "开启通用奖励卡牌记录(未开启)");
    // The difficulty choice of the editor.
    EXPECT_EQ(root->FindChild("TestEditBgImage/HardLevelDropDown")->GetComponent<engine::Dropdown>()->value(), 3);
}

TEST_F(RecorderTest, EachAwardAppendsOneLineUnderOneHeader) {
    PressOnPanel("RecordCommonAwardCardInfo_Btn");
    Step(1);
    Deliver428(Award({{12, 12}, {7}}));
    Deliver428(Award({{7}}));
    Deliver428(Award({}));
    const std::string expected = "CardInfo(星级#卡牌id#数量),\n3#12#2|5#7#1,\n5#7#1,\n,\n";
    EXPECT_EQ(ReadFile(RecordFile()), expected);
    // Into the persistent folder; the shipped folder is left alone.
    EXPECT_FALSE(std::filesystem::exists(shippedDir() + "/CardRecord_777.csv"));
}

TEST_F(RecorderTest, ShippedFolderReadOnlyIsNoObstacle) {
    std::filesystem::permissions(shippedDir(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    PressOnPanel("RecordCommonAwardCardInfo_Btn");
    Step(1);
    Deliver428(Award({{7}}));
    std::filesystem::permissions(shippedDir(), std::filesystem::perms::owner_all);
    EXPECT_EQ(ReadFile(RecordFile()), "CardInfo(星级#卡牌id#数量),\n5#7#1,\n");
}

TEST_F(RecorderTest, ReplyThatDoesNotFitWritesNothingAndReachesTheOtherHandlers) {
    PressOnPanel("RecordCommonAwardCardInfo_Btn");
    Step(1);
    int after = 0;  // a handler behind the recorder's
    NetEventHandler::AddNetEvent(PackCommand::SC_CommonAward,
                                 PackageEventHandler::Keyed(this, 8, [&after](const PackagePtr&) { ++after; }));
    testsupport::LogCapture log(true);
    struct Case {
        const char* name;
        Package reply;
    };
    std::vector<Case> cases;
    {
        Package p = AwardPrefix();
        p.Write(std::int16_t{30000});
        cases.push_back({"group count past the body", p});
    }
    {
        Package p = AwardPrefix();
        p.Write(std::int16_t{1});
        p.Write(std::int16_t{1});
        p.Write(std::uint8_t{2});
        p.Write(std::int16_t{20000});
        p.Write(std::int16_t{12});
        cases.push_back({"card count past the body", p});
    }
    {
        Package p(PackCommand::SC_CommonAward);
        p.Write(std::uint16_t{60000});
        cases.push_back({"string past the body", p});
    }
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Deliver428(c.reply);
    }
    EXPECT_FALSE(std::filesystem::exists(RecordFile()));
    EXPECT_EQ(log.CountContaining("428", engine::LogType::Warning), cases.size());
    EXPECT_EQ(after, static_cast<int>(cases.size()));
    NetEventHandler::RomoveNetEvent(PackCommand::SC_CommonAward, PackageEventHandler::Keyed(this, 8, nullptr));
}

TEST_F(RecorderTest, CardWithoutRowGetsAnEmptyStarAndOneWarning) {
    PressOnPanel("RecordCommonAwardCardInfo_Btn");
    Step(1);
    testsupport::LogCapture log(true);
    Deliver428(Award({{99, 12}}));
    Deliver428(Award({{99}}));
    EXPECT_EQ(ReadFile(RecordFile()), "CardInfo(星级#卡牌id#数量),\n#99#1|3#12#1,\n#99#1,\n");
    EXPECT_EQ(log.CountContaining("99", engine::LogType::Warning), 1u);
}

TEST_F(RecorderTest, SwitchOnAtStartAddsTheRecorderAgain) {
    AppState::IsOpen_RecordCommonAwardCardInfo = true;
    engine::DestroyImmediate(root);
    BuildPanel();
    root->FindChild("TestEditBgImage")->SetActive(true);
    EXPECT_NE(root->FindChild("TestEditBtn")->GetComponent<TestRecordCommonAwardCardInfo>(), nullptr);
    EXPECT_EQ(ButtonText(), "开启通用奖励卡牌记录(已开启)");
}

class RecorderElsewhereTest : public GmPanelFixture {};

TEST_F(RecorderElsewhereTest, OtherPlatformsHaveNoRecorder) {
    for (auto platform : {engine::RuntimePlatform::Android, engine::RuntimePlatform::WindowsPlayer,
                          engine::RuntimePlatform::OSXEditor}) {
        engine::Application::SetPlatform(platform);
        AppState::IsOpen_RecordCommonAwardCardInfo = true;
        BuildPanel();
        root->FindChild("TestEditBgImage")->SetActive(true);
        PressOnPanel("RecordCommonAwardCardInfo_Btn");
        EXPECT_TRUE(AppState::IsOpen_RecordCommonAwardCardInfo);
        EXPECT_EQ(root->FindChild("TestEditBtn")->GetComponent<TestRecordCommonAwardCardInfo>(), nullptr);
        auto* control = root->FindChild("TestEditBtn")->GetComponent<TestEditBtnControl>();
        control->Open_RecordCommonAwardCardInfo();
        EXPECT_EQ(root->FindChild("TestEditBtn")->GetComponent<TestRecordCommonAwardCardInfo>(), nullptr);
        engine::DestroyImmediate(root);
    }
}

class GardenCardTableTest : public testsupport::EngineFixture {
protected:
    void Write(const std::string& text) {
        std::filesystem::create_directories(persistentDir() + "/config/Garden");
        std::ofstream(persistentDir() + "/config/Garden/Mod_garden_card.csv", std::ios::binary) << text;
    }
};

TEST_F(GardenCardTableTest, StarOfTheCurrentAlbum) {
    Write("Alubm_id,Card_id,Card_star\r\n1,12,1\r\n2,12,4\r\n");
    Player::CurrentPetCardRound = 2;
    EXPECT_EQ(csvMod_garden_card_ForTes::GetCardStarNum("12"), "4");
    Player::CurrentPetCardRound = 1;
    EXPECT_EQ(csvMod_garden_card_ForTes::GetCardStarNum("12"), "1");
    EXPECT_EQ(csvMod_garden_card_ForTes::GetCardStarNum("13"), std::nullopt);
    EXPECT_TRUE(csvMod_garden_card_ForTes::IsInit);
}

TEST_F(GardenCardTableTest, BadRowsRaiseToTheCaller) {
    Write("Alubm_id,Card_id,Card_star\r\n1,12,1\r\nx,13,1\r\n");
    EXPECT_THROW(csvMod_garden_card_ForTes::ReadFromCSV(csvMod_garden_card_ForTes::kPath), TableLoadError);
    EXPECT_EQ(csvMod_garden_card_ForTes::dict[1].count("12"), 1u);
}

TEST_F(GardenCardTableTest, RepeatedCardOfOneAlbumRaises) {
    Write("Alubm_id,Card_id,Card_star\r\n1,12,1\r\n1,12,2\r\n");
    EXPECT_THROW(csvMod_garden_card_ForTes::ReadFromCSV(csvMod_garden_card_ForTes::kPath), TableLoadError);
}

TEST_F(GardenCardTableTest, MissingTableIsReadAgainAtTheNextLookup) {
    testsupport::LogCapture log(true);
    EXPECT_EQ(csvMod_garden_card_ForTes::GetCardStarNum("12"), std::nullopt);
    EXPECT_FALSE(csvMod_garden_card_ForTes::IsInit);
    Write("Alubm_id,Card_id,Card_star\r\n1,12,3\r\n");
    EXPECT_EQ(csvMod_garden_card_ForTes::GetCardStarNum("12"), "3");
}

}  // namespace
