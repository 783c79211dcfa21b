// The configuration tables as the scripts reach them: real tables on disk read by the real readers, the
// real interpreter reading rows and maps, calling the operations and feeding them bad values.
#include "base/Player.h"
#include "config/GameSetting.h"
#include "config/csvBigMapModel.h"
#include "config/csvItemModel.h"
#include "config/csvMod_Language.h"
#include "config/csvSystemUIBtnModel.h"
#include "engine/ui/Font.h"
#include "lua/LuaClass.h"
#include "support/lua/LuaTestFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Shared steps of the tests below: write a table to disk, load it through a script, then compare
// what scripts see with what compiled code sees. The readers keep their rows in static maps, so
// both sides look at the same data without passing it around.
class ConfigScripts : public bingotest::LuaTest {
protected:
    // Writes a table under the persistent folder ("/config/x.csv"), lines joined with CR LF.
    std::string WriteTable(const std::string& path, const std::vector<std::string>& lines) {
        const std::string full = persistentDir() + path;
        // The folder may not exist yet, and opening an ofstream does not create one.
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        // Binary mode keeps the line ends exactly as written; a text stream on Windows would turn
        // the "\n" of "\r\n" into another "\r\n".
        std::ofstream out(full, std::ios::binary);
        for (const auto& line : lines) out << line << "\r\n";
        return full;
    }
    // tostring of the expression's value, "<error>" when the chunk fails.
    std::string Text(const std::string& expr) {
        // Going through tostring lets one string comparison cover numbers, booleans, text and nil.
        // The expression is pasted in as it stands, so it must be a single Lua expression, which
        // is why loops are wrapped in a function called on the spot.
        auto r = env().DoString("return tostring(" + expr + ")", "test");
        // "<error>" differs from "nil", so a check for an absent row cannot pass because the call
        // itself failed.
        if (!r.ok || r.values.empty()) return "<error>";
        // lua_tostring returns a pointer into a string owned by Lua, valid while the value is on
        // the stack. The text is therefore copied into out before the pop, and the pop leaves the
        // stack as it was found.
        r.values[0].Push(L());
        std::string out = lua_tostring(L(), -1);
        lua_pop(L(), 1);
        return out;
    }
    // A chunk that does not parse counts as a failure too, so a refused case must be valid Lua for
    // its result to mean anything.
    bool Fails(const std::string& code) { return !env().DoString(code, "expected failure").ok; }
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        // The empty braces make a default iterator, which marks the end of the stream. With the
        // binary mode above, comparisons see the file byte for byte, CR LF included.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(ConfigScripts, CsvUtilitiesReadSplitAndWrite) {
    // Three data lines give two rows: the line with an empty first cell is dropped, so "2,c,"
    // becomes t[2]. Its trailing comma still yields a Note column, with empty text rather than
    // nil.
    const std::string path = WriteTable("/tables/t.csv", {"Id,Name,Note", "1,a###b,x", ",skipped,y", "2,c,"});
    Run("t = CsvMgr.ReadCsv_WithPath('" + path + "')");
    EXPECT_EQ(Text("#t"), "2");
    // "###" in a cell stands for a comma, which could not appear there without splitting it. The
    // reader turns a###b into "a,b", and the writer below turns it back.
    EXPECT_EQ(Text("t[1].Name"), "a,b");
    EXPECT_EQ(Text("t[2].Id"), "2");
    EXPECT_EQ(Text("t[2].Note"), "");
    // Columns come in header order.
    EXPECT_EQ(Text("(function() local s = '' for k in pairs(t[1]) do s = s .. k .. ';' end return s end)()"),
              "Id;Name;Note;");
    // The full path is used as given: no ".csv" is added.
    EXPECT_EQ(Text("#CsvMgr.ReadCsv_WithPath('" + persistentDir() + "/tables/t')"), "0");

    // The comma between quotes does not split, so the text gives three cells for the 3 asked for:
    // a, "b,c" and d. The quotes stay in the cell.
    Run("cells = CsvMgr.GetRow('a,\"b,c\",d', 3)");
    EXPECT_EQ(Text("#cells"), "3");
    EXPECT_EQ(Text("cells[2]"), "\"b,c\"");

    // A table read by the scripts written back gives the same file.
    const std::string copy = persistentDir() + "/tables/copy.csv";
    // t holds the two rows that were kept, so the dropped line is missing from the copy while the
    // header order, the "###" form and the empty last cell come back.
    EXPECT_EQ(Text("CsvMgr.CreateCsvWithFilePath(t, '" + copy + "')"), "true");
    EXPECT_EQ(ReadFile(copy), "Id,Name,Note\r\n1,a###b,x\r\n2,c,\r\n");
    // A cell may be given as a number as well as a string, and the header is made from the keys of
    // the row: {Id = 1} gives the lines "Id" and "1".
    EXPECT_EQ(Text("CsvMgr.CreateCsvWithFilePath({{Id = 1}}, '" + persistentDir() + "/tables/one.csv')"), "true");
    EXPECT_EQ(ReadFile(persistentDir() + "/tables/one.csv"), "Id\r\n1\r\n");
    // Rows that do not match the header fail as a whole and keep the old file.
    EXPECT_EQ(Text("CsvMgr.CreateCsvWithFilePath({{Id = '1'}, {Other = '2'}}, '" + copy + "')"), "false");
    // The first row alone would fit the header Id. Finding the file unchanged shows that it was
    // not written before the second row, with the key Other, was refused.
    EXPECT_EQ(ReadFile(copy), "Id,Name,Note\r\n1,a###b,x\r\n2,c,\r\n");
    // An empty list writes nothing.
    Run("CsvMgr.CreateCsvWithFilePath({}, '" + copy + "')");
    EXPECT_EQ(ReadFile(copy), "Id,Name,Note\r\n1,a###b,x\r\n2,c,\r\n");
    // The full-path reader keeps no cache: a changed file reads afresh.
    WriteTable("/tables/t.csv", {"Id,Name,Note", "9,z,w"});
    // The first read of this path gave 1 as the first Id; the new content gives 9.
    EXPECT_EQ(Text("CsvMgr.ReadCsv_WithPath('" + path + "')[1].Id"), "9");
}

