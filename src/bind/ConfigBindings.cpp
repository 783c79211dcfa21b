// The configuration tables for the scripts: the CSV utilities, every table reader with its static maps and
// getters, the row models with all their fields, and the plain records the scripts use as data holders.
#include "lua/LuaClass.h"

#include "bind/ScriptForm.h"
#include "config/csOpeningItemsModel.h"
#include "config/CsvActivity_PiggyBankModel.h"
#include "config/CsvMgr.h"
#include "config/GameSetting.h"
#include "config/ScriptRecords.h"
#include "config/csvAchievementModel.h"
#include "config/csvActiveBtnModel.h"
#include "config/csvAllVersionModel.h"
#include "config/csvAttributeModel.h"
#include "config/csvBetChangeModel.h"
#include "config/csvBigMapModel.h"
#include "config/csvIpModel.h"
#include "config/csvItemModel.h"
#include "config/csvLevelModel.h"
#include "config/csvMod_Activity.h"
#include "config/csvMod_Language.h"
#include "config/csvMod_minigame.h"
#include "config/csvRewardModel.h"
#include "config/csvShopModel.h"
#include "config/csvSystemPlayBtnModel.h"
#include "config/csvSystemUIBtnModel.h"
#include "config/csvUserBehaviorModel.h"
#include "engine/ui/Font.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bingo {

namespace {

using bind::RecordFields;
using bind::ScriptForm;
using bind::StaticTable;
using bind::ToScripts;

// A table as the scripts see it: a list of rows, each a map column -> cell text in header order.
using ScriptTable = std::vector<lua::OrderedMap<std::string, std::string>>;

// Copies a parsed table into plain containers, so the result does not depend on the CsvTable
// afterwards. With the header Id,Name a row 1,Map becomes {Id = "1", Name = "Map"}: numbers stay
// text, and a script converts them itself. The pointer is dereferenced at once and must not be
// null.
ScriptTable ForScripts(const CsvTablePtr& table) {
    ScriptTable out;
    out.reserve(table->size());
    for (const CsvRow& row : *table) {
        // The reference stays good for the whole loop body, as the next row is appended only in
        // the next round.
        auto& cells = out.emplace_back();
        const auto& names = row.header().names();
        // The row's own size is the bound, and cell j is filed under header name j. Columns beyond
        // that size do not appear in the map at all, so a script reads them as missing and not as
        // empty text.
        for (std::size_t j = 0; j < row.size(); ++j) cells[names[j]] = std::string(row.Cell(j));
    }
    return out;
}

// Rows the scripts give to the writer, each a map column -> text in its pairs() order.
std::vector<CsvRecord> FromScripts(const ScriptTable& rows) {
    // The opposite direction of ForScripts. A record is a list of (column, text) pairs instead of
    // a map, so the column order given by the script survives. The rows are taken one by one
    // without comparing their columns; {Id = "1"} followed by {Name = "x"} gives two records of
    // one pair each.
    std::vector<CsvRecord> out;
    out.reserve(rows.size());
    for (const auto& row : rows) {
        auto& record = out.emplace_back();
        for (const auto& [column, text] : row) record.emplace_back(column, text);
    }
    return out;
}

// A reader's class with its load operation, which every reader offers.
template <class R>
lua::Class<R> Reader(const std::string& name) {
    // The class is returned so that the caller can go on adding tables and getters to it.
    lua::Class<R> c(name);
    // The lambda gives every reader the same one-argument form and discards whatever
    // R::ReadFromCSV may return. R must therefore offer a static ReadFromCSV that can be called
    // with a single path.
    c.StaticFunction("ReadFromCSV", [](const std::string& path) { R::ReadFromCSV(path); });
    return c;
}

// The tag of the button configuration values, SystemUIConfigType.X as whole numbers.
struct SystemUIConfigTypeValues {};

}  // namespace

BINGO_LUA_BINDING(ConfigCsv) {
    // The two table functions convert at the border, ForScripts on the way out and FromScripts on
    // the way in, while GetRow passes its line and count straight through.
    lua::Class<CsvMgr>("CsvMgr")
        .StaticFunction("ReadCsv_WithPath", [](const std::string& filepath) { return ForScripts(CsvMgr::ReadCsv_WithPath(filepath)); })
        .StaticFunction("GetRow", [](const std::string& line, int cnt) { return CsvMgr::GetRow(line, cnt); })
        .StaticFunction("CreateCsvWithFilePath", [](const ScriptTable& dataArr, const std::string& filePath) {
            // The rows are converted completely before the writer is called, and the writer's
            // result goes back to the script unchanged.
            return CsvMgr::CreateCsvWithFilePath(FromScripts(dataArr), filePath);
        });
}

