// Player state: start-up values and the helpers that carry logic.
#include "base/Player.h"

#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/platform/Prefs.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace bingo;

namespace {
// Runs on plain gtest without the engine fixture, so a test here that changes other engine-wide
// state, such as the wall clock, has to restore it itself.
class PlayerTest : public ::testing::Test {
protected:
    // Player keeps its data in statics, which outlive a test. Resetting on both sides means no
    // test depends on what ran before it or leaks values into a later one.
    void SetUp() override { Player::ResetStatics(); }
    void TearDown() override { Player::ResetStatics(); }
};
}  // namespace

TEST_F(PlayerTest, StartUpValues) {
    EXPECT_EQ(Player::pid, -1);
    EXPECT_EQ(Player::gameId, 1);
    EXPECT_EQ(Player::maxMapPage, 1);
    EXPECT_EQ(Player::shop_tab, 1);
    EXPECT_EQ(Player::rank_tab, 1);
    EXPECT_EQ(Player::ad_video_type, 1);
    EXPECT_EQ(Player::task_type, 0);
    EXPECT_EQ(Player::userChooseHardLevelId, 1);
    EXPECT_EQ(Player::CurrentPetCardRound, 1);
    EXPECT_EQ(Player::currentScene, PlayerCurrentScene::PlayerAtLoadScene);
    EXPECT_TRUE(Player::Music_Off_ON && Player::Sound_Off_ON && Player::Voice_Off_ON);
    EXPECT_EQ(Player::Color1, engine::Color::white());
    EXPECT_EQ(Player::Color3, engine::Color::white());
    EXPECT_EQ(Player::last_heart_time, 0.0f);
    // These settings share one start value, so a single loop covers them. Add a new setting here
    // only if it also starts at 100; the running counter checked after the loop starts at 0 and
    // stays out.
    const int hundreds[] = {Player::InterstitialAdPercentOfDailyReward, Player::InterstitialAdPercentOfBackToMainScene,
                            Player::InterstitialAdPercentOfGameEnd, Player::InterstitialAdCount,
                            Player::InterstitialAdDistance, Player::InterstitialAdPercentOfHiddenPackage,
                            Player::RewardVideoCount, Player::RewardVideoAdPercentAfterMuchBingo_First,
                            Player::RewardVideoAdPercentAfterMuchBingo_Other,
                            Player::RewardVideoAdPercentAfterGetLevelUpReward,
                            Player::RewardVideoAdPercentAfterGetPicReward, Player::RewardVideo_Ad1_Count,
                            Player::RewardVideo_Ad1_interval1, Player::RewardVideo_Ad2_Count,
                            Player::RewardVideo_RoundInterval2};
    for (int v : hundreds) EXPECT_EQ(v, 100);
    EXPECT_EQ(Player::CurrentForRewardVideo_RoundInterval2, 0);
    EXPECT_TRUE(Player::CurrentUseRewardPlaceId.empty());
    EXPECT_TRUE(Player::itemDict.empty() && Player::pictureDic.empty() && Player::guideProgressArr.empty());
    // Pins the number behind the enumerator. Inserting or removing an implicitly numbered one
    // ahead of it would shift the value and fail here.
    EXPECT_EQ(static_cast<int>(PlayerCurrentScene::Other6), 15);

    // One scalar and one map are changed, because a reset has to cover both kinds: gameId goes
    // from 7 back to 1 and the map loses its entry.
    Player::gameId = 7;
    Player::itemDict[1] = 2;
    Player::ResetStatics();
    EXPECT_EQ(Player::gameId, 1);
    EXPECT_TRUE(Player::itemDict.empty());
    Player p;
    EXPECT_TRUE(p.pTaskDict.empty());
}

TEST_F(PlayerTest, Items) {
    // AddItem overwrites instead of adding up: id 3 gets 5, then 7, and ends at 7, not 12.
    // UpdateItemDict only touches ids already present, so 4 goes from 1 to 9 and the total is 7 +
    // 9 = 16.
    Player::AddItem(3, 5);
    Player::AddItem(3, 7);
    Player::AddItem(4, 1);
    Player::UpdateItemDict(4, 9);
    Player::UpdateItemDict(5, 9);  // missing: not added
    EXPECT_EQ(Player::itemDict, (Player::IntMap{{3, 7}, {4, 9}}));
    EXPECT_EQ(Player::GetItemTotalCount(), 16);
    // 2147483647 is the largest 32-bit int, so adding the 16 already there only works if the total
    // is accumulated in a 64-bit type.
    Player::AddItem(6, 2147483647);
    EXPECT_EQ(Player::GetItemTotalCount(), 16ll + 2147483647ll) << "no wrap in the sum";
}