TEST_F(ConfigScripts, CsvUtilitiesRefuseValuesOfTheWrongKind) {
    const std::string copy = persistentDir() + "/w.csv";
    const std::string to = "'" + copy + "'";
    // One argument is spoiled per line: a table for a path, a line or a cell, text for a count, a
    // number for the list, a string for a row. The refusal must be a Lua error, not a false or an
    // empty result.
    const std::string cases[] = {
        "CsvMgr.ReadCsv_WithPath({})",
        "CsvMgr.GetRow('a,b', 'x')",
        "CsvMgr.GetRow({}, 2)",
        "CsvMgr.CreateCsvWithFilePath(5, " + to + ")",
        "CsvMgr.CreateCsvWithFilePath({{Id = {}}}, " + to + ")",
        "CsvMgr.CreateCsvWithFilePath({'not a row'}, " + to + ")",
        "CsvMgr.CreateCsvWithFilePath({{Id = '1'}}, {})",
    };
    for (const auto& code : cases) EXPECT_TRUE(Fails(code)) << code;
    // Several cases fail on a value deep inside the rows. The absent file shows that the values
    // are checked before the output is created.
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_EQ(Text("1 + 1"), "2");  // the interpreter goes on
}

// One table per reader, loaded from the scripts, and what the scripts read back.
TEST_F(ConfigScripts, PlainReadersLoadAndAnswerTheScripts) {
    // One reader with its table and the answers expected from it. A new plain reader is covered by
    // adding an entry to the list below, without new test code.
    struct Case {
        // Name of the script global, put in front of ".ReadFromCSV".
        const char* reader;
        // Path below the persistent folder. The same text goes to WriteTable and to ReadFromCSV,
        // so the reader looks where the file was written.
        const char* file;
        // The header comes first. Some tables repeat an Id, because readers differ there:
        // csvRewardModel keeps the first row (RandomRange c), csvActiveBtnModel the last (a2), and
        // csvUserBehaviorModel lists all three rows but answers with the last value for Id 5,
        // 3.25.
        std::vector<std::string> lines;
        // Lua prints floating values with a fraction, so a Value of 2 reads back as "2.0", while
        // whole-number fields such as Rate print plainly as "5".
        std::vector<std::pair<std::string, std::string>> checks;  // expression -> tostring
    };
    // Some answers follow from the cell formats. Awards "1#1001#5|2#1002#10|7#8" gives two
    // entries, as "7#8" lacks a third part, and the second entry maps 1002 to 10. Asking for level
    // 99 gives the last level, 2. Base_DropRate "10|20|" has three elements, since the empty piece
    // after the last bar counts. An achievement with Mainline 2 and Rank_num 5 sits under 2 * 1000
    // + 5 = 2005. GetData('English') is nil because the language lookup goes by Name, "english",
    // and not by DisplayName.
    const std::vector<Case> cases = {
        {"csvItemModel", "/config/Mod_Item.csv", {"Id,Name,Rate_type,Rate", "1,Ball,2,30", "2,Key,0,5"},
         {{"csvItemModel.GetItemData(1).Name", "Ball"}, {"csvItemModel.dict[2].Rate", "5"},
          {"csvItemModel.GetItemData(2).Rate_type", "0"}, {"csvItemModel.GetItemData(9)", "nil"},
          {"csvItemModel.GetItemOddsData(1, 3)", "nil"}, {"next(csvItemModel.dict[1].card_DaubRate_dict)", "nil"}}},
        {"csvLevelModel", "/config/Mod_Level.csv",
         {"Level,Upgrade_exp,Awards,Ticket_Awards,Card_num,Challenge_Awards,Festival_cost,Mark_exp",
          "1,100,1#1001#5|2#1002#10|7#8,3,4,10#20#30,6,1#2#3", "2,200,,0,4,1#2#3,0,4"},
         {{"csvLevelModel.GetLevelData(1).Upgrade_exp", "100"}, {"csvLevelModel.GetLevelData(99).Level", "2"},
          {"csvLevelModel.GetLevelDataMax(1).Challenge_AwardsVIP", "30"},
          {"#csvLevelModel.dict[1].AwardsArr", "2"}, {"csvLevelModel.dict[1].AwardsArr[2][1002]", "10"},
          {"csvLevelModel.GetMark_exp(1)[3]", "3"}, {"#csvLevelModel.dict[2].Challenge_AwardsArr", "0"}}},
        {"csvShopModel", "/config/Mod_Shop.csv",
         {"Id,Content,Page_type,Product,Discount_product,Price,Discount_price,VIP_points,Daily_bonus,"
          "TournamentScore,Card_num,Isdiscount,Dicount_num,Discount_sales1,Discount_sales2,Discount_sales3,"
          "Discount_rate,System_id,Sale_Deriction,Sale_Mode",
          "3,c,0,p,dp,1.5,dpr,vp,db,ts,cn,yes,dn,s1,s2,s3,rate,9,md,mm",
          "4,c,1,p,dp,2,dpr,vp,db,ts,cn,no,dn,s1,s2,s3,r22,22,2,sm"},
         {{"csvShopModel.GetShopData(3).Price", "1.5"}, {"csvShopModel.MonthMode[3]", "mm"},
          {"csvShopModel.MonthDeriction[3]", "md"}, {"csvShopModel.dict1[3]", "yes"},
          {"csvShopModel.dict2[4]", "no"}, {"csvShopModel.LadderGIftDeriction2[4]", "r22"},
          {"csvShopModel.LadderGIftDeriction1[4]", "nil"}, {"next(csvShopModel.LuckyMode)", "nil"},
          {"csvShopModel.dict[4].Sale_Mode", "sm"}}},
        {"csvRewardModel", "/config/Mod_Reward.csv", {"Id,Content,RewardList,RandomRange", "1,a,b,c", "1,x,y,z"},
         {{"csvRewardModel.GetItemData(1).Content", "a"}, {"csvRewardModel.dict[1].RandomRange", "c"}}},
        {"csvAchievementModel", "/config/Mod_Achievement.csv",
         {"Id,Name,Mainline,Unlock_level,Rank_num,Achievement_type,Complete_awards", "7,First,2,3,5,win,1#2#3"},
         {{"csvAchievementModel.GetAchievementData(2, 5).Id", "7"}, {"csvAchievementModel.dict[2005].Name", "First"},
          {"csvAchievementModel.GetAchievementDataWithId(7).Complete_awards", "1#2#3"},
          {"csvAchievementModel.dictWithId[7].Unlock_level", "3"}}},
        {"csvActiveBtnModel", "/config/Mod_ActiveBtn.csv", {"Id,ModelPrefabName,ActiveName,ShowPrefab", "1,m,a,s", "1,m2,a2,s2"},
         {{"csvActiveBtnModel.GetItemData(1).ModelPrefabName", "m2"}, {"csvActiveBtnModel.dict[1].ActiveName", "a2"}}},
        {"csvAttributeModel", "/config/Mod_Attribute.csv", {"Id,Name", "4,Luck"},
         {{"csvAttributeModel.GetAttributeData(4).Name", "Luck"}, {"csvAttributeModel.dict[4].Id", "4"}}},
        {"csvBetChangeModel", "/config/Mod_BetChange.csv", {"Id,Name,Unlock_level,Bet_num", "1,x1,10,200"},
         {{"csvBetChangeModel.GetBetChangeData(1).Bet_num", "200"}, {"csvBetChangeModel.dict[1].Unlock_level", "10"}}},
        {"CsvActivity_PiggyBankModel", "/config/Activity_PiggyBank.csv", {"Phase,Coin,Reward,Goods,Price,Rate", "2,500,r,g,0.99,x"},
         {{"CsvActivity_PiggyBankModel.GetActivity_PiggyBankModel(2).Coin", "500"},
          {"CsvActivity_PiggyBankModel.dict[2].Price", "0.99"}}},
        {"csOpeningItemsModel", "/config/OpeningItems.csv", {"CardNumber,Base_DropRate,Activity_DropRate,Chest_Rate", "4,10|20|,5,7"},
         {{"#csOpeningItemsModel.GetOpeningItemsId(4).Base_DropRate", "3"},
          {"csOpeningItemsModel.dict[4].Activity_DropRate[1]", "5"}, {"csOpeningItemsModel.dict[4].PowerUp_Rate", "0"}}},
        {"csvMod_Activity", "/config/Mod_Activity.csv", {"Id,Name,SysId,Multiple,Condition,ItemId,Time", "1,a,30,2,1,5#6,9"},
         {{"csvMod_Activity.GetModelWithSystemUIId(30).Id", "1"}, {"csvMod_Activity.GetItemid_arr(1)[2]", "6"},
          {"csvMod_Activity.dict[1].sysId", "30"}, {"csvMod_Activity.GetItemData(1).Time", "9"}}},
        {"csvMod_minigame", "/config/Mod_minigame.csv", {"gameID,gameName,open,Rate,ShowPrefab", "3,dice,1,50,p", "4,slot,0,10,q"},
         {{"#csvMod_minigame.DataArr", "2"}, {"csvMod_minigame.DataArr[2].gameName", "slot"},
          {"#csvMod_minigame.LocalExistArr", "0"}, {"csvMod_minigame.GetItemData(3).ShowPrefabABLocalPath", "MiNiGame/3/3.abpack"},
          {"csvMod_minigame.dict[4].isExist", "false"}}},
        {"csvSystemPlayBtnModel", "/config/SystemPlayBtn.csv", {"Id,BtnImageName,SystemPlayName,ShowPrefab", "2,b,n,s"},
         {{"csvSystemPlayBtnModel.GetBigMapData(2).SystemPlayName", "n"}, {"csvSystemPlayBtnModel.dict[2].BtnImageName", "b"}}},
        {"csvUserBehaviorModel", "/config/UserBehavior.csv", {"Id,Type,Value", "5,1,0.5", "6,1,2", "5,1,3.25"},
         {{"csvUserBehaviorModel.GetItemData(1, 5).Value", "3.25"}, {"#csvUserBehaviorModel.dict[1]", "3"},
          {"csvUserBehaviorModel.dict[1][2][6].Value", "2.0"}, {"csvUserBehaviorModel.GetItemData(2, 5)", "nil"}}},
        {"csvAllVersionModel", "/config/AllVersion.csv", {"FileName,ABManifestName,Version", "a/b.abpack,m,1.0.2"},
         {{"csvAllVersionModel.GetItemData('a/b.abpack').Version", "1.0.2"},
          {"csvAllVersionModel.dict['a/b.abpack'].IsNecessaryWithAPK", "0"},
          {"csvAllVersionModel.dict['a/b.abpack'].Hash", "nil"}, {"csvAllVersionModel.GetItemData('x')", "nil"}}},
        {"csvMod_Language", "/config/Mod_Language.csv", {"Id,Name,DisplayName", "10,english,English", "22,japanese,JP"},
         {{"csvMod_Language.isInit", "true"}, {"csvMod_Language.GetData(22).Name", "japanese"},
          {"csvMod_Language.GetData('english').Id", "10"}, {"csvMod_Language.GetData('English')", "nil"},
          {"csvMod_Language.dict[10].DisplayName", "English"}}},
    };
    for (const auto& c : cases) {
        WriteTable(c.file, c.lines);
        // The file must be on disk before this line, as the reader loads it during the call.
        Run(std::string(c.reader) + ".ReadFromCSV('" + c.file + "')");
        // EXPECT lets the remaining checks and readers run after a mismatch; the message names the
        // reader and expression, since the line number is the same for the whole list.
        for (const auto& [expr, expected] : c.checks) EXPECT_EQ(Text(expr), expected) << c.reader << ": " << expr;
    }
}