// Records that scripts may create themselves. Class() leads from the field list to the class
// object on which Constructor is called; the row models in the blocks below have no such call, so
// scripts get those from the readers.
BINGO_LUA_BINDING(ConfigRecords) {
    RecordFields<JieSuanBaseRewardModel>("JieSuanBaseRewardModel")
        .Field("Type", &JieSuanBaseRewardModel::Type)
        .Field("Id", &JieSuanBaseRewardModel::Id)
        .Field("Num", &JieSuanBaseRewardModel::Num)
        .Class()
        .Constructor<>();
    RecordFields<BaseItemModel>("BaseItemModel").Field("id", &BaseItemModel::id).Class().Constructor<>();
    // The strings in these lists are the names scripts look fields up by, including letter case
    // and underscores: medal_Id and rewardArr cannot be restyled without changing the scripts too.
    RecordFields<RankRewardItemDataModel>("RankRewardItemDataModel")
        .Field("medal_Id", &RankRewardItemDataModel::medal_Id)
        .Field("rewardArr", &RankRewardItemDataModel::rewardArr)
        .Class()
        .Constructor<>();
    RecordFields<RedisDataModel>("RedisDataModel")
        .Field("Index", &RedisDataModel::Index)
        .Field("IdString", &RedisDataModel::IdString)
        .Field("StringArr", &RedisDataModel::StringArr)
        .Class()
        .Constructor<>();
}

