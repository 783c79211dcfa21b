// One harness for every table reader's shared rules: found by class name, duplicate keys (replace or keep
// first), a missing column and a cell that does not parse stop the load with the earlier rows kept.
#include "config/CsvActivity_PiggyBankModel.h"
#include "config/csOpeningItemsModel.h"
#include "config/csvAchievementModel.h"
#include "config/csvActiveBtnModel.h"
#include "config/csvAllVersionModel.h"
#include "config/csvAttributeModel.h"
#include "config/csvBetChangeModel.h"
#include "config/csvBigMapModel.h"
#include "config/csvBottomGameBtnModel.h"
#include "config/csvIpModel.h"
#include "config/csvItemModel.h"
#include "config/csvLevelModel.h"
#include "config/csvMod_Activity.h"
#include "config/csvMod_minigame.h"
#include "config/csvRewardModel.h"
#include "config/csvShopModel.h"
#include "config/csvSystemPlayBtnModel.h"
#include "config/csvSystemUIBtnModel.h"
#include "config/csvUserBehaviorModel.h"

#include "support/config/ConfigFixture.h"

#include <functional>
#include <optional>

namespace {

using namespace bingo;
using configtest::ConfigTest;

// How to write a row of a reader's table with a key and a marker, and how to read the marker back.
struct ReaderCase {
    // The name under which the reader is registered. It also goes into the path of the test's
    // table, which keeps the readers' files apart.
    const char* reader;
    // Column names are matched as text, so they are written with the exact spelling the reader
    // asks for.
    std::string header;
    // Puts the key and the marker into otherwise fixed cells that parse, so a load that fails in
    // these tests fails because of the key or the header.
    std::function<std::string(const std::string& key, const std::string& mark)> row;
    // Gives none when the key has no row, which the tests use to show that a row was not stored.
    std::function<std::optional<std::string>(const std::string& key)> markOf;
    // True for csOpeningItemsModel and csvRewardModel, where a second row with the same key is
    // ignored; for the others the later row wins.
    bool keepFirst;
    bool keyIsText;  // a key that any text satisfies has no parse error to test
};

// Callers name P themselves, because it cannot be deduced from a lambda passed as a std::function.
template <class P>
std::optional<std::string> Mark(const P& model, std::function<std::string(const P&)> field) {
    // A null row becomes none, which keeps "no such row" apart from a row whose marked cell is
    // empty.
    if (!model) return std::nullopt;
    return field(model);
}

// Most getters take an int. This accepts trailing text, so "2x" would become 2; the tests
// therefore look up plain numbers only.
int Key(const std::string& key) { return std::stoi(key); }

// One entry for each reader under test, built anew at each call. A new reader needs an entry here,
// or the count in the registration test no longer fits. The marker goes into a cell that a getter
// or map can give back unchanged, which is a different column from reader to reader.
std::vector<ReaderCase> Cases() {
    return {
        {"CsvActivity_PiggyBankModel", "Phase,Coin,Reward,Goods,Price,Rate",
         [](auto& k, auto& m) { return k + ",5," + m + ",g,p,r"; },
         [](auto& k) { return Mark<std::shared_ptr<Activity_PiggyBankModel>>(CsvActivity_PiggyBankModel::GetActivity_PiggyBankModel(Key(k)), [](auto& p) { return p->Reward; }); },
         false, false},
        {"csOpeningItemsModel", "CardNumber,Base_DropRate,Activity_DropRate,Chest_Rate",
         [](auto& k, auto& m) { return k + "," + m + "|1,2|3,4"; },
         [](auto& k) { return Mark<std::shared_ptr<OpeningItems>>(csOpeningItemsModel::GetOpeningItemsId(Key(k)), [](auto& p) { return p->Base_DropRate.at(0); }); },
         true, false},
        {"csvAchievementModel", "Id,Name,Mainline,Unlock_level,Rank_num,Achievement_type,Complete_awards",
         [](auto& k, auto& m) { return k + "," + m + ",1,2,3,t,c"; },
         [](auto& k) { return Mark<std::shared_ptr<AchievementModel>>(csvAchievementModel::GetAchievementDataWithId(Key(k)), [](auto& p) { return p->Name; }); },
         false, false},
        {"csvActiveBtnModel", "Id,ModelPrefabName,ActiveName,ShowPrefab",
         [](auto& k, auto& m) { return k + ",p," + m + ",s"; },
         [](auto& k) { return Mark<std::shared_ptr<ActiveBtnModel>>(csvActiveBtnModel::GetItemData(Key(k)), [](auto& p) { return p->ActiveName; }); },
         false, false},
        {"csvAttributeModel", "Id,Name", [](auto& k, auto& m) { return k + "," + m; },
         [](auto& k) { return Mark<std::shared_ptr<AttributeModel>>(csvAttributeModel::GetAttributeData(Key(k)), [](auto& p) { return p->Name; }); },
         false, false},
        {"csvBetChangeModel", "Id,Name,Unlock_level,Bet_num", [](auto& k, auto& m) { return k + "," + m + ",1,2"; },
         [](auto& k) { return Mark<std::shared_ptr<BetChangeModel>>(csvBetChangeModel::GetBetChangeData(Key(k)), [](auto& p) { return p->Name; }); },
         false, false},
        {"csvBottomGameBtnModel", "Id,BtnImageName,RootAssetName,SceneAssetName,SceneName",
         [](auto& k, auto& m) { return k + ",b,r,s," + m; },
         [](auto& k) { return Mark<std::shared_ptr<BottomGameBtnModel>>(csvBottomGameBtnModel::GetBigMapData(Key(k)), [](auto& p) { return p->SceneName; }); },
         false, false},
        {"csvItemModel", "Id,Name,Rate_type,Rate", [](auto& k, auto& m) { return k + "," + m + ",1,2"; },
         [](auto& k) { return Mark<std::shared_ptr<ItemModel>>(csvItemModel::GetItemData(Key(k)), [](auto& p) { return p->Name; }); },
         false, false},
        {"csvLevelModel", "Level,Upgrade_exp,Awards,Ticket_Awards,Card_num,Challenge_Awards,Festival_cost,Mark_exp",
         [](auto& k, auto& m) { return k + ",10," + m + ",1,2,1#2#3,4,5#6"; },
         [](auto& k) -> std::optional<std::string> {
             // Looks into the map directly, because GetLevelData answers an unknown level with the
             // last one and would give a marker for key 9 where none is expected.
             const auto* p = csvLevelModel::dict.Find(Key(k));
             if (p == nullptr) return std::nullopt;
             // The map's Find gives a pointer to the stored shared pointer, hence the two steps to
             // the row.
             return (*p)->Awards;
         },
         false, false},
        {"csvMod_Activity", "Id,Name,SysId,Multiple,Condition,ItemId,Time",
         [](auto& k, auto& m) { return k + "," + m + ",1,2,1,a#b,9"; },
         [](auto& k) { return Mark<std::shared_ptr<ActivityModel>>(csvMod_Activity::GetItemData(Key(k)), [](auto& p) { return p->Name; }); },
         false, false},
        {"csvMod_minigame", "gameID,gameName,open,Rate,ShowPrefab", [](auto& k, auto& m) { return k + "," + m + ",1,2,s"; },
         [](auto& k) { return Mark<std::shared_ptr<MiNiGameModel>>(csvMod_minigame::GetItemData(Key(k)), [](auto& p) { return p->gameName; }); },
         false, false},
        {"csvRewardModel", "Id,Content,RewardList,RandomRange", [](auto& k, auto& m) { return k + "," + m + ",l,r"; },
         [](auto& k) { return Mark<std::shared_ptr<RewardModel>>(csvRewardModel::GetItemData(Key(k)), [](auto& p) { return p->Content; }); },
         true, false},
        {"csvShopModel",
         "Id,Content,Page_type,Product,Discount_product,Price,Discount_price,VIP_points,Daily_bonus,TournamentScore,"
         "Card_num,Isdiscount,Dicount_num,Discount_sales1,Discount_sales2,Discount_sales3,Discount_rate,System_id,"
         "Sale_Deriction,Sale_Mode",
         [](auto& k, auto& m) { return k + "," + m + ",0,p,d,1.99,a,b,c,d,e,f,g,h,i,j,k,0,s,t"; },
         [](auto& k) { return Mark<std::shared_ptr<ShopModel>>(csvShopModel::GetShopData(Key(k)), [](auto& p) { return p->Content; }); },
         false, false},
        {"csvSystemPlayBtnModel", "Id,BtnImageName,SystemPlayName,ShowPrefab",
         [](auto& k, auto& m) { return k + ",b," + m + ",s"; },
         [](auto& k) { return Mark<std::shared_ptr<SystemPlayBtnModel>>(csvSystemPlayBtnModel::GetBigMapData(Key(k)), [](auto& p) { return p->SystemPlayName; }); },
         false, false},
        {"csvUserBehaviorModel", "Id,Type,Value", [](auto& k, auto& m) { return k + ",3," + m; },
         [](auto& k) { return Mark<std::shared_ptr<UserBehaviorModel>>(csvUserBehaviorModel::GetItemData(3, Key(k)), [](auto& p) { return std::to_string(static_cast<int>(p->Value)); }); },
         false, false},
        {"csvIpModel",
         "Id,GameManagerHostUrl,HallIp,HallPort,IconUrl,SocialContactIp,SocialContactPort,ChatIp,ChatPort,ChatChannel,"
         "ClubCallBallIp,ClubCallBallPort,ClubCallBallChannel,HeadIconUrl",
         [](auto& k, auto& m) { return k + ",https://res," + m + ",9000,https://icon,,,c,5672,g,cb,5673,cc,https://head"; },
         [](auto& k) { return Mark<std::shared_ptr<IpModel>>(csvIpModel::GetIpModelData(Key(k)), [](auto& p) { return p->HallIp; }); },
         false, false},
        {"csvAllVersionModel", "FileName,ABManifestName,Version", [](auto& k, auto& m) { return "dir/f" + k + ",m," + m; },
         [](auto& k) { return Mark<std::shared_ptr<AllVersionModel>>(csvAllVersionModel::GetItemData("dir/f" + k), [](auto& p) { return p->Version; }); },
         false, true},
        {"csvBigMapModel", "Id,Name,Server_Type,Ball_Type,Event_id,Play_type,Card_pos,Map_Type,mark_exp,mark_score",
         [](auto& k, auto& m) { return k + "," + m + ",1,2,3,4,1#2#3,1,5,6"; },
         [](auto& k) { return Mark<std::shared_ptr<BigMapModel>>(csvBigMapModel::GetBigMapData(Key(k)), [](auto& p) { return p->Name; }); },
         false, false},
        {"csvSystemUIBtnModel",
         "Id,ModelPrefabName,ShowPrefab,Name,Type,Appear_type,Appear_tech,Config_type,Config_load,Marketingads_num,"
         "Openingtime,RecommendPrefabName,ShowPrefabABLocalPath,RecommendPrefabABLocalPath,Position,GiftPackageForActiveSysId",
         [](auto& k, auto& m) { return k + ",p,s," + m + ",1,2,t,-1,,3,4,,a,b,,"; },
         [](auto& k) { return Mark<std::shared_ptr<SystemUIBtnModel>>(csvSystemUIBtnModel::GetItemData(Key(k)), [](auto& p) { return p->Name; }); },
         false, false},
    };
}

// Finds a reader by its registered name and runs it, so the rules are tested along the route that
// uses names instead of direct calls. The rows end up in the reader's own statics, where markOf
// looks for them.
class ReaderRules : public ConfigTest {
protected:
    void Load(const ReaderCase& c, const std::string& path) {
        const auto* load = CsvReaderRegistry::FindOperation(c.reader, "ReadFromCSV");
        // A failed ASSERT leaves only this helper; the calling test goes on and checks the markers
        // all the same.
        ASSERT_NE(load, nullptr) << c.reader;
        (*load)(path);
    }
};

TEST_F(ReaderRules, EveryReaderIsRegisteredByClassName) {
    const auto cases = Cases();
    // The equal count, together with the name check below, means that no reader is registered
    // without having its case here.
    EXPECT_EQ(CsvReaderRegistry::ClassNames().size(), cases.size());
    for (const auto& c : cases) EXPECT_TRUE(CsvReaderRegistry::Has(c.reader)) << c.reader;
    // An unknown class and an unknown operation of a known class both answer null, so a caller has
    // to test the pointer before the call.
    EXPECT_EQ(CsvReaderRegistry::FindOperation("csvNoSuchModel", "ReadFromCSV"), nullptr);
    EXPECT_EQ(CsvReaderRegistry::FindOperation("csvLevelModel", "Other"), nullptr);
}

TEST_F(ReaderRules, RepeatedKeysReplaceOrKeepTheFirstRow) {
    for (const auto& c : Cases()) {
        // A path of its own for each reader, since a repeated load of one path is answered from
        // the cache.
        const std::string path = std::string("/config/") + c.reader + ".csv";
        // Key 1 comes twice with another key between, so the two markers 11 and 22 tell which row
        // was kept. Markers are digits because csvUserBehaviorModel stores its marker as a number:
        // "22" is read as 22.0 and goes back to "22" through an int.
        WriteTable(path, Lines({c.header, c.row("1", "11"), c.row("2", "33"), c.row("1", "22")}));
        Load(c, path);
        EXPECT_EQ(c.markOf("1"), std::optional<std::string>(c.keepFirst ? "11" : "22")) << c.reader;
        EXPECT_EQ(c.markOf("2"), std::optional<std::string>("33")) << c.reader;
        // Key 9 is in no row, which rules out a getter that answers with some other row.
        EXPECT_EQ(c.markOf("9"), std::nullopt) << c.reader;
        // A second load of the same path in one run answers from the cache and ends with the same rows.
        Load(c, path);
        EXPECT_EQ(c.markOf("1"), std::optional<std::string>(c.keepFirst ? "11" : "22")) << c.reader;
    }
}

TEST_F(ReaderRules, MissingColumnStopsTheLoad) {
    for (const auto& c : Cases()) {
        const std::string path = std::string("/config/") + c.reader + "_missing.csv";
        // The X changes only the first column's name, so Id becomes XId while the number of
        // columns still fits the row. The reader has to notice the missing name and not go by
        // position.
        WriteTable(path, Lines({"X" + c.header, c.row("1", "11")}));
        const auto* load = CsvReaderRegistry::FindOperation(c.reader, "ReadFromCSV");
        EXPECT_THROW((*load)(path), TableLoadError) << c.reader;
        // The row itself would have been valid, so none here means the load stopped before storing
        // it. This also relies on the reader's statics being empty when the test starts.
        EXPECT_EQ(c.markOf("1"), std::nullopt) << c.reader;
    }
}

TEST_F(ReaderRules, BadCellStopsTheLoadAndKeepsEarlierRows) {
    for (const auto& c : Cases()) {
        // In csvAllVersionModel the key is part of a file name, and "dir/f2x" is as good a key as
        // any.
        if (c.keyIsText) continue;
        const std::string path = std::string("/config/") + c.reader + "_bad.csv";
        // "2x" starts with a digit on purpose: a parser that stops at the first other character
        // would take it as 2 and load the row.
        WriteTable(path, Lines({c.header, c.row("1", "11"), c.row("2x", "22"), c.row("3", "33")}));
        const auto* load = CsvReaderRegistry::FindOperation(c.reader, "ReadFromCSV");
        // A try block instead of EXPECT_THROW, because the message is checked as well.
        try {
            (*load)(path);
            ADD_FAILURE() << c.reader << " loaded a bad cell";
        } catch (const TableLoadError& e) {
            // The row number leaves out the header: key 1 is row 1 and the bad key is row 2.
            EXPECT_NE(std::string(e.what()).find("row 2"), std::string::npos) << e.what();
        }
        EXPECT_EQ(c.markOf("1"), std::optional<std::string>("11")) << c.reader;
        // Row 3 is valid but comes after the bad one, so none shows that the load stopped there
        // and did not merely skip a row.
        EXPECT_EQ(c.markOf("3"), std::nullopt) << c.reader;
    }
}

TEST_F(ReaderRules, MissingFileAddsNothing) {
    for (const auto& c : Cases()) {
        // A new capture in each round, so the message found below comes from this reader and not
        // from an earlier one.
        testsupport::LogCapture log(true);
        // A missing file is no exception, unlike a bad column or cell: the load returns normally,
        // and only the log and the absent rows tell of it.
        Load(c, "/config/absent.csv");
        EXPECT_EQ(c.markOf("1"), std::nullopt) << c.reader;
        EXPECT_TRUE(log.Contains("找不到配置文件："));
    }
}

}  // namespace