TEST_F(ConfigScripts, StaticMapsWalkInTableOrderAndHandOutTheReadersRows) {
    // The Ids are out of numeric order, so the walk tells table order from key order: a map sorted
    // by key would give "10a20b30c3". The final 3 is the number of steps, so no row is visited
    // twice or left out.
    WriteTable("/config/Mod_Item.csv", {"Id,Name,Rate_type,Rate", "30,c,0,1", "10,a,0,2", "20,b,0,3"});
    Run("csvItemModel.ReadFromCSV('/config/Mod_Item.csv')");
    EXPECT_EQ(Text("(function() local s, n = '', 0 for k, v in pairs(csvItemModel.dict) do s = s .. k .. v.Name n = n + 1 end "
                   "return s .. n end)()"),
              "30c10a20b3");
    // A row read from the map is the reader's own row: the scripts' writes reach the getters and compiled code.
    Run("csvItemModel.dict[10].Rate = 77");
    // The compiled getter is asked directly here; a row copied on its way to the script would
    // still have its old Rate of 2.
    EXPECT_EQ(bingo::csvItemModel::GetItemData(10)->Rate, 77);
    // This time the row comes from the getter instead of the map, and a whole Lua table is
    // assigned to a map field. GetItemOddsData(20, 3) then finds key 3 in it, where a freshly
    // loaded row answers nil.
    Run("local r = csvItemModel.GetItemData(20); r.card_DaubRate_dict = {[3] = '0.5', [4] = '0.25'}");
    EXPECT_EQ(Text("csvItemModel.GetItemOddsData(20, 3)"), "0.5");
    EXPECT_EQ(Text("csvItemModel.dict[20].card_DaubRate_dict[4]"), "0.25");
    // Replacing the map itself is not offered.
    EXPECT_TRUE(Fails("csvItemModel.dict = {}"));
    // The refused assignment must not have emptied the map on its way to the error.
    EXPECT_EQ(bingo::csvItemModel::dict.size(), 3u);
}

