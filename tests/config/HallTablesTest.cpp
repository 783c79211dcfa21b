// Map level and hall system button tables: holiday levels, reward parsers, offer configurations and the
// random draws with scripted engine::Random.
#include "config/csvBigMapModel.h"
#include "base/AppState.h"
#include "config/CsvMgr.h"
#include "config/csvSystemUIBtnModel.h"

#include "support/config/ConfigFixture.h"

namespace {

using namespace bingo;
using configtest::ConfigTest;

// The rows in the map tests must supply these ten cells in this order. A row with fewer would be
// dropped by the CSV parser before the table code sees it.
const std::string kMapHeader = "Id,Name,Server_Type,Ball_Type,Event_id,Play_type,Card_pos,Map_Type,mark_exp,mark_score";
const std::string kButtonHeader =
    "Id,ModelPrefabName,ShowPrefab,Name,Type,Appear_type,Appear_tech,Config_type,Config_load,Marketingads_num,"
    "Openingtime,RecommendPrefabName,ShowPrefabABLocalPath,RecommendPrefabABLocalPath,Position,"
    "GiftPackageForActiveSysId";

// Builds one row for the 16 columns of kButtonHeader. The type argument fills Config_type, while
// the column named Type is fixed at 1. The tail supplies Position and GiftPackageForActiveSysId,
// so it must begin with a comma and hold two of them; the default leaves both cells empty. A comma
// in the load text would shift the cells after it.
std::string Button(int id, int type, const std::string& load, const std::string& tail = ",,") {
    return std::to_string(id) + ",m,s,n,1,1,t," + std::to_string(type) + "," + load + ",0,0,,a,b" + tail;
}

// Fields are inserted in the order Type, Id, Num because Same compares the pairs in sequence.
BaseRewardModel Reward(int type, int id, int num) {
    BaseRewardModel reward;
    reward.InsertOrAssign("Type", type);
    reward.InsertOrAssign("Id", id);
    reward.InsertOrAssign("Num", num);
    return reward;
}

// Two absent rewards count as equal, and an absent one differs from any present one. Present
// rewards must match in keys, values and order.
bool Same(const std::optional<BaseRewardModel>& a, const std::optional<BaseRewardModel>& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    std::vector<std::pair<std::string, int>> left(a->begin(), a->end()), right(b->begin(), b->end());
    return left == right;
}

class BigMap : public ConfigTest {};

// The table has two rows with Id 1, and it is loaded twice. The later row wins in the lookups by
// Id, giving three levels from four rows, and neither the repeated Id nor the second load adds a
// level to the holiday list a second time.
TEST_F(BigMap, LoadFillsHolidaysOncePagesAndCardPositions) {
    WriteTable("/config/map.csv", Lines({kMapHeader, "1,a,1,1,10,1,1#2#3,2,5,6", "1,a2,1,1,11,1,4,2,5,6",
                                         "2,b,1,1,12,1,5,1,5,6", "3,c,1,1,13,1,6,2,5,6"}));
    // Page 4 is set before loading so that the check for page 1 below shows the load overwriting
    // it.
    Player::AddPageInfo(3, 4);
    csvBigMapModel::ReadFromCSV("/config/map.csv");
    csvBigMapModel::ReadFromCSV("/config/map.csv");
    // Levels 1 and 3 have Map_Type 2 and are listed as holidays; level 2 has Map_Type 1 and is
    // not.
    ASSERT_EQ(csvBigMapModel::GetHolidayArr().size(), 2u);
    EXPECT_EQ(csvBigMapModel::GetHolidayArr()[0]->Id, 1);
    EXPECT_EQ(csvBigMapModel::GetHolidayArr()[1]->Id, 3);
    EXPECT_EQ(csvBigMapModel::GetBigMapCount(), 3);
    EXPECT_EQ(csvBigMapModel::GetBigMapData(1)->Name, "a2");
    EXPECT_EQ(csvBigMapModel::GetEvent_id(2), 12);
    EXPECT_EQ(csvBigMapModel::GetEvent_id(99), -1);
    // The Card_pos of the second row, "4", replaces the "1#2#3" of the first instead of being
    // added to it. An unknown level gives nullopt, not an empty list.
    EXPECT_EQ(csvBigMapModel::GetCard_pos(1), (std::vector<int>{4}));
    EXPECT_EQ(csvBigMapModel::GetCard_pos(99), std::nullopt);
    EXPECT_EQ(Player::GetPageInfo(3), 1);
    EXPECT_EQ(*csvBigMapModel::name.Find(0), " ");
    EXPECT_EQ(csvBigMapModel::name.size(), 1u);
    // The sum is looked up in scaleID, which the load leaves without an entry for level 1; -1
    // stands for a missing one.
    EXPECT_EQ(csvBigMapModel::Getcard_sum(1), -1);
    csvBigMapModel::scaleID.InsertOrAssign(1, 9);
    EXPECT_EQ(csvBigMapModel::Getcard_sum(1), 9);
}

// A reward is three numbers joined by "#". The wrong number of parts gives an absent reward, but a
// part that is not a number throws, so callers have two kinds of bad input to handle.
TEST_F(BigMap, RewardParsers) {
    EXPECT_TRUE(Same(csvBigMapModel::CreateBaseRewardModel("1#2#3"), Reward(1, 2, 3)));
    EXPECT_EQ(csvBigMapModel::CreateBaseRewardModel("1#2"), std::nullopt);
    EXPECT_EQ(csvBigMapModel::CreateBaseRewardModel("1#2#3#4"), std::nullopt);
    EXPECT_EQ(csvBigMapModel::CreateBaseRewardModel(""), std::nullopt);
    EXPECT_THROW(csvBigMapModel::CreateBaseRewardModel("1#x#3"), TableLoadError);

    BigMapModel level;
    // "*" separates the rows and "|" the parts within a row, where the first part is the row
    // number and the rest are rewards. Row 1 thus gets 1#2#100 and 3#4#1, and row 2 gets 1#2#200
    // and the incomplete 5#6.
    csvBigMapModel::HandleProgressRewardStr(level, "1|1#2#100|3#4#1*2|1#2#200|5#6");
    ASSERT_EQ(level.progress_rewardDic.size(), 2u);
    const RewardList& row1 = *level.progress_rewardDic.Find(1);
    ASSERT_EQ(row1.size(), 2u);
    EXPECT_TRUE(Same(row1[0], Reward(1, 2, 100)));
    EXPECT_TRUE(Same(row1[1], Reward(3, 4, 1)));
    const RewardList& row2 = *level.progress_rewardDic.Find(2);
    ASSERT_EQ(row2.size(), 2u);
    EXPECT_TRUE(Same(row2[0], Reward(1, 2, 200)));
    EXPECT_EQ(row2[1], std::nullopt);  // malformed reward: an absent slot

    BigMapModel bad;
    // The first row is stored before the "x" of the second fails as a row number. The level is
    // left half filled after the exception, as the size of 1 shows.
    EXPECT_THROW(csvBigMapModel::HandleProgressRewardStr(bad, "1|1#2#3*x|1#2#3"), TableLoadError);
    EXPECT_EQ(bad.progress_rewardDic.size(), 1u);
    EXPECT_THROW(csvBigMapModel::HandleProgressRewardStr(bad, ""), TableLoadError);

    BigMapModel complete;
    // Pages are separated by "|" and counted from 1, and the rewards of a page follow its "*".
    // Page 2 of this text is "0*4#5#6", which gives the single reward 4#5#6.
    csvBigMapModel::HandleCompleteRewardStr(complete, "0*1#2#3|0*4#5#6", 2);
    ASSERT_EQ(complete.Complete_rewardArr.size(), 1u);
    EXPECT_TRUE(Same(complete.Complete_rewardArr[0], Reward(4, 5, 6)));
    // A page outside 1 to 2 empties the list. The reward from the previous call disappears, so
    // each call replaces the list rather than adding to it.
    for (int page : {3, 0, -1}) {
        csvBigMapModel::HandleCompleteRewardStr(complete, "0*1#2#3|0*4#5#6", page);
        EXPECT_TRUE(complete.Complete_rewardArr.empty()) << page;
    }
    csvBigMapModel::HandleCompleteRewardStr(complete, "0", 1);
    EXPECT_TRUE(complete.Complete_rewardArr.empty());
    // As in the progress rewards, a malformed reward keeps its place as an absent slot.
    csvBigMapModel::HandleCompleteRewardStr(complete, "0*1#2", 1);
    ASSERT_EQ(complete.Complete_rewardArr.size(), 1u);
    EXPECT_EQ(complete.Complete_rewardArr[0], std::nullopt);
}

// The rewards are parsed straight into the stored level, and the getters then find them through
// its Id. A null pointer means that the level or the row is unknown. Level 4 has been given no
// complete rewards, yet its list is not null.
TEST_F(BigMap, RewardGettersThroughTheLevel) {
    WriteTable("/config/map.csv", Lines({kMapHeader, "4,a,1,1,10,1,1,1,5,6"}));
    csvBigMapModel::ReadFromCSV("/config/map.csv");
    csvBigMapModel::HandleProgressRewardStr(*csvBigMapModel::GetBigMapData(4), "3|1#2#3");
    ASSERT_NE(csvBigMapModel::GetRowProgressRewardArr(4, 3), nullptr);
    EXPECT_EQ(csvBigMapModel::GetRowProgressRewardArr(4, 3)->size(), 1u);
    EXPECT_EQ(csvBigMapModel::GetRowProgressRewardArr(4, 1), nullptr);
    EXPECT_EQ(csvBigMapModel::GetRowProgressRewardArr(5, 3), nullptr);
    EXPECT_NE(csvBigMapModel::GetCompleteRewardArr(4), nullptr);
    EXPECT_EQ(csvBigMapModel::GetCompleteRewardArr(5), nullptr);
}

class SystemButtons : public ConfigTest {
protected:
    // Writes a one-row table, loads it and returns the last entry of dict. The path is the same
    // each time, so a second call within a test needs CsvMgr::ResetStatics first; otherwise the
    // cached table of the first call is loaded again. If the Id is reused as well, the button
    // table has to be reset too.
    std::shared_ptr<SystemUIBtnModel> LoadOne(const std::string& row) {
        WriteTable("/config/btn.csv", Lines({kButtonHeader, row}));
        csvSystemUIBtnModel::ReadFromCSV("/config/btn.csv");
        return csvSystemUIBtnModel::dict.empty() ? nullptr : csvSystemUIBtnModel::dict.back().second;
    }
};

// Empty number cells load as 0 and an empty text cell as an empty string, so a blank optional
// column does not stop the load.
TEST_F(SystemButtons, OptionalColumnsKeepTheirEmptyValues) {
    auto button = LoadOne(Button(1, -1, "", ",,"));
    EXPECT_EQ(button->Position, 0);
    EXPECT_EQ(button->GiftPackageForActiveSysId, 0);
    EXPECT_EQ(button->RecommendPrefabName, "");
    AppState::ResetStatics();
        CsvMgr::ResetStatics();
    button = LoadOne(Button(2, -1, "", ",7,8"));
    EXPECT_EQ(button->Position, 7);
    EXPECT_EQ(button->GiftPackageForActiveSysId, 8);
    EXPECT_EQ(button->Config_type, SystemUIConfigType::SystemUIConfigType_None);
}

// An entry reads consumption type, needed number, package id. "bad" is skipped and the others are
// sorted by needed number: 1 (id 13), 2 (id 12), 5.5 (id 11). With no grade set, no condition is
// met and the answer is 0.
TEST_F(SystemButtons, DailyPackagesSortedAndPickedByPlayerState) {
    const auto button = LoadOne(Button(3, 2, "0#5.5#11|1#2#12|bad|9#1#13"));
    ASSERT_EQ(button->DailyDiscountPackageModelArr.size(), 3u);
    EXPECT_FLOAT_EQ(button->DailyDiscountPackageModelArr[0].needNum, 1.0f);
    EXPECT_FLOAT_EQ(button->DailyDiscountPackageModelArr[1].needNum, 2.0f);
    EXPECT_FLOAT_EQ(button->DailyDiscountPackageModelArr[2].needNum, 5.5f);
    EXPECT_EQ(csvSystemUIBtnModel::GetDailyDiscountPackageModelWithConsumptionTypeAndNeedNum(*button), 0);
    // Type 1 is compared with the amount grade, and 3 reaches the needed 2, so package 12 is
    // picked.
    Player::userConsumptionAmountGrade = 3;
    EXPECT_EQ(csvSystemUIBtnModel::GetDailyDiscountPackageModelWithConsumptionTypeAndNeedNum(*button), 12);
    // The amount grade goes back to 0 so that package 12 no longer qualifies; the frequency grade
    // of 6 then reaches the 5.5 of package 11.
    Player::userConsumptionAmountGrade = 0;
    Player::userConsumptionFrequencyGrade = 6;
    EXPECT_EQ(csvSystemUIBtnModel::GetDailyDiscountPackageModelWithConsumptionTypeAndNeedNum(*button), 11);
}

// Ties each consumption type from 0 to 5 to the player value it is compared with. The needed
// number is 4 and the value is set to exactly 4, so reaching the limit is enough.
TEST_F(SystemButtons, DailyConditionsByConsumptionType) {
    struct Case {
        int type;
        std::function<void()> set;
    };
    const Case cases[] = {
        {0, [] { Player::userConsumptionFrequencyGrade = 4; }},
        {1, [] { Player::userConsumptionAmountGrade = 4; }},
        {2, [] { Player::userWorth = 4; }},
        {3, [] { Player::WarningOfConsumptionInterval = 4; }},
        {4, [] { Player::LoginIntervalEarlyWarning = 4; }},
        {5, [] { Player::lastConsumePrice = 4.0; }},
    };
    for (const auto& c : cases) {
        // The cases share the path and the button Id, so the player values, the cached table and
        // the button table must all be cleared before the next load.
        Player::ResetStatics();
        AppState::ResetStatics();
        CsvMgr::ResetStatics();
        csvSystemUIBtnModel::ResetStatics();
        const auto button = LoadOne(Button(4, 2, std::to_string(c.type) + "#4#77"));
        // Checked before the value is set, to show that the package is not given away
        // unconditionally.
        EXPECT_EQ(csvSystemUIBtnModel::GetDailyDiscountPackageModelWithConsumptionTypeAndNeedNum(*button), 0) << c.type;
        c.set();
        EXPECT_EQ(csvSystemUIBtnModel::GetDailyDiscountPackageModelWithConsumptionTypeAndNeedNum(*button), 77) << c.type;
    }
}

// Entries are id*weight, and the draw picks the first entry whose running total reaches it. The
// totals are 30, 60 and 100, so 30 still gives 101, 31 gives 102 and 61 gives 103.
TEST_F(SystemButtons, LuckyPackageDrawOverTheFirstFiveEntries) {
    const auto button = LoadOne(Button(6, 1, "101*30|102*30|103*40"));
    struct Draw {
        double r;
        int id;
    };
    for (const Draw& d : {Draw{1, 101}, Draw{30, 101}, Draw{31, 102}, Draw{61, 103}, Draw{99, 103}}) {
        engine::Random::Script({d.r});
        EXPECT_EQ(csvSystemUIBtnModel::GetLimitedTimeLuckyPpackageModelWithId(*button), d.id) << d.r;
        // One call uses up exactly one random number.
        EXPECT_EQ(engine::Random::ScriptedLeft(), 0u);
    }
    AppState::ResetStatics();
        CsvMgr::ResetStatics();
    const auto six = LoadOne(Button(7, 1, "1*10|2*10|3*10|4*10|5*10|6*10"));
    // Five entries of weight 10 reach a total of 50, so a draw of 50 gives the fifth. A draw of 51
    // would fall to the sixth if it were looked at, but the answer is 0, as it is for 99.
    engine::Random::Script({50, 51, 99});
    EXPECT_EQ(csvSystemUIBtnModel::GetLimitedTimeLuckyPpackageModelWithId(*six), 5);
    EXPECT_EQ(csvSystemUIBtnModel::GetLimitedTimeLuckyPpackageModelWithId(*six), 0);
    EXPECT_EQ(csvSystemUIBtnModel::GetLimitedTimeLuckyPpackageModelWithId(*six), 0);
    // Another configuration type never draws.
    engine::Random::Script({1});
    // The scripted number is still there afterwards, which shows that no draw took place.
    EXPECT_EQ(csvSystemUIBtnModel::GetLimitedTimeLuckyPpackageModelWithId(SystemUIBtnModel{}), 0);
    EXPECT_EQ(engine::Random::ScriptedLeft(), 1u);
}

// The running totals are 1, 99 and 100. An entry that begins above 99 cannot be drawn, even though
// the weights add up to 100.
TEST_F(SystemButtons, LuckyDrawsStayBetweenOneAndNinetyNine) {
    const auto button = LoadOne(Button(6, 1, "101*1|102*98|103*1"));
    // A fixed seed makes the sequence of draws the same on each run.
    engine::Random::Seed(7);
    for (int i = 0; i < 2000; ++i) {
        // 103 would need a draw of 100.
        EXPECT_NE(csvSystemUIBtnModel::GetLimitedTimeLuckyPpackageModelWithId(*button), 103);
    }
}

// The draw is an index from 0 into the "#" list, so 0, 1 and 2 give the three ids in order. An
// unknown button and a button with an emptied list both give 0.
TEST_F(SystemButtons, MonthlyPackageDrawCoversEveryEntry) {
    LoadOne(Button(8, 3, "501#502#503"));
    engine::Random::Script({0, 1, 2});
    EXPECT_EQ(csvSystemUIBtnModel::GetMonthlyDiscountPackageModelId(8), 501);
    EXPECT_EQ(csvSystemUIBtnModel::GetMonthlyDiscountPackageModelId(8), 502);
    EXPECT_EQ(csvSystemUIBtnModel::GetMonthlyDiscountPackageModelId(8), 503);
    EXPECT_EQ(csvSystemUIBtnModel::GetMonthlyDiscountPackageModelId(99), 0);
    // Clears the list in the stored button itself, which the next call then reads.
    csvSystemUIBtnModel::GetItemData(8)->MonthlyDiscountPackageModelArr.clear();
    EXPECT_EQ(csvSystemUIBtnModel::GetMonthlyDiscountPackageModelId(8), 0);
}

TEST_F(SystemButtons, MonthlyPackageWithOneEntryAlwaysGivesIt) {
    LoadOne(Button(8, 3, "700"));
    engine::Random::Seed(3);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(csvSystemUIBtnModel::GetMonthlyDiscountPackageModelId(8), 700);
}

// An entry reads warning value, grade, configure number, and the dictionary is keyed by the grade.
// "x#y" has too few parts and is skipped, leaving two entries. GetDiscountMallConfigure works on
// the button with Id 5 and uses the player's login interval value as the grade: 2 leads to 8, and
// 3 has no entry and gives 0.
TEST_F(SystemButtons, DiscountMallByGradeAndButtonFive) {
    const auto mall = LoadOne(Button(5, 0, "100#1#7|200#2#8|x#y"));
    ASSERT_EQ(mall->DiscountMallModelDic.size(), 2u);
    const auto* grade2 = csvSystemUIBtnModel::GetDiscountMallModelWithGrade(*mall, 2);
    ASSERT_NE(grade2, nullptr);
    EXPECT_EQ(grade2->ConsumptionWarningValue, 200);
    EXPECT_EQ(grade2->configure, 8);
    EXPECT_EQ(csvSystemUIBtnModel::GetDiscountMallModelWithGrade(*mall, 3), nullptr);

    Player::LoginIntervalEarlyWarning = 2;
    EXPECT_EQ(csvSystemUIBtnModel::GetDiscountMallConfigure(), 8);
    Player::LoginIntervalEarlyWarning = 3;
    EXPECT_EQ(csvSystemUIBtnModel::GetDiscountMallConfigure(), 0);

    // The same grades on a button of another type are not a discount mall.
    SystemUIBtnModel other = *mall;
    // The copy keeps its dictionary entries, so the null result below comes from the type check
    // alone.
    other.Config_type = SystemUIConfigType::SystemUIConfigType_MonthlyDiscountPackage;
    EXPECT_EQ(csvSystemUIBtnModel::GetDiscountMallModelWithGrade(other, 2), nullptr);
}

// Button 6 does hold an entry for grade 1, which is the player's grade, so the 0 comes from the
// absence of a button with Id 5.
TEST_F(SystemButtons, DiscountMallConfigureWithoutButtonFiveIsZero) {
    LoadOne(Button(6, 0, "100#1#7"));
    Player::LoginIntervalEarlyWarning = 1;
    EXPECT_EQ(csvSystemUIBtnModel::GetDiscountMallConfigure(), 0);
}

// A second entry for grade 1 throws instead of replacing the first. Rows before the bad one stay
// loaded and the bad one is not stored, so the table is partly filled after the exception.
TEST_F(SystemButtons, RepeatedGradeInOneCellStopsTheLoad) {
    WriteTable("/config/btn.csv", Lines({kButtonHeader, Button(1, -1, ""), Button(5, 0, "100#1#7|200#1#8")}));
    EXPECT_THROW(csvSystemUIBtnModel::ReadFromCSV("/config/btn.csv"), TableLoadError);
    EXPECT_NE(csvSystemUIBtnModel::GetItemData(1), nullptr);
    EXPECT_EQ(csvSystemUIBtnModel::GetItemData(5), nullptr);
}

}  // namespace