// The block repeats one pattern: bind the row model, open the reader with Reader, publish its
// static map through StaticTable, then add the getters. StaticTable returns the class, which is
// why getters can be chained to it.
BINGO_LUA_BINDING(ConfigPlainReaders) {
    RecordFields<Activity_PiggyBankModel>("Activity_PiggyBankModel")
        .Field("Phase", &Activity_PiggyBankModel::Phase)
        .Field("Coin", &Activity_PiggyBankModel::Coin)
        .Field("Reward", &Activity_PiggyBankModel::Reward)
        .Field("Goods", &Activity_PiggyBankModel::Goods)
        .Field("Price", &Activity_PiggyBankModel::Price)
        .Field("Rate", &Activity_PiggyBankModel::Rate);
    // Kept in a named variable because StaticTable is given the class object as its first
    // argument; the other readers do the same.
    auto piggy = Reader<CsvActivity_PiggyBankModel>("CsvActivity_PiggyBankModel");
    StaticTable(piggy, "dict", &CsvActivity_PiggyBankModel::dict)
        .StaticFunction("GetActivity_PiggyBankModel", &CsvActivity_PiggyBankModel::GetActivity_PiggyBankModel);

    // The row type is published as "OpeningItems", without the Model ending that the other row
    // types in this block carry.
    RecordFields<OpeningItems>("OpeningItems")
        .Field("Id", &OpeningItems::Id)
        .Field("Base_DropRate", &OpeningItems::Base_DropRate)
        .Field("Activity_DropRate", &OpeningItems::Activity_DropRate)
        .Field("Chest_Rate", &OpeningItems::Chest_Rate)
        .Field("PowerUp_Rate", &OpeningItems::PowerUp_Rate);
    // Opens the reader class and gives it ReadFromCSV; the map and its getter follow.
    auto opening = Reader<csOpeningItemsModel>("csOpeningItemsModel");
    StaticTable(opening, "dict", &csOpeningItemsModel::dict)
        .StaticFunction("GetOpeningItemsId", &csOpeningItemsModel::GetOpeningItemsId);

    RecordFields<AchievementModel>("AchievementModel")
        .Field("Id", &AchievementModel::Id)
        .Field("Name", &AchievementModel::Name)
        .Field("Mainline", &AchievementModel::Mainline)
        .Field("Unlock_level", &AchievementModel::Unlock_level)
        .Field("Rank_num", &AchievementModel::Rank_num)
        .Field("Achievement_type", &AchievementModel::Achievement_type)
        .Field("Complete_awards", &AchievementModel::Complete_awards);
    auto achievement = Reader<csvAchievementModel>("csvAchievementModel");
    // This reader has two static maps, so StaticTable is called twice on the same class object.
    // The getters hang on the second call, but they belong to the class and not to one of the
    // maps.
    StaticTable(achievement, "dict", &csvAchievementModel::dict);
    StaticTable(achievement, "dictWithId", &csvAchievementModel::dictWithId)
        .StaticFunction("GetAchievementData", &csvAchievementModel::GetAchievementData)
        .StaticFunction("GetAchievementDataWithId", &csvAchievementModel::GetAchievementDataWithId);

    RecordFields<ActiveBtnModel>("ActiveBtnModel")
        .Field("Id", &ActiveBtnModel::Id)
        .Field("ModelPrefabName", &ActiveBtnModel::ModelPrefabName)
        .Field("ActiveName", &ActiveBtnModel::ActiveName)
        .Field("ShowPrefab", &ActiveBtnModel::ShowPrefab);
    auto activeBtn = Reader<csvActiveBtnModel>("csvActiveBtnModel");
    // GetItemData is a name that several readers share. The class in front of it decides which
    // table is searched, so csvActiveBtnModel.GetItemData and csvItemModel.GetItemData are
    // separate functions.
    StaticTable(activeBtn, "dict", &csvActiveBtnModel::dict).StaticFunction("GetItemData", &csvActiveBtnModel::GetItemData);

    RecordFields<AttributeModel>("AttributeModel").Field("Id", &AttributeModel::Id).Field("Name", &AttributeModel::Name);
    auto attribute = Reader<csvAttributeModel>("csvAttributeModel");
    // The getter is bound by its address, so its C++ parameters and return type are what the
    // scripts work with; changing that signature changes the script interface as well.
    StaticTable(attribute, "dict", &csvAttributeModel::dict)
        .StaticFunction("GetAttributeData", &csvAttributeModel::GetAttributeData);

    RecordFields<BetChangeModel>("BetChangeModel")
        .Field("Id", &BetChangeModel::Id)
        .Field("Name", &BetChangeModel::Name)
        .Field("Unlock_level", &BetChangeModel::Unlock_level)
        .Field("Bet_num", &BetChangeModel::Bet_num);
    auto betChange = Reader<csvBetChangeModel>("csvBetChangeModel");
    // The map and the getter are both offered, so a script can walk the whole table or ask for one
    // row.
    StaticTable(betChange, "dict", &csvBetChangeModel::dict)
        .StaticFunction("GetBetChangeData", &csvBetChangeModel::GetBetChangeData);

    RecordFields<ItemModel>("ItemModel")
        .Field("Id", &ItemModel::Id)
        .Field("Name", &ItemModel::Name)
        .Field("Rate_type", &ItemModel::Rate_type)
        .Field("card_DaubRate_dict", &ItemModel::card_DaubRate_dict)
        .Field("Rate", &ItemModel::Rate);
    auto item = Reader<csvItemModel>("csvItemModel");
    // Two getters are published next to the map; a script that walks dict goes through neither of
    // them.
    StaticTable(item, "dict", &csvItemModel::dict)
        .StaticFunction("GetItemData", &csvItemModel::GetItemData)
        .StaticFunction("GetItemOddsData", &csvItemModel::GetItemOddsData);

    // Awards and Challenge_Awards1 are published beside AwardsArr and Challenge_AwardsArr. They
    // are separate members, so assigning one in C++ does not update the other.
    RecordFields<LevelModel>("LevelModel")
        .Field("Level", &LevelModel::Level)
        .Field("Upgrade_exp", &LevelModel::Upgrade_exp)
        .Field("Awards", &LevelModel::Awards)
        .Field("Ticket_Awards", &LevelModel::Ticket_Awards)
        .Field("Card_num", &LevelModel::Card_num)
        .Field("Challenge_Awards1", &LevelModel::Challenge_Awards1)
        .Field("Challenge_Awards2", &LevelModel::Challenge_Awards2)
        .Field("Challenge_AwardsVIP", &LevelModel::Challenge_AwardsVIP)
        .Field("Festival_cost", &LevelModel::Festival_cost)
        .Field("Mark_exp", &LevelModel::Mark_exp)
        .Field("AwardsArr", &LevelModel::AwardsArr)
        .Field("Challenge_AwardsArr", &LevelModel::Challenge_AwardsArr);
    auto level = Reader<csvLevelModel>("csvLevelModel");
    // Besides the row lookup, two further functions are bound directly to the reader's static
    // members.
    StaticTable(level, "dict", &csvLevelModel::dict)
        .StaticFunction("GetLevelData", &csvLevelModel::GetLevelData)
        .StaticFunction("GetLevelDataMax", &csvLevelModel::GetLevelDataMax)
        .StaticFunction("GetMark_exp", &csvLevelModel::GetMark_exp);

    RecordFields<ActivityModel>("ActivityModel")
        .Field("Id", &ActivityModel::Id)
        .Field("Name", &ActivityModel::Name)
        .Field("sysId", &ActivityModel::sysId)
        .Field("Multiple", &ActivityModel::Multiple)
        .Field("Condition", &ActivityModel::Condition)
        .Field("ItemId", &ActivityModel::ItemId)
        .Field("Time", &ActivityModel::Time);
    auto activity = Reader<csvMod_Activity>("csvMod_Activity");
    // Three functions are chained to this one map's registration; they are static, so scripts call
    // them on the class without an object.
    StaticTable(activity, "dict", &csvMod_Activity::dict)
        .StaticFunction("GetItemData", &csvMod_Activity::GetItemData)
        .StaticFunction("GetModelWithSystemUIId", &csvMod_Activity::GetModelWithSystemUIId)
        .StaticFunction("GetItemid_arr", &csvMod_Activity::GetItemid_arr);

    // The mixed case of MiNiGameModel is part of the script interface, and the string has to match
    // it exactly.
    RecordFields<MiNiGameModel>("MiNiGameModel")
        .Field("Id", &MiNiGameModel::Id)
        .Field("gameName", &MiNiGameModel::gameName)
        .Field("open", &MiNiGameModel::open)
        .Field("Rate", &MiNiGameModel::Rate)
        .Field("ShowPrefab", &MiNiGameModel::ShowPrefab)
        .Field("ShowPrefabABLocalPath", &MiNiGameModel::ShowPrefabABLocalPath)
        .Field("isExist", &MiNiGameModel::isExist);
    auto minigame = Reader<csvMod_minigame>("csvMod_minigame");
    // Three static containers of one reader, each registered under its own name. Just the last
    // call carries the getter, because the chain continues from whatever StaticTable returns.
    StaticTable(minigame, "dict", &csvMod_minigame::dict);
    StaticTable(minigame, "DataArr", &csvMod_minigame::DataArr);
    StaticTable(minigame, "LocalExistArr", &csvMod_minigame::LocalExistArr)
        .StaticFunction("GetItemData", &csvMod_minigame::GetItemData);

    RecordFields<LanguageModel>("LanguageModel")
        .Field("Id", &LanguageModel::Id)
        .Field("Name", &LanguageModel::Name)
        .Field("DisplayName", &LanguageModel::DisplayName);
    auto language = Reader<csvMod_Language>("csvMod_Language");
    // isInit is bound as a plain static field, next to the Init function and the table.
    StaticTable(language, "dict", &csvMod_Language::dict)
        .StaticField("isInit", &csvMod_Language::isInit)
        .StaticFunction("Init", &csvMod_Language::Init)
        // GetData(Id) or GetData(name), by the kind of the argument.
        .StaticFunction("GetData", [](const lua::LuaRef& key) -> std::shared_ptr<LanguageModel> {
            lua_State* L = key.state();
            if (L) {
                key.Push(L);
                // lua_type is asked and not lua_isnumber, which would also accept a string like
                // "5" and send a name down the number path.
                const int type = lua_type(L, -1);
                // The argument is first copied into one of these two, and at most one gets a
                // value. That separates reading the stack from the lookup.
                std::optional<std::string> name;
                std::optional<int> id;
                if (type == LUA_TSTRING) name = lua::Read<std::string>(L, -1);
                else if (type == LUA_TNUMBER) id = lua::TryRead<int>(L, -1);
                // Popped before the lookups, so both returns and the throw leave the stack
                // balanced. The name is an owned std::string and does not depend on the popped
                // value.
                lua_pop(L, 1);
                // The view refers to the local string, so it is valid during the call and must not
                // be kept by GetData. The explicit type also selects the overload for names.
                if (name) return csvMod_Language::GetData(std::string_view(*name));
                if (id) return csvMod_Language::GetData(*id);
            }
            // Reached by a reference without a state, by an argument that is neither string nor
            // number, and by a number that did not fit an int.
            throw lua::LuaArgError("bad argument #1 to 'GetData' (a language number or name expected)");
        });
    // The language in use and its fonts, as chosen by InitLuanguage.
    lua::Class<GameSetting>("GameSetting")
        .StaticProperty("languageModel", [] { return GameSetting::languageModel; })
        .StaticProperty("MainFont", [] { return GameSetting::MainFont; })
        .StaticProperty("ChatFont", [] { return GameSetting::ChatFont; });

    RecordFields<RewardModel>("RewardModel")
        .Field("Id", &RewardModel::Id)
        .Field("Content", &RewardModel::Content)
        .Field("RewardList", &RewardModel::RewardList)
        .Field("RandomRange", &RewardModel::RandomRange);
    auto reward = Reader<csvRewardModel>("csvRewardModel");
    // Same arrangement as the readers above: the loader comes from Reader, the map from
    // StaticTable, and the getter is chained.
    StaticTable(reward, "dict", &csvRewardModel::dict).StaticFunction("GetItemData", &csvRewardModel::GetItemData);

    // The plain and the discount columns are separate fields, such as Product and Discount_product
    // or Price and Discount_price; the binding does not choose between them, so a script has to.
    RecordFields<ShopModel>("ShopModel")
        .Field("Id", &ShopModel::Id)
        .Field("Content", &ShopModel::Content)
        .Field("Page_type", &ShopModel::Page_type)
        .Field("Product", &ShopModel::Product)
        .Field("Discount_product", &ShopModel::Discount_product)
        .Field("Price", &ShopModel::Price)
        .Field("Discount_price", &ShopModel::Discount_price)
        .Field("VIP_points", &ShopModel::VIP_points)
        .Field("Daily_bonus", &ShopModel::Daily_bonus)
        .Field("TournamentScore", &ShopModel::TournamentScore)
        .Field("Card_num", &ShopModel::Card_num)
        .Field("Isdiscount", &ShopModel::Isdiscount)
        .Field("Dicount_num", &ShopModel::Dicount_num)
        .Field("Discount_sales1", &ShopModel::Discount_sales1)
        .Field("Discount_sales2", &ShopModel::Discount_sales2)
        .Field("Discount_sales3", &ShopModel::Discount_sales3)
        .Field("Discount_rate", &ShopModel::Discount_rate)
        .Field("System_id", &ShopModel::System_id)
        .Field("Sale_Deriction", &ShopModel::Sale_Deriction)
        .Field("Sale_Mode", &ShopModel::Sale_Mode);
    using Shop = csvShopModel;
    auto shop = Reader<Shop>("csvShopModel");
    // Added to the class directly, since the results of the StaticTable calls below are not used
    // for chaining.
    shop.StaticFunction("GetShopData", &Shop::GetShopData);
    // The first pair is spelled out to fix the element type, and the braced ones are converted to
    // it. So every map in this list must have the same type as dict1; one of another type needs a
    // StaticTable call of its own. The names are the script names, case included: dayMode starts
    // in lower case, MonthMode does not.
    for (const auto& [name, map] : {std::pair{"dict1", &Shop::dict1}, {"dict2", &Shop::dict2},
                                    {"LuckyMode", &Shop::LuckyMode}, {"LuckyDeriction", &Shop::LuckyDeriction},
                                    {"dayMode", &Shop::dayMode}, {"dayDeriction", &Shop::dayDeriction},
                                    {"MonthMode", &Shop::MonthMode}, {"MonthDeriction", &Shop::MonthDeriction},
                                    {"SupriseMode", &Shop::SupriseMode}, {"SupriseDeriction", &Shop::SupriseDeriction},
                                    {"LadderGIftDeriction1", &Shop::LadderGIftDeriction1},
                                    {"LadderGIftDeriction2", &Shop::LadderGIftDeriction2}})
        StaticTable(shop, name, map);
    // Registered outside the loop, under the plain name that the other readers use as well.
    StaticTable(shop, "dict", &Shop::dict);

    RecordFields<SystemPlayBtnModel>("SystemPlayBtnModel")
        .Field("Id", &SystemPlayBtnModel::Id)
        .Field("BtnImageName", &SystemPlayBtnModel::BtnImageName)
        .Field("SystemPlayName", &SystemPlayBtnModel::SystemPlayName)
        .Field("ShowPrefab", &SystemPlayBtnModel::ShowPrefab);
    auto playBtn = Reader<csvSystemPlayBtnModel>("csvSystemPlayBtnModel");
    StaticTable(playBtn, "dict", &csvSystemPlayBtnModel::dict)
        .StaticFunction("GetBigMapData", &csvSystemPlayBtnModel::GetBigMapData);

    RecordFields<UserBehaviorModel>("UserBehaviorModel")
        .Field("Id", &UserBehaviorModel::Id)
        .Field("Type", &UserBehaviorModel::Type)
        .Field("Value", &UserBehaviorModel::Value);
    auto behavior = Reader<csvUserBehaviorModel>("csvUserBehaviorModel");
    // The rows' fields are bound above, before the map that hands them out; the same order is kept
    // throughout the block.
    StaticTable(behavior, "dict", &csvUserBehaviorModel::dict)
        .StaticFunction("GetItemData", &csvUserBehaviorModel::GetItemData);

    RecordFields<AllVersionModel>("AllVersionModel")
        .Field("FileName", &AllVersionModel::FileName)
        .Field("ABManifestName", &AllVersionModel::ABManifestName)
        .Field("Version", &AllVersionModel::Version)
        .Field("IsNecessaryWithAPK", &AllVersionModel::IsNecessaryWithAPK)
        .Field("Hash", &AllVersionModel::Hash);
    // From here on the script can load this table with csvAllVersionModel.ReadFromCSV(path), like
    // the ones before it.
    auto allVersion = Reader<csvAllVersionModel>("csvAllVersionModel");
    StaticTable(allVersion, "dict", &csvAllVersionModel::dict)
        .StaticFunction("GetItemData", &csvAllVersionModel::GetItemData);

    // The address table: the fields the broker bindings leave out, and the reader's map and load.
    lua::Class<IpModel>("IpModel")
        .ReadOnlyField("iconUrl", &IpModel::iconUrl)
        .ReadOnlyField("SocialContactIp", &IpModel::SocialContactIp)
        .ReadOnlyField("SocialContactPort", &IpModel::SocialContactPort);
    // BrokerBindings registers the same class name with GetFirstModel and GetIpModelData; this
    // part adds ReadFromCSV and the map. Both must use the same string, or the members would end
    // up under two different names.
    auto ip = Reader<csvIpModel>("csvIpModel");
    StaticTable(ip, "dict", &csvIpModel::dict);
}