TEST_F(ConfigScripts, MapLevelsGiveAllFieldsAndFillTheirRewardsFromScripts) {
    // Farm has Map_Type 1 and Snow has 2, and Snow is listed twice. The repeated Id adds nothing:
    // the count stays 2 and holidayArr, which takes the Map_Type 2 level, has one element. The
    // header names ten columns; the other fields of a level keep their defaults.
    WriteTable("/config/Mod_BigMap.csv",
               {"Id,Name,Server_Type,Ball_Type,Event_id,Play_type,Card_pos,Map_Type,mark_exp,mark_score",
                "1,Farm,2,3,40,5,1#2#3,1,6,7", "2,Snow,0,0,-1,0,4,2,0,0", "2,Snow,0,0,-1,0,4,2,0,0"});
    Run("csvBigMapModel.ReadFromCSV('/config/Mod_BigMap.csv')");
    // m is a Lua global, so the chunks that follow work on this same row.
    Run("m = csvBigMapModel.GetBigMapData(1)");
    // Absent levels answer differently by getter: GetEvent_id(9) gives -1, while GetCard_pos(9)
    // gives nil. A Card_pos without "#", like "4", becomes a list of one.
    for (const auto& [expr, expected] : std::vector<std::pair<std::string, std::string>>{
             {"m.Name", "Farm"}, {"m.Server_Type", "2"}, {"m.Ball_Type", "3"}, {"m.Event_id", "40"},
             {"m.Play_type", "5"}, {"m.Card_pos[3]", "3"}, {"m.mark_exp", "6"}, {"m.mark_score", "7"},
             {"m.Mutiple", ""}, {"m.Ticket_rewards", ""}, {"m.Equal_ID", "0"}, {"next(m.Mark_expDic)", "nil"},
             {"#m.Complete_rewardArr", "0"}, {"#m.RowsAndColumns", "0"},
             {"csvBigMapModel.GetEvent_id(9)", "-1"}, {"csvBigMapModel.GetCard_pos(2)[1]", "4"},
             {"csvBigMapModel.GetCard_pos(9)", "nil"}, {"csvBigMapModel.GetBigMapCount()", "2"},
             {"#csvBigMapModel.holidayArr", "1"}, {"csvBigMapModel.GetHolidayArr()[1].Name", "Snow"},
             {"csvBigMapModel.name[0]", " "}, {"csvBigMapModel.dict[2].Map_Type", "2"}}) {
        EXPECT_EQ(Text(expr), expected) << expr;
    }

    // "*" separates rows, and within a row "|" separates the row number from its Type#Id#Num
    // rewards. So "1*2" is the end of row 1 and the start of row 2: row 1 holds 1#2#100 and 3#4#1,
    // row 2 holds 1#2#200. That gives two rewards in row 1, Id 4 for the second, and Num 200 in
    // row 2.
    Run("csvBigMapModel.HandleProgressRewardStr(m, '1|1#2#100|3#4#1*2|1#2#200')");
    EXPECT_EQ(Text("#m.progress_rewardDic[1]"), "2");
    EXPECT_EQ(Text("m.progress_rewardDic[1][2].Id"), "4");
    EXPECT_EQ(Text("csvBigMapModel.GetRowProgressRewardArr(1, 2)[1].Num"), "200");
    // The level exists but has no row 3, and that is nil rather than an empty list.
    EXPECT_EQ(Text("csvBigMapModel.GetRowProgressRewardArr(1, 3)"), "nil");
    // Here "|" separates pages and the last argument picks one, counted from 1. Page 2 is
    // "0*4#5#6", whose reward is the part after the "*": Type 4, Id 5, Num 6.
    Run("csvBigMapModel.HandleCompleteRewardStr(m, '0*1#2#3|0*4#5#6', 2)");
    EXPECT_EQ(Text("m.Complete_rewardArr[1].Type"), "4");
    EXPECT_EQ(Text("csvBigMapModel.GetCompleteRewardArr(1)[1].Num"), "6");
    EXPECT_EQ(Text("csvBigMapModel.GetCompleteRewardArr(9)"), "nil");
    // Page 3 is past the two in the text. The array is emptied, so the rewards of page 2 from the
    // call before do not linger.
    Run("csvBigMapModel.HandleCompleteRewardStr(m, '0*1#2#3|0*4#5#6', 3)");
    EXPECT_EQ(Text("#m.Complete_rewardArr"), "0");
    // A reward needs its three parts: "1#2" gives nil, and "7#8#9" gives a record with Num 9.
    EXPECT_EQ(Text("csvBigMapModel.CreateBaseRewardModel('1#2')"), "nil");
    EXPECT_EQ(Text("csvBigMapModel.CreateBaseRewardModel('7#8#9').Num"), "9");
    Run("csvBigMapModel.HandleMarkExp(m); csvBigMapModel.HandleMarkScore(m); csvBigMapModel.GetPicRowsAndColumns(m, 1)");

    // The maps the scripts fill, assigned whole, are what compiled code reads.
    Run("csvBigMapModel.scaleID = {[1] = 12, [2] = 16}");
    EXPECT_EQ(bingo::csvBigMapModel::Getcard_sum(2), 16);
    EXPECT_EQ(Text("csvBigMapModel.Getcard_sum(1)"), "12");
    Run("csvBigMapModel.gameId_halloweenIdDic = {[1] = 101}");
    EXPECT_EQ(*bingo::csvBigMapModel::gameId_halloweenIdDic.Find(1), 101);
    EXPECT_EQ(Text("csvBigMapModel.gameId_halloweenIdDic[1]"), "101");
    // Row fields the scripts write reach the reader's row.
    Run("m.Ticket_cost = 25; m.Mark_expDic = {[1] = 3}");
    EXPECT_EQ(bingo::csvBigMapModel::GetBigMapData(1)->Ticket_cost, 25);
    EXPECT_EQ(*bingo::csvBigMapModel::GetBigMapData(1)->Mark_expDic.Find(1), 3);
}