TEST_F(PlayerTest, AddPicKeepsTheLongerList) {
    Player::AddPic(2, {1, 2, 3});
    EXPECT_EQ(Player::pictureDic[2], (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Player::pictureCountDict[2], 3);
    Player::AddPic(2, {9, 8});
    EXPECT_EQ(Player::pictureDic[2], (std::vector<int>{1, 2, 3})) << "shorter list changes nothing";
    EXPECT_EQ(Player::pictureCountDict[2], 3);
    // 99 cannot come from any list used here. If an equal-length list were written again, the
    // count would fall back to 3 and give the rewrite away.
    Player::pictureCountDict[2] = 99;
    Player::AddPic(2, {1, 2, 3});
    EXPECT_EQ(Player::pictureCountDict[2], 99) << "an equal-length list changes nothing at all";
    // A longer list replaces the old one as a whole, without merging, and the count is taken from
    // the new list, so 99 becomes 4.
    Player::AddPic(2, {4, 5, 6, 7});
    EXPECT_EQ(Player::pictureDic[2], (std::vector<int>{4, 5, 6, 7}));
    EXPECT_EQ(Player::pictureCountDict[2], 4);
}

TEST_F(PlayerTest, AddSinglePic) {
    // An unknown picture id gets a new list. A piece already held is ignored, a new one goes to
    // the end, and the count follows the list: 1 after the two 5s, 2 after the 6.
    Player::AddSinglePic(8, 5);
    EXPECT_EQ(Player::pictureDic[8], (std::vector<int>{5}));
    EXPECT_EQ(Player::pictureCountDict[8], 1);
    Player::AddSinglePic(8, 5);
    EXPECT_EQ(Player::pictureDic[8].size(), 1u);
    Player::AddSinglePic(8, 6);
    EXPECT_EQ(Player::pictureDic[8], (std::vector<int>{5, 6}));
    EXPECT_EQ(Player::pictureCountDict[8], 2);
}

TEST_F(PlayerTest, PageInfo) {
    // An id with no stored page reads as page 1, so callers need not check for a missing entry.
    EXPECT_EQ(Player::GetPageInfo(3), 1);
    Player::AddPageInfo(3, 4);
    EXPECT_EQ(Player::GetPageInfo(3), 4);
    // A null first argument is accepted and leaves the stored page alone: id 3 still reads 4, not
    // 9.
    Player::RefreshPageInfo(nullptr, 9);
    EXPECT_EQ(Player::GetPageInfo(3), 4);
}

TEST_F(PlayerTest, FinishedRowsOfAPicture) {
    testsupport::LogCapture log;
    // The hook supplies a picture's size as {rows, columns}. Id 1 gets 3 by 4; other ids get a
    // one-element vector, to exercise the length check.
    Player::picRowsAndColumns = [](std::int32_t id) { return id == 1 ? std::vector<int>{3, 4} : std::vector<int>{5}; };
    // A piece id is row * 10 + column, both counted from 0. Rows 0 and 2 have all four columns;
    // row 1 has only 10 and 11, lacking 12 and 13, so the result is {0, 2}.
    Player::pictureDic[1] = {0, 1, 2, 3, 20, 21, 22, 23, 10, 11};
    EXPECT_EQ(Player::GetFinshRow(1), (std::vector<int>{0, 2}));
    EXPECT_TRUE(log.Contains("第 2行 完成"));
    EXPECT_TRUE(log.Contains("rowArr 第1行，第3列   id:13"));
    Player::pictureDic[2] = {0};
    EXPECT_TRUE(Player::GetFinshRow(2).empty()) << "size of the wrong length";
    EXPECT_TRUE(Player::GetFinshRow(1 + 100).empty());
    // Picture 1 still holds its pieces, so the empty result comes from the absent size hook alone.
    Player::picRowsAndColumns = nullptr;
    EXPECT_TRUE(Player::GetFinshRow(1).empty());
}

TEST_F(PlayerTest, TimeTexts) {
    struct DateCase {
        int seconds;
        const char* text;
    };
    // A day part appears only from a full day on: 86399 is still 23:59:59, while 90000 = 86400 +
    // 3600 gives 1.01:00:00. A negative span keeps its sign in front.
    const DateCase dates[] = {{0, "00:00:00"}, {3661, "01:01:01"}, {90000, "1.01:00:00"}, {59, "00:00:59"},
                              {86399, "23:59:59"}, {-5, "-00:00:05"}};
    for (const auto& c : dates) EXPECT_EQ(Player::GetDate(c.seconds), c.text) << c.seconds;

    struct TimeCase {
        float seconds;
        const char* text;
    };
    // Unlike GetDate, hours never roll over into days: 360000 / 3600 = 100. Fractions are cut, not
    // rounded, so 59.9 stays at 59 and 3599.99 does not become a full hour.
    const TimeCase times[] = {{59.9f, "00:00:59"}, {3725.5f, "01:02:05"}, {360000.0f, "100:00:00"},
                              {0.0f, "00:00:00"}, {3599.99f, "00:59:59"}};
    for (const auto& c : times) EXPECT_EQ(Player::GetTime(c.seconds), c.text) << c.seconds;
}

TEST_F(PlayerTest, TicksAndPrefixes) {
    // The source delivers UTC ticks and the offset is added on top, so GetTikc returns local time:
    // 60 minutes add 3600 seconds' worth of ticks.
    engine::WallClock::SetSource([] { return engine::DateTime::UnixEpochTicks + 5; });
    engine::WallClock::SetUtcOffsetMinutes(60);
    EXPECT_EQ(Player::GetTikc(), engine::DateTime::UnixEpochTicks + 5 + 60ll * 60 * engine::DateTime::TicksPerSecond);
    // The clock's source and offset are static too, and this fixture resets only Player.
    engine::WallClock::ResetStatics();
    Player::pid = 1234;
    EXPECT_EQ(Player::GetPlayerPrefsSign(), "1234_");
}

TEST_F(PlayerTest, ShowAdsAsksForTheDailyVideoAndItsCoolDown) {
    std::vector<std::string> calls;
    // Both hooks write to one vector, so the comparison also checks the order: the video is
    // requested before its cool-down starts.
    Player::showRewardVideo = [&](const std::string& p) { calls.push_back("show " + p); };
    Player::resetCountDownTime = [&](const std::string& p, int s) { calls.push_back("cool " + p + " " + std::to_string(s)); };
    // 45 differs from the start value of 100, which proves that the cool-down is read from this
    // field at call time.
    Player::RewardVideo_Ad1_interval1 = 45;
    Player::ShowAds();
    EXPECT_EQ(calls, (std::vector<std::string>{"show Reward_daily", "cool Reward_daily 45"}));
}

TEST_F(PlayerTest, HeartClockUnderItsLock) {
    Player::AdvanceHeartTime(2.5f);
    EXPECT_EQ(Player::HeartTime(), 2.5f);
    Player::ResetHeartTime();
    EXPECT_EQ(Player::HeartTime(), 0.0f);
}

namespace {
class PlayerPrefsTest : public testsupport::EngineFixture {
protected:
    // The constructor and destructor do the reset, so EngineFixture's own SetUp and TearDown stay
    // in force without being overridden and called by hand.
    PlayerPrefsTest() { Player::ResetStatics(); }
    ~PlayerPrefsTest() override { Player::ResetStatics(); }
};
}  // namespace

TEST_F(PlayerPrefsTest, GuideStepsAreStoredJoined) {
    // The repeated "1" is not appended, and the stored text keeps the order in which steps were
    // first added.
    Player::AddGuideForLua("1");
    Player::AddGuideForLua("2");
    Player::AddGuideForLua("1");
    Player::AddGuideForLua("3");
    EXPECT_EQ(engine::Prefs::GetString("guideProgress"), "1,2,3");
    EXPECT_TRUE(Player::IsGuideForContain("2"));
    EXPECT_FALSE(Player::IsGuideForContain("4"));
}

TEST_F(PlayerPrefsTest, SetPlayerPrefsinfoStoresTheValueAndTheLocalHour) {
    // 14:30 local time on some day.
    engine::WallClock::SetUtcOffsetMinutes(0);
    // 19000 whole days do not affect the time of day; 14 * 3600 + 30 * 60 makes it 14:30. With a
    // zero offset local time equals UTC, and the stored hour is 14, the half hour dropped.
    engine::WallClock::SetSource([] {
        return engine::DateTime::UnixEpochTicks + (19000ll * 86400 + 14 * 3600 + 30 * 60) * engine::DateTime::TicksPerSecond;
    });
    Player::SetPlayerPrefsinfo("k", 5);
    EXPECT_EQ(Player::GetPlayerPrefsinfo("k"), 5);
    EXPECT_EQ(engine::Prefs::GetInt("", -1), 14);
    EXPECT_EQ(Player::GetPlayerPrefsinfo("missing"), 0);
    Player::SetPlayerGuidePrefsinfo("g", "text");
    EXPECT_EQ(engine::Prefs::GetString("g"), "text");
}

TEST_F(PlayerPrefsTest, CardDictionaryPages) {
    // Ids are grouped by hundreds: 199 / 100 = 1 and 200 / 100 = 2, with l_cardCur following the
    // latest call. Id 0 is filed under page 1 as well. Each id is stored with a trailing "$".
    Player::L_SetcardDictId(199);
    EXPECT_EQ(Player::l_cardCur, 1);
    EXPECT_EQ(engine::Prefs::GetString("l_cardDict1"), "199$");
    Player::L_SetcardDictId(200);
    EXPECT_EQ(Player::l_cardCur, 2);
    EXPECT_EQ(engine::Prefs::GetString("l_cardDict2"), "200$");
    Player::L_SetcardDictId(0);
    Player::L_SetcardDictId(0);
    EXPECT_EQ(engine::Prefs::GetString("l_cardDict1"), "199$0$") << "the same id twice is stored once";

    // A fresh run reads the stored pages back.
    Player::l_cardDict.clear();
    // The in-memory pages were just cleared, so results must come from the stored texts. Page 3
    // was never written and gives an empty result, not an empty map.
    EXPECT_FALSE(Player::L_GetcardDictId(3));
    auto page1 = Player::L_GetcardDictId(1);
    ASSERT_TRUE(page1);
    EXPECT_EQ(page1->at("199"), 1);
    EXPECT_EQ(page1->at("0"), 1);
    EXPECT_FALSE(page1->count("200"));
}

TEST_F(PlayerPrefsTest, DeviceIdOnMobileElseAFreshGuid) {
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    engine::Device::SetDeviceUniqueIdentifier("dev-1");
    EXPECT_EQ(Player::GetDeviceID(), "dev-1");
    // "n/a" counts as having no identifier, so each call makes a new GUID. A caller that needs a
    // stable id has to keep the first one.
    engine::Device::SetDeviceUniqueIdentifier("n/a");
    const std::string a = Player::GetDeviceID(), b = Player::GetDeviceID();
    EXPECT_NE(a, b);
    // Fatal on a wrong length, because the loop below indexes up to 23. The layout is 8-4-4-4-12
    // lower-case hex digits.
    ASSERT_EQ(a.size(), 36u);
    for (std::size_t i : {8u, 13u, 18u, 23u}) EXPECT_EQ(a[i], '-');
    for (char ch : a) EXPECT_TRUE(ch == '-' || (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f')) << a;
    // Outside mobile platforms even a usable device identifier is ignored.
    engine::Application::SetPlatform(engine::RuntimePlatform::WindowsEditor);
    engine::Device::SetDeviceUniqueIdentifier("dev-1");
    EXPECT_NE(Player::GetDeviceID(), "dev-1");
}

namespace {
class PlayerScreenTest : public testsupport::EngineFixture {};
}  // namespace

TEST_F(PlayerScreenTest, ScreenCoordinateOfAnObjectInTheCanvasRectangle) {
    auto* canvasObject = engine::GameObject::CreateWith<engine::RectTransform>("Canvas");
    auto* canvas = canvasObject->AddComponent<engine::Canvas>();
    auto* node = engine::GameObject::CreateWith<engine::RectTransform>("Node", canvasObject->transform());
    // The cast holds because CreateWith gave the object a RectTransform as its transform.
    static_cast<engine::RectTransform*>(node->transform())->SetAnchoredPosition({100, 50});
    const engine::Vector2 p = Player::GetScreenCoordinate(canvas, node);
    EXPECT_NEAR(p.x, 100, 1e-3);
    EXPECT_NEAR(p.y, 50, 1e-3);
    // A nested object counts by its world position, whatever its parents' offsets.
    auto* inner = engine::GameObject::CreateWith<engine::RectTransform>("Inner", node->transform());
    // Offsets add up along the parents: 100 - 30 = 70 and 50 + 20 = 70.
    static_cast<engine::RectTransform*>(inner->transform())->SetAnchoredPosition({-30, 20});
    const engine::Vector2 q = Player::GetScreenCoordinate(canvas, inner);
    EXPECT_NEAR(q.x, 70, 1e-3);
    EXPECT_NEAR(q.y, 70, 1e-3);
    // Either argument may be null; the result is then the zero vector, which a caller cannot tell
    // from a real position at the origin.
    EXPECT_EQ(Player::GetScreenCoordinate(nullptr, node), engine::Vector2{});
    EXPECT_EQ(Player::GetScreenCoordinate(canvas, nullptr), engine::Vector2{});
}