BINGO_LUA_BINDING(ConfigHallTables) {
    // Several columns are published beside a Dic member of similar name, such as Ticket_cost and
    // Ticket_costDic or mark_exp and Mark_expDic. The case of the first letter can differ between
    // the two, and scripts have to follow it.
    RecordFields<BigMapModel>("BigMapModel")
        .Field("Id", &BigMapModel::Id)
        .Field("Name", &BigMapModel::Name)
        .Field("Map_Type", &BigMapModel::Map_Type)
        .Field("Server_Type", &BigMapModel::Server_Type)
        .Field("Ball_Type", &BigMapModel::Ball_Type)
        .Field("Mutiple", &BigMapModel::Mutiple)
        .Field("Multiple_ratio", &BigMapModel::Multiple_ratio)
        .Field("Level_unlock", &BigMapModel::Level_unlock)
        .Field("Ticket_cost", &BigMapModel::Ticket_cost)
        .Field("Ball_number", &BigMapModel::Ball_number)
        .Field("moreball_number", &BigMapModel::moreball_number)
        .Field("moreball_cost", &BigMapModel::moreball_cost)
        .Field("moreball_times", &BigMapModel::moreball_times)
        .Field("mark_exp", &BigMapModel::mark_exp)
        .Field("mark_score", &BigMapModel::mark_score)
        .Field("scoreitem_score", &BigMapModel::scoreitem_score)
        .Field("max_bingo", &BigMapModel::max_bingo)
        .Field("bingo_score", &BigMapModel::bingo_score)
        .Field("exchange_paper", &BigMapModel::exchange_paper)
        .Field("puzzel_setting", &BigMapModel::puzzel_setting)
        .Field("opening_item", &BigMapModel::opening_item)
        .Field("Ticket_rewards", &BigMapModel::Ticket_rewards)
        .Field("Event_id", &BigMapModel::Event_id)
        .Field("Play_type", &BigMapModel::Play_type)
        .Field("Card_type", &BigMapModel::Card_type)
        .Field("Equal_ID", &BigMapModel::Equal_ID)
        .Field("Card_pos", &BigMapModel::Card_pos)
        .Field("Mark_expDic", &BigMapModel::Mark_expDic)
        .Field("Mark_scoreDic", &BigMapModel::Mark_scoreDic)
        .Field("Ticket_costDic", &BigMapModel::Ticket_costDic)
        .Field("progress_rewardDic", &BigMapModel::progress_rewardDic)
        .Field("Complete_rewardArr", &BigMapModel::Complete_rewardArr)
        .Field("RowsAndColumns", &BigMapModel::RowsAndColumns);
    using Map = csvBigMapModel;
    auto bigMap = Reader<Map>("csvBigMapModel");
    // The first three containers go through StaticTable; scaleID and gameId_halloweenIdDic use
    // bind::ScriptFilledTable instead, so the kind of registration has to be chosen when a
    // container is added.
    StaticTable(bigMap, "dict", &Map::dict);
    StaticTable(bigMap, "holidayArr", &Map::holidayArr);
    StaticTable(bigMap, "name", &Map::name);
    bind::ScriptFilledTable(bigMap, "scaleID", &Map::scaleID);
    bind::ScriptFilledTable(bigMap, "gameId_halloweenIdDic", &Map::gameId_halloweenIdDic)
        .StaticFunction("GetBigMapData", &Map::GetBigMapData)
        .StaticFunction("GetBigMapCount", &Map::GetBigMapCount)
        .StaticFunction("GetEvent_id", &Map::GetEvent_id)
        .StaticFunction("GetHolidayArr", [] { return Map::GetHolidayArr(); })
        .StaticFunction("GetCard_pos", &Map::GetCard_pos)
        .StaticFunction("Getcard_sum", &Map::Getcard_sum)
        .StaticFunction("GetRowProgressRewardArr",
                        [](int gameId, int row) -> std::optional<ScriptForm<RewardList>::Type> {
                            // The lookup returns a pointer that may be null. A list that was found
                            // is turned into its script form by ToScripts, and a missing one
                            // becomes an empty optional, so the null pointer is not dereferenced.
                            if (const RewardList* list = Map::GetRowProgressRewardArr(gameId, row)) return ToScripts(*list);
                            return std::nullopt;
                        })
        .StaticFunction("GetCompleteRewardArr",
                        [](int gameId) -> std::optional<ScriptForm<RewardList>::Type> {
                            // Handled like the row rewards above, except that the game id alone
                            // selects the list.
                            if (const RewardList* list = Map::GetCompleteRewardArr(gameId)) return ToScripts(*list);
                            return std::nullopt;
                        })
        .StaticFunction("HandleProgressRewardStr", &Map::HandleProgressRewardStr)
        .StaticFunction("HandleCompleteRewardStr", &Map::HandleCompleteRewardStr)
        .StaticFunction("CreateBaseRewardModel",
                        [](const std::string& str) { return ToScripts(Map::CreateBaseRewardModel(str)); })
        .StaticFunction("HandleMarkExp", &Map::HandleMarkExp)
        .StaticFunction("HandleMarkScore", &Map::HandleMarkScore)
        .StaticFunction("GetPicRowsAndColumns", &Map::GetPicRowsAndColumns);

    using Type = SystemUIConfigType;
    // The enumerators are published as whole numbers through getters on an empty tag type, as
    // ChatType is in the broker bindings. The full enumerator name is repeated as the script name,
    // so a script writes SystemUIConfigType.SystemUIConfigType_None.
    lua::Class<SystemUIConfigTypeValues>("SystemUIConfigType")
        .StaticProperty("SystemUIConfigType_None", [] { return static_cast<int>(Type::SystemUIConfigType_None); })
        .StaticProperty("SystemUIConfigType_DiscountMall", [] { return static_cast<int>(Type::SystemUIConfigType_DiscountMall); })
        .StaticProperty("SystemUIConfigType_LimitedTimeLuckyPpackage",
                        [] { return static_cast<int>(Type::SystemUIConfigType_LimitedTimeLuckyPpackage); })
        .StaticProperty("SystemUIConfigType_DailyDiscountPackage",
                        [] { return static_cast<int>(Type::SystemUIConfigType_DailyDiscountPackage); })
        .StaticProperty("SystemUIConfigType_MonthlyDiscountPackage",
                        [] { return static_cast<int>(Type::SystemUIConfigType_MonthlyDiscountPackage); });
    // This and the next three are small records without a constructor for the scripts, so scripts
    // receive them but do not create them here.
    RecordFields<DiscountMallModel>("DiscountMallModel")
        .Field("Grade", &DiscountMallModel::Grade)
        .Field("ConsumptionWarningValue", &DiscountMallModel::ConsumptionWarningValue)
        .Field("configure", &DiscountMallModel::configure);
    RecordFields<LimitedTimeLuckyPpackageModel>("LimitedTimeLuckyPpackageModel")
        .Field("Id", &LimitedTimeLuckyPpackageModel::Id)
        .Field("appearPercent", &LimitedTimeLuckyPpackageModel::appearPercent);
    RecordFields<DailyDiscountPackageModel>("DailyDiscountPackageModel")
        .Field("consumptionType", &DailyDiscountPackageModel::consumptionType)
        .Field("needNum", &DailyDiscountPackageModel::needNum)
        .Field("Id", &DailyDiscountPackageModel::Id);
    RecordFields<MonthlyDiscountPackageModel>("MonthlyDiscountPackageModel")
        .Field("productPackageId", &MonthlyDiscountPackageModel::productPackageId);
    // Each member needs its own line: a field added to the C++ model stays invisible to the
    // scripts until it is listed here.
    RecordFields<SystemUIBtnModel>("SystemUIBtnModel")
        .Field("Id", &SystemUIBtnModel::Id)
        .Field("ModelPrefabName", &SystemUIBtnModel::ModelPrefabName)
        .Field("ShowPrefab", &SystemUIBtnModel::ShowPrefab)
        .Field("Name", &SystemUIBtnModel::Name)
        .Field("Type", &SystemUIBtnModel::Type)
        .Field("Appear_type", &SystemUIBtnModel::Appear_type)
        .Field("Appear_tech", &SystemUIBtnModel::Appear_tech)
        .Field("Config_type", &SystemUIBtnModel::Config_type)
        .Field("Config_load", &SystemUIBtnModel::Config_load)
        .Field("Marketingads_num", &SystemUIBtnModel::Marketingads_num)
        .Field("Openingtime", &SystemUIBtnModel::Openingtime)
        .Field("RecommendPrefabName", &SystemUIBtnModel::RecommendPrefabName)
        .Field("ShowPrefabABLocalPath", &SystemUIBtnModel::ShowPrefabABLocalPath)
        .Field("RecommendPrefabABLocalPath", &SystemUIBtnModel::RecommendPrefabABLocalPath)
        .Field("GiftPackageForActiveSysId", &SystemUIBtnModel::GiftPackageForActiveSysId)
        .Field("countDownTime", &SystemUIBtnModel::countDownTime)
        .Field("dayNum", &SystemUIBtnModel::dayNum)
        .Field("endTime", &SystemUIBtnModel::endTime)
        .Field("Position", &SystemUIBtnModel::Position)
        .Field("DiscountMallModelDic", &SystemUIBtnModel::DiscountMallModelDic)
        .Field("LimitedTimeLuckyPpackageModelArr", &SystemUIBtnModel::LimitedTimeLuckyPpackageModelArr)
        .Field("DailyDiscountPackageModelArr", &SystemUIBtnModel::DailyDiscountPackageModelArr)
        .Field("MonthlyDiscountPackageModelArr", &SystemUIBtnModel::MonthlyDiscountPackageModelArr);
    using Buttons = csvSystemUIBtnModel;
    auto buttons = Reader<Buttons>("csvSystemUIBtnModel");
    // The getters that follow work on the reader class; GetDiscountMallModelWithGrade additionally
    // expects a button model as its first argument, so a script fetches the row first and then
    // asks for the grade.
    StaticTable(buttons, "dict", &Buttons::dict)
        .StaticFunction("GetItemData", &Buttons::GetItemData)
        .StaticFunction("GetDiscountMallModelWithGrade",
                        [](const SystemUIBtnModel& model, int grade) -> std::optional<DiscountMallModel> {
                            // The record is copied out of the pointer, so the script holds its own
                            // object and assigning to its fields does not alter the one inside the
                            // button model. A grade without a record gives an empty optional.
                            if (const DiscountMallModel* m = Buttons::GetDiscountMallModelWithGrade(model, grade)) return *m;
                            return std::nullopt;
                        })
        .StaticFunction("GetDiscountMallConfigure", &Buttons::GetDiscountMallConfigure)
        .StaticFunction("GetLimitedTimeLuckyPpackageModelWithId", &Buttons::GetLimitedTimeLuckyPpackageModelWithId)
        .StaticFunction("GetDailyDiscountPackageModelWithConsumptionTypeAndNeedNum",
                        &Buttons::GetDailyDiscountPackageModelWithConsumptionTypeAndNeedNum)
        .StaticFunction("GetMonthlyDiscountPackageModelId", &Buttons::GetMonthlyDiscountPackageModelId);
}

}  // namespace bingo