TEST_F(ConfigScripts, SystemButtonsGiveTheirConfigurationAndTakeTheirTimer) {
    // Config_type decides how Config_load is read. Type 0 is value#grade#configure, so 200#2#8 is
    // grade 2 with configure 8. Type 2 is consumptionType#needNum#Id, type 3 a bare package id
    // (44), and type 1 id*percent, so 31*100 is Id 31 with appearPercent 100.
    WriteTable("/config/SystemUIBtn.csv",
               {"Id,ModelPrefabName,ShowPrefab,Name,Type,Appear_type,Appear_tech,Config_type,Config_load,"
                "Marketingads_num,Openingtime,ShowPrefabABLocalPath,RecommendPrefabABLocalPath,RecommendPrefabName,"
                "Position,GiftPackageForActiveSysId",
                "5,m,s,Mall,1,2,t,0,100#1#7|200#2#8,3,4,a.abpack,r.abpack,rec,6,9",
                "7,m,s,Daily,1,2,t,2,0#5.5#11|1#2#12,0,0,,,,,",
                "8,m,s,Month,1,2,t,3,44,0,0,,,,,",
                "9,m,s,Lucky,1,2,t,1,31*100,0,0,,,,,"});
    Run("csvSystemUIBtnModel.ReadFromCSV('/config/SystemUIBtn.csv')");
    // b stays a global of the interpreter; the timer checks at the end of the test write through
    // it.
    Run("b = csvSystemUIBtnModel.GetItemData(5)");
    // The daily entries do not come out in file order: 1#2#12 is first in the array (needNum 2.0)
    // and 0#5.5#11 second (Id 11). Button 7 has no mall entries, so asking it for a grade gives
    // nil, as does grade 3 on button 5, which has grades 1 and 2.
    for (const auto& [expr, expected] : std::vector<std::pair<std::string, std::string>>{
             {"b.ModelPrefabName", "m"}, {"b.ShowPrefab", "s"}, {"b.Name", "Mall"}, {"b.Type", "1"},
             {"b.Appear_type", "2"}, {"b.Appear_tech", "t"}, {"b.Config_load", "100#1#7|200#2#8"},
             {"b.Config_type == SystemUIConfigType.SystemUIConfigType_DiscountMall", "true"},
             {"b.Marketingads_num", "3"}, {"b.Openingtime", "4"}, {"b.RecommendPrefabName", "rec"},
             {"b.ShowPrefabABLocalPath", "a.abpack"}, {"b.RecommendPrefabABLocalPath", "r.abpack"},
             {"b.GiftPackageForActiveSysId", "9"}, {"b.Position", "6"}, {"b.dayNum", "0"}, {"b.endTime.Ticks", "0"},
             {"b.DiscountMallModelDic[2].configure", "8"}, {"b.DiscountMallModelDic[1].ConsumptionWarningValue", "100"},
             {"csvSystemUIBtnModel.GetDiscountMallModelWithGrade(b, 2).Grade", "2"},
             {"csvSystemUIBtnModel.GetDiscountMallModelWithGrade(b, 3)", "nil"},
             {"csvSystemUIBtnModel.GetDiscountMallModelWithGrade(csvSystemUIBtnModel.GetItemData(7), 2)", "nil"},
             {"csvSystemUIBtnModel.dict[7].DailyDiscountPackageModelArr[1].needNum", "2.0"},
             {"csvSystemUIBtnModel.dict[7].DailyDiscountPackageModelArr[2].Id", "11"},
             {"csvSystemUIBtnModel.GetItemData(8).MonthlyDiscountPackageModelArr[1].productPackageId", "44"},
             {"csvSystemUIBtnModel.GetMonthlyDiscountPackageModelId(8)", "44"},
             {"csvSystemUIBtnModel.GetItemData(9).LimitedTimeLuckyPpackageModelArr[1].appearPercent", "100"},
             {"csvSystemUIBtnModel.GetLimitedTimeLuckyPpackageModelWithId(csvSystemUIBtnModel.GetItemData(9))", "31"},
             {"csvSystemUIBtnModel.GetItemData(99)", "nil"}}) {
        EXPECT_EQ(Text(expr), expected) << expr;
    }
    // GetDiscountMallConfigure takes no arguments, so the grade has to be set on Player first.
    // With 2 it answers 8, the configure of grade 2.
    bingo::Player::LoginIntervalEarlyWarning = 2;
    EXPECT_EQ(Text("csvSystemUIBtnModel.GetDiscountMallConfigure()"), "8");
    // Also read from Player instead of being passed in. With 3 the answer is 12, from the entry
    // 1#2#12 whose needNum of 2 lies within 3; the other entry has 5.5.
    bingo::Player::userConsumptionAmountGrade = 3;
    EXPECT_EQ(Text("csvSystemUIBtnModel.GetDailyDiscountPackageModelWithConsumptionTypeAndNeedNum(csvSystemUIBtnModel.dict[7])"),
              "12");

    // The timer is set by the scripts and read by compiled code.
    Run("b.countDownTime = 90.5");
    // 90.5 has an exact binary form, so the step from a Lua number to a float loses nothing.
    EXPECT_FLOAT_EQ(bingo::csvSystemUIBtnModel::GetItemData(5)->countDownTime, 90.5f);
    Run("b.endTime = DateTime.Now; b.dayNum = 3");
    EXPECT_EQ(bingo::csvSystemUIBtnModel::GetItemData(5)->dayNum, 3);
    // A freshly loaded button has Ticks 0, so a value other than 0 shows that the DateTime from
    // the script arrived in the row.
    EXPECT_NE(bingo::csvSystemUIBtnModel::GetItemData(5)->endTime.Ticks, 0);
}

