// Reader-specific logic of the plain readers: derived fields, fallbacks, side maps and list resets.
#include "config/csOpeningItemsModel.h"
#include "config/csvAchievementModel.h"
#include "config/csvLevelModel.h"
#include "config/csvMod_Activity.h"
#include "config/csvMod_minigame.h"
#include "config/csvShopModel.h"
#include "config/csvUserBehaviorModel.h"

#include "support/config/ConfigFixture.h"

namespace {

using namespace bingo;
using configtest::ConfigTest;

// Checks what individual readers derive beyond storing rows: composite keys, split cells, side
// maps and fallbacks. A test writes a small table, loads it with ReadFromCSV and then queries the
// reader's static maps, lists and getters. Some tables are loaded twice, since a reload has to end
// with the same sizes instead of adding to what is there. Getters answer null or none for a
// missing row, except that level lookups fall back to the last level once a table is loaded.
class PlainReaders : public ConfigTest {};

TEST_F(PlainReaders, AchievementsByMainLineAndRank) {
    WriteTable("/config/a.csv", Lines({"Id,Name,Mainline,Unlock_level,Rank_num,Achievement_type,Complete_awards",
                                       "7,seven,2,1,5,t,c", "8,eight,2,1,6,t,c"}));
    csvAchievementModel::ReadFromCSV("/config/a.csv");
    ASSERT_NE(csvAchievementModel::GetAchievementData(2, 5), nullptr);
    EXPECT_EQ(csvAchievementModel::GetAchievementData(2, 5)->Id, 7);
    // The key is Mainline times 1000 plus Rank_num, so row 8 with 2 and 6 sits at 2006.
    EXPECT_EQ(csvAchievementModel::dict.Find(2006)->get()->Id, 8);
    EXPECT_EQ(csvAchievementModel::GetAchievementData(2, 7), nullptr);
    // 2147483 * 1000 + 999 is 2147483999, above the largest int 2147483647; the lookup has to
    // answer null and not wrap round to another key.
    EXPECT_EQ(csvAchievementModel::GetAchievementData(2147483, 999), nullptr);  // key past the int range
    csvAchievementModel::ReadFromCSV("/config/a.csv");
    EXPECT_EQ(csvAchievementModel::dict.size(), 2u);
    EXPECT_EQ(csvAchievementModel::dictWithId.size(), 2u);
}

TEST_F(PlainReaders, LevelsFallBackToTheLastLevelAndParseTheirAwards) {
    std::vector<std::string> lines = {"Level,Upgrade_exp,Awards,Ticket_Awards,Card_num,Challenge_Awards,Festival_cost,Mark_exp"};
    for (int level = 1; level <= 50; ++level) {
        // Level 3 gets three entries parted by |, the middle one with two fields where three are
        // needed; the other levels have an empty cell.
        const std::string awards = level == 3 ? "1#1001#5|7#8|2#1002#10" : "";
        lines.push_back(std::to_string(level) + ",100," + awards + ",1,2,4#5#6#7,3,1#" + std::to_string(level));
    }
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    WriteTable("/config/level.csv", text);
    csvLevelModel::ReadFromCSV("/config/level.csv");

    testsupport::LogCapture log;
    const auto fallback = csvLevelModel::GetLevelData(99);
    ASSERT_NE(fallback, nullptr);
    // There is no row 99, so the last of the fifty answers, and the miss is logged as information
    // only.
    EXPECT_EQ(fallback->Level, 50);
    EXPECT_TRUE(log.Contains("GetLevelData :99", engine::LogType::Info));
    EXPECT_EQ(csvLevelModel::GetLevelDataMax(7)->Level, 7);
    // The same fallback reaches the split cell: level 50 was written with "1#50".
    EXPECT_EQ(csvLevelModel::GetMark_exp(99), (std::vector<int>{1, 50}));

    const auto three = csvLevelModel::GetLevelDataMax(3);
    ASSERT_EQ(three->AwardsArr.size(), 2u);  // the two-field entry is skipped
    // Of "1#1001#5" the second field is the key and the third the amount.
    EXPECT_EQ(*three->AwardsArr[0].Find(1001), 5);
    EXPECT_EQ(*three->AwardsArr[1].Find(1002), 10);
    // An empty cell means no awards at all, not one empty entry.
    EXPECT_TRUE(csvLevelModel::GetLevelDataMax(4)->AwardsArr.empty());
    // From "4#5#6#7" the first three pieces fill these three fields; the fourth does not stop the
    // load.
    EXPECT_EQ(three->Challenge_Awards1, 4);
    EXPECT_EQ(three->Challenge_Awards2, 5);
    EXPECT_EQ(three->Challenge_AwardsVIP, 6);
}

TEST_F(PlainReaders, LevelsEmptyTableGivesNone) {
    // With nothing loaded there is no last level to fall back to, so callers must still expect
    // null.
    EXPECT_EQ(csvLevelModel::GetLevelDataMax(1), nullptr);
    EXPECT_EQ(csvLevelModel::GetMark_exp(1), std::nullopt);
}

TEST_F(PlainReaders, ShortChallengeAwardsStopTheLoad) {
    WriteTable("/config/level.csv",
               Lines({"Level,Upgrade_exp,Awards,Ticket_Awards,Card_num,Challenge_Awards,Festival_cost,Mark_exp",
                      "1,1,,1,1,1#2#3,1,1", "2,1,,1,1,1#2,1,1"}));
    // Level 2 has only two pieces in Challenge_Awards where three are required. Level 1 was stored
    // before that and stays.
    EXPECT_THROW(csvLevelModel::ReadFromCSV("/config/level.csv"), TableLoadError);
    EXPECT_EQ(csvLevelModel::dict.size(), 1u);
}

TEST_F(PlainReaders, ShopSideMapsBySystemAndPage) {
    const std::string header =
        "Id,Content,Page_type,Product,Discount_product,Price,Discount_price,VIP_points,Daily_bonus,TournamentScore,"
        "Card_num,Isdiscount,Dicount_num,Discount_sales1,Discount_sales2,Discount_sales3,Discount_rate,System_id,"
        "Sale_Deriction,Sale_Mode";
    // The id is worked into the Isdiscount and Discount_rate cells, so a value found in a side map
    // shows both its row and its column.
    auto row = [](int id, int page, int system, const std::string& deriction) {
        return std::to_string(id) + ",c," + std::to_string(page) + ",p,d,4.99,a,b,c,d,e,disc" + std::to_string(id) +
               ",g,h,i,j,rate" + std::to_string(id) + "," + std::to_string(system) + "," + deriction + ",mode";
    };
    WriteTable("/config/shop.csv",
               Lines({header, row(1, 0, 9, "x"), row(2, 1, 22, "3"), row(3, 2, 22, "1"), row(4, 0, 7, "2")}));
    csvShopModel::ReadFromCSV("/config/shop.csv");
    EXPECT_FLOAT_EQ(csvShopModel::GetShopData(1)->Price, 4.99f);
    // System 9 fills the Month maps, system 7 the Lucky maps, and system 22 with Sale_Deriction 1
    // the first ladder map.
    EXPECT_EQ(*csvShopModel::MonthMode.Find(1), "mode");
    EXPECT_EQ(*csvShopModel::MonthDeriction.Find(1), "x");
    EXPECT_EQ(csvShopModel::LuckyMode.size(), 1u);
    EXPECT_EQ(*csvShopModel::LuckyDeriction.Find(4), "2");
    EXPECT_TRUE(csvShopModel::dayMode.empty());
    EXPECT_TRUE(csvShopModel::SupriseMode.empty());
    // System 22 with Sale_Deriction 3 is in no ladder map, only in dict and its page map.
    EXPECT_EQ(csvShopModel::LadderGIftDeriction1.size(), 1u);
    EXPECT_EQ(*csvShopModel::LadderGIftDeriction1.Find(3), "rate3");
    EXPECT_TRUE(csvShopModel::LadderGIftDeriction2.empty());
    // dict1 takes Isdiscount for page 0 and dict2 for page 1; row 3 is on page 2 and so in
    // neither.
    EXPECT_EQ(*csvShopModel::dict2.Find(2), "disc2");
    EXPECT_EQ(*csvShopModel::dict1.Find(1), "disc1");
    EXPECT_FALSE(csvShopModel::dict1.Contains(3));
    EXPECT_FALSE(csvShopModel::dict2.Contains(3));

    csvShopModel::ReadFromCSV("/config/shop.csv");
    EXPECT_EQ(csvShopModel::dict.size(), 4u);
    EXPECT_EQ(csvShopModel::dict1.size(), 2u);
    EXPECT_EQ(csvShopModel::LadderGIftDeriction1.size(), 1u);
}

TEST_F(PlainReaders, MiniGameListsAreRebuiltAndPresenceChecked) {
    // Only game 12 gets a bundle file, at MiNiGame/id/id.abpack. It has to be there before the
    // load, which fills the list of games present.
    dir.Write("MiNiGame/12/12.abpack", "bundle");
    WriteTable("/config/mini.csv", Lines({"gameID,gameName,open,Rate,ShowPrefab", "12,a,1,1,p", "13,b,1,1,p"}));
    csvMod_minigame::ReadFromCSV("/config/mini.csv");
    csvMod_minigame::ReadFromCSV("/config/mini.csv");
    // Lists have no keys to replace by: if the second load did not start them again, there would
    // be four entries here.
    EXPECT_EQ(csvMod_minigame::DataArr.size(), 2u);
    ASSERT_EQ(csvMod_minigame::LocalExistArr.size(), 1u);
    EXPECT_EQ(csvMod_minigame::LocalExistArr[0]->Id, 12);
    EXPECT_EQ(csvMod_minigame::GetItemData(12)->ShowPrefabABLocalPath, "MiNiGame/12/12.abpack");
    EXPECT_TRUE(csvMod_minigame::GetItemData(12)->isExist);
    EXPECT_FALSE(csvMod_minigame::GetItemData(13)->isExist);
}

TEST_F(PlainReaders, OpeningItemsKeepEmptyPieces) {
    WriteTable("/config/o.csv", Lines({"CardNumber,Base_DropRate,Activity_DropRate,Chest_Rate", "4,10|20|,,1"}));
    csOpeningItemsModel::ReadFromCSV("/config/o.csv");
    const auto items = csOpeningItemsModel::GetOpeningItemsId(4);
    ASSERT_NE(items, nullptr);
    // A trailing separator gives a last empty piece, and an empty cell gives one empty piece
    // instead of an empty list, so positions in the list still match those in the cell.
    EXPECT_EQ(items->Base_DropRate, (std::vector<std::string>{"10", "20", ""}));
    EXPECT_EQ(items->Activity_DropRate, (std::vector<std::string>{""}));
}

TEST_F(PlainReaders, UserBehaviourGivesTheLaterRowOfTheSameTypeAndId) {
    WriteTable("/config/u.csv", Lines({"Id,Type,Value", "1,2,0.5", "1,2,1.5", "1,3,9", "2,2,4"}));
    csvUserBehaviorModel::ReadFromCSV("/config/u.csv");
    // Rows are told apart by Type and Id together; Id 1 under Type 3 keeps its own value, 9.
    EXPECT_FLOAT_EQ(csvUserBehaviorModel::GetItemData(2, 1)->Value, 1.5f);
    EXPECT_FLOAT_EQ(csvUserBehaviorModel::GetItemData(3, 1)->Value, 9.0f);
    EXPECT_EQ(csvUserBehaviorModel::GetItemData(4, 1), nullptr);
    EXPECT_EQ(csvUserBehaviorModel::GetItemData(3, 2), nullptr);
    // Both rows with Type 2 and Id 1 remain stored beside Id 2, which makes three; the later one
    // wins in the lookup, not by replacing the earlier.
    EXPECT_EQ(csvUserBehaviorModel::dict.Find(2)->size(), 3u);
}

TEST_F(PlainReaders, ActivitiesBySystemButtonAndCondition) {
    WriteTable("/config/act.csv", Lines({"Id,Name,SysId,Multiple,Condition,ItemId,Time", "5,e,40,1,1,a#b,1",
                                         "3,c,40,1,0,x,1", "4,d,41,1,2,y,1"}));
    csvMod_Activity::ReadFromCSV("/config/act.csv");
    EXPECT_EQ(csvMod_Activity::GetModelWithSystemUIId(40)->Id, 5);  // first in table order
    EXPECT_EQ(csvMod_Activity::GetModelWithSystemUIId(99), nullptr);
    EXPECT_EQ(csvMod_Activity::GetItemid_arr(5), (std::vector<std::string>{"a", "b"}));
    // Row 3 does have an ItemId, but its Condition is 0 and not 1, so no list is given, just as
    // for the unknown id 9.
    EXPECT_EQ(csvMod_Activity::GetItemid_arr(3), std::nullopt);
    EXPECT_EQ(csvMod_Activity::GetItemid_arr(9), std::nullopt);
}

}  // namespace