TEST_F(ConfigScripts, TheLanguageInUseIsReadable) {
    // These two checks need languageModel and MainFont to be unset when the test begins;
    // languageModel is a static that the test itself fills further down.
    EXPECT_EQ(Text("GameSetting.languageModel"), "nil");
    EXPECT_EQ(Text("GameSetting.MainFont"), "nil");
    WriteTable("/config/Mod_Language.csv", {"Id,Name,DisplayName", "10,english,English"});
    // Init is given no path, so the table has to be written under this name beforehand.
    Run("csvMod_Language.Init()");
    // Set from compiled code because scripts may read the language but not assign it, as the last
    // check shows.
    bingo::GameSetting::languageModel = bingo::csvMod_Language::GetData(10);
    bingo::GameSetting::ChatFont = std::make_shared<engine::Font>("Chat");
    EXPECT_EQ(Text("GameSetting.languageModel.DisplayName"), "English");
    // Both sides reach the same row by different ways, and the script must see them as equal, not
    // as two separate wrappers.
    EXPECT_EQ(Text("GameSetting.languageModel == csvMod_Language.GetData('english')"), "true");
    EXPECT_EQ(Text("GameSetting.ChatFont ~= nil"), "true");
    EXPECT_TRUE(Fails("GameSetting.languageModel = nil"));
}

TEST_F(ConfigScripts, PlainRecordsAreMadeAndFilledByScripts) {
    // The class name is called like a function to make a record, with no table loaded and no
    // reader involved.
    Run("j = JieSuanBaseRewardModel(); j.Type = 1; j.Id = 2; j.Num = 3");
    EXPECT_EQ(Text("j.Type + j.Id + j.Num"), "6");
    Run("i = BaseItemModel(); i.id = 5");
    EXPECT_EQ(Text("i.id"), "5");
    // A list of plain Lua tables is turned into reward records, and an entry may leave fields out.
    // The text checked is "gold", then 2 entries, then Num "2" of the first and Id "3" of the
    // second: gold223.
    Run("r = RankRewardItemDataModel(); r.medal_Id = 'gold'; r.rewardArr = {{Type = '1', Num = '2'}, {Id = '3'}}");
    EXPECT_EQ(Text("r.medal_Id .. #r.rewardArr .. r.rewardArr[1].Num .. r.rewardArr[2].Id"), "gold223");
    Run("d = RedisDataModel(); d.Index = 4; d.IdString = 'k'; d.StringArr = {'a', 'b'}");
    // Lua lists count from 1, so StringArr[2] is "b" and the joined text is 4, k, b.
    EXPECT_EQ(Text("d.Index .. d.IdString .. d.StringArr[2]"), "4kb");
}

// Every name the scripts are given, reachable: classes as globals, static members on the class, fields on
// the row type.
TEST_F(ConfigScripts, EveryScriptFacingNameIsBound) {
    // A class global with the static members that must be found on it.
    struct Statics {
        const char* cls;
        std::vector<const char*> members;
    };
    // The list is kept by hand: a member bound but not written here goes unchecked. Entries must
    // be something other than nil before a table is loaded, as maps, functions, flags and enum
    // values are; a static that starts as nil would fail the test below.
    const std::vector<Statics> statics = {
        {"CsvMgr", {"ReadCsv_WithPath", "GetRow", "CreateCsvWithFilePath"}},
        {"csvItemModel", {"ReadFromCSV", "dict", "GetItemData", "GetItemOddsData"}},
        {"csvLevelModel", {"ReadFromCSV", "dict", "GetLevelData", "GetLevelDataMax", "GetMark_exp"}},
        {"csvShopModel", {"ReadFromCSV", "dict", "dict1", "dict2", "LuckyMode", "LuckyDeriction", "dayMode",
                          "dayDeriction", "MonthMode", "MonthDeriction", "SupriseMode", "SupriseDeriction",
                          "LadderGIftDeriction1", "LadderGIftDeriction2", "GetShopData"}},
        {"csvRewardModel", {"ReadFromCSV", "dict", "GetItemData"}},
        {"csvAchievementModel", {"ReadFromCSV", "dict", "dictWithId", "GetAchievementData", "GetAchievementDataWithId"}},
        {"csvActiveBtnModel", {"ReadFromCSV", "dict", "GetItemData"}},
        {"csvAttributeModel", {"ReadFromCSV", "dict", "GetAttributeData"}},
        {"csvBetChangeModel", {"ReadFromCSV", "dict", "GetBetChangeData"}},
        {"CsvActivity_PiggyBankModel", {"ReadFromCSV", "dict", "GetActivity_PiggyBankModel"}},
        {"csOpeningItemsModel", {"ReadFromCSV", "dict", "GetOpeningItemsId"}},
        {"csvMod_Activity", {"ReadFromCSV", "dict", "GetItemData", "GetModelWithSystemUIId", "GetItemid_arr"}},
        {"csvMod_minigame", {"ReadFromCSV", "dict", "DataArr", "LocalExistArr", "GetItemData"}},
        {"csvMod_Language", {"ReadFromCSV", "isInit", "dict", "Init", "GetData"}},
        {"csvSystemPlayBtnModel", {"ReadFromCSV", "dict", "GetBigMapData"}},
        {"csvUserBehaviorModel", {"ReadFromCSV", "dict", "GetItemData"}},
        {"csvAllVersionModel", {"ReadFromCSV", "dict", "GetItemData"}},
        {"csvIpModel", {"ReadFromCSV", "dict", "GetIpModelData", "GetFirstModel"}},
        {"csvBigMapModel", {"ReadFromCSV", "dict", "holidayArr", "name", "scaleID", "gameId_halloweenIdDic",
                            "GetBigMapData", "GetBigMapCount", "GetEvent_id", "GetHolidayArr", "GetCard_pos",
                            "Getcard_sum", "GetRowProgressRewardArr", "GetCompleteRewardArr",
                            "HandleProgressRewardStr", "HandleCompleteRewardStr", "CreateBaseRewardModel",
                            "HandleMarkExp", "HandleMarkScore", "GetPicRowsAndColumns"}},
        {"csvSystemUIBtnModel", {"ReadFromCSV", "dict", "GetItemData", "GetDiscountMallModelWithGrade",
                                 "GetDiscountMallConfigure", "GetLimitedTimeLuckyPpackageModelWithId",
                                 "GetDailyDiscountPackageModelWithConsumptionTypeAndNeedNum",
                                 "GetMonthlyDiscountPackageModelId"}},
        {"SystemUIConfigType", {"SystemUIConfigType_None", "SystemUIConfigType_DiscountMall",
                                "SystemUIConfigType_LimitedTimeLuckyPpackage", "SystemUIConfigType_DailyDiscountPackage",
                                "SystemUIConfigType_MonthlyDiscountPackage"}},
    };
    for (const auto& s : statics) {
        for (const char* m : s.members) {
            // A missing class also fails here: indexing a nil global is a Lua error, so Text gives
            // "<error>" instead of "true".
            EXPECT_EQ(Text(std::string("type(") + s.cls + "." + m + ") ~= 'nil'"), "true") << s.cls << "." << m;
        }
    }

    // A row type under its script name, with the fields scripts may read from it.
    struct Fields {
        const char* cls;
        std::vector<const char*> fields;
    };
    // Fields belong to rows, not to the class global, so they cannot be tested with type() as
    // above. They are looked up in the binding's own type record, which needs no loaded row.
    const std::vector<Fields> rows = {
        {"ItemModel", {"Id", "Name", "Rate_type", "card_DaubRate_dict", "Rate"}},
        {"LevelModel", {"Level", "Upgrade_exp", "Awards", "Ticket_Awards", "Card_num", "Challenge_Awards1",
                        "Challenge_Awards2", "Challenge_AwardsVIP", "Festival_cost", "Mark_exp", "AwardsArr",
                        "Challenge_AwardsArr"}},
        {"ShopModel", {"Id", "Content", "Page_type", "Product", "Discount_product", "Price", "Discount_price",
                       "VIP_points", "Daily_bonus", "TournamentScore", "Card_num", "Isdiscount", "Dicount_num",
                       "Discount_sales1", "Discount_sales2", "Discount_sales3", "Discount_rate", "System_id",
                       "Sale_Deriction", "Sale_Mode"}},
        {"RewardModel", {"Id", "Content", "RewardList", "RandomRange"}},
        {"AchievementModel", {"Id", "Name", "Mainline", "Unlock_level", "Rank_num", "Achievement_type", "Complete_awards"}},
        {"ActiveBtnModel", {"Id", "ModelPrefabName", "ActiveName", "ShowPrefab"}},
        {"AttributeModel", {"Id", "Name"}},
        {"BetChangeModel", {"Id", "Name", "Unlock_level", "Bet_num"}},
        {"Activity_PiggyBankModel", {"Phase", "Coin", "Reward", "Goods", "Price", "Rate"}},
        {"OpeningItems", {"Id", "Base_DropRate", "Activity_DropRate", "Chest_Rate", "PowerUp_Rate"}},
        {"ActivityModel", {"Id", "Name", "sysId", "Multiple", "Condition", "ItemId", "Time"}},
        {"MiNiGameModel", {"Id", "gameName", "open", "Rate", "ShowPrefab", "ShowPrefabABLocalPath", "isExist"}},
        {"LanguageModel", {"Id", "Name", "DisplayName"}},
        {"SystemPlayBtnModel", {"Id", "BtnImageName", "SystemPlayName", "ShowPrefab"}},
        {"UserBehaviorModel", {"Id", "Type", "Value"}},
        {"AllVersionModel", {"FileName", "ABManifestName", "Version", "IsNecessaryWithAPK", "Hash"}},
        {"IpModel", {"Id", "GameManagerHostUrl", "HallIp", "HallPort", "iconUrl", "SocialContactIp",
                     "SocialContactPort", "ChatIp", "ChatPort", "ChatChannel", "ClubCallBallIp", "ClubCallBallPort",
                     "ClubCallBallChannel", "HeadIconUrl"}},
        {"JieSuanBaseRewardModel", {"Type", "Id", "Num"}},
        {"RankRewardItemDataModel", {"medal_Id", "rewardArr"}},
        {"RedisDataModel", {"Index", "IdString", "StringArr"}},
        {"BaseItemModel", {"id"}},
        {"BigMapModel", {"Id", "Name", "Map_Type", "Server_Type", "Ball_Type", "Mutiple", "Multiple_ratio",
                         "Level_unlock", "Ticket_cost", "Ball_number", "moreball_number", "moreball_cost",
                         "moreball_times", "mark_exp", "mark_score", "scoreitem_score", "max_bingo", "bingo_score",
                         "exchange_paper", "puzzel_setting", "opening_item", "Ticket_rewards", "Event_id",
                         "Play_type", "Card_type", "Equal_ID", "Card_pos", "Mark_expDic", "Mark_scoreDic",
                         "Ticket_costDic", "progress_rewardDic", "Complete_rewardArr", "RowsAndColumns"}},
        {"SystemUIBtnModel", {"Id", "ModelPrefabName", "ShowPrefab", "Name", "Type", "Appear_type", "Appear_tech",
                              "Config_type", "Config_load", "Marketingads_num", "Openingtime", "RecommendPrefabName",
                              "ShowPrefabABLocalPath", "RecommendPrefabABLocalPath", "GiftPackageForActiveSysId",
                              "countDownTime", "dayNum", "endTime", "Position", "DiscountMallModelDic",
                              "LimitedTimeLuckyPpackageModelArr", "DailyDiscountPackageModelArr",
                              "MonthlyDiscountPackageModelArr"}},
        {"DiscountMallModel", {"Grade", "ConsumptionWarningValue", "configure"}},
        {"LimitedTimeLuckyPpackageModel", {"Id", "appearPercent"}},
        {"DailyDiscountPackageModel", {"consumptionType", "needNum", "Id"}},
        {"MonthlyDiscountPackageModel", {"productPackageId"}},
    };
    for (const auto& r : rows) {
        const bingo::lua::detail::TypeInfo* info = bingo::lua::detail::FindNamedType(r.cls);
        // Stops the test at an unknown type, because the next line dereferences info.
        ASSERT_NE(info, nullptr) << r.cls;
        // Looks at getters alone: a name found here is readable, which says nothing about whether
        // scripts can write it.
        for (const char* f : r.fields) EXPECT_EQ(info->getters.count(f), 1u) << r.cls << "." << f;
    }
    // countDownTime is set by the scripts.
    EXPECT_EQ(bingo::lua::detail::FindNamedType("SystemUIBtnModel")->setters.count("countDownTime"), 1u);
}

TEST_F(ConfigScripts, BadValuesFromScriptsAreScriptErrors) {
    WriteTable("/config/Mod_BigMap.csv",
               {"Id,Name,Server_Type,Ball_Type,Event_id,Play_type,Card_pos,Map_Type,mark_exp,mark_score",
                "1,Farm,2,3,40,5,1#2#3,1,6,7"});
    WriteTable("/config/Mod_Item.csv", {"Id,Name,Rate_type,Rate", "1,Ball,2,30"});
    // Has the same Id 1 as the good item table but no Rate column. If its failed load replaced the
    // row, the Rate of 30 checked at the end would be gone.
    WriteTable("/config/Broken.csv", {"Id,Name,Rate_type", "1,Ball,2"});
    Run("csvBigMapModel.ReadFromCSV('/config/Mod_BigMap.csv'); csvItemModel.ReadFromCSV('/config/Mod_Item.csv')");
    // The cases below use m and it as valid rows, so what fails is the bad value and not a missing
    // row. Passing it where a level is expected tests a row of the wrong type.
    Run("m = csvBigMapModel.GetBigMapData(1); it = csvItemModel.GetItemData(1)");
    // Each string runs as its own chunk, so one error does not hide the next. They cover wrong or
    // missing arguments, unknown fields, a field of another row type (countDownTime on a level),
    // letters where a number belongs inside a reward text, and bad values nested in a table.
    const char* cases[] = {
        "csvItemModel.GetItemData('one')",
        "csvItemModel.GetItemData({})",
        "csvItemModel.ReadFromCSV('/config/Broken.csv')",  // a missing column stops the load
        "it.Rate = 'many'",
        "it.Name = {}",
        "it.card_DaubRate_dict = {x = 'a'}",
        "it.card_DaubRate_dict = 5",
        "it.NoSuchField = 1",
        "csvBigMapModel.HandleProgressRewardStr(nil, '1|1#2#3')",
        "csvBigMapModel.HandleProgressRewardStr(it, '1|1#2#3')",
        "csvBigMapModel.HandleProgressRewardStr(m, 'x|1#2#3')",
        "csvBigMapModel.HandleCompleteRewardStr(m, '0*a#2#3', 1)",
        "csvBigMapModel.HandleCompleteRewardStr(m, '0*1#2#3', 'page')",
        "csvBigMapModel.HandleMarkExp('m')",
        "csvBigMapModel.scaleID = 5",
        "csvBigMapModel.scaleID = {a = 1}",
        "csvBigMapModel.dict = {}",
        "m.progress_rewardDic = {[1] = {{Type = 'x'}}}",
        "m.countDownTime = 1",
        "csvSystemUIBtnModel.GetLimitedTimeLuckyPpackageModelWithId(nil)",
        "csvSystemUIBtnModel.GetDiscountMallModelWithGrade(m, 1)",
        "csvMod_Language.GetData({})",
        "csvMod_Language.GetData()",
    };
    for (const char* code : cases) EXPECT_TRUE(Fails(code)) << code;
    // Nothing stored was lost or changed by the failed calls.
    EXPECT_EQ(bingo::csvItemModel::GetItemData(1)->Rate, 30);
    EXPECT_EQ(bingo::csvItemModel::GetItemData(1)->Name, "Ball");
    // Covers the refused assignment of an empty table to dict, which must leave the loaded level
    // in place.
    EXPECT_EQ(bingo::csvBigMapModel::dict.size(), 1u);
    // Three of the cases aimed at this map with a bad row number, a wrong row type or a bad Type.
    // It must still be empty, with no half-built entry left by a conversion that failed midway.
    EXPECT_TRUE(bingo::csvBigMapModel::GetBigMapData(1)->progress_rewardDic.empty());
    // Absent keys are nil, never errors.
    EXPECT_EQ(Text("csvItemModel.dict[2]"), "nil");
    EXPECT_EQ(Text("csvBigMapModel.GetBigMapData(2)"), "nil");
    // This test loads no button table, so the getter is also asked about an Id it was not given
    // here.
    EXPECT_EQ(Text("csvSystemUIBtnModel.GetItemData(2)"), "nil");
}

}  // namespace
