// Hall system button table reader and its offer lookups.
#include "config/csvSystemUIBtnModel.h"

#include "engine/core/Random.h"
#include "base/Player.h"

#include <algorithm>

namespace bingo {

// Loads the hall buttons and picks the offer a button shows. Each row has a Config_type that says
// how its Config_load text is split, and BuildConfiguration fills the matching list while the row
// is loaded. The offer lookups read those lists later, combined with player values or a random
// draw, and return 0 when nothing fits. They depend on the rows being loaded first.
OrderedMap<int, std::shared_ptr<SystemUIBtnModel>> csvSystemUIBtnModel::dict;

namespace {

// Fills only the list that belongs to the row's type, so Config_type and Config_load must be set
// before the call.
void BuildConfiguration(SystemUIBtnModel& m, const TableRow& row) {
    if (m.Config_load.empty()) return;
    const char* column = "Config_load";
    switch (m.Config_type) {
        case SystemUIConfigType::SystemUIConfigType_DiscountMall:
            for (const auto& entry : SplitKeep(m.Config_load, '|')) {
                const auto f = SplitKeep(entry, '#');
                // Malformed entries are skipped, while a field that is not a number stops the
                // load. "30#2#5" gives warning value 30, grade 2 and configure 5.
                if (f.size() != 3) continue;
                DiscountMallModel mall;
                mall.ConsumptionWarningValue = row.IntField(column, f[0]);
                mall.Grade = row.IntField(column, f[1]);
                mall.configure = row.IntField(column, f[2]);
                // The grade is the lookup key, so a repeat within one cell stops the load, unlike
                // a repeated row Id, which replaces the earlier row.
                if (!m.DiscountMallModelDic.TryAdd(mall.Grade, mall)) {
                    row.Fail(column, "grade " + std::to_string(mall.Grade) + " repeated");
                }
            }
            break;
        case SystemUIConfigType::SystemUIConfigType_LimitedTimeLuckyPpackage:
            for (const auto& entry : SplitKeep(m.Config_load, '|')) {
                // Fields are separated by '*' here, not '#': "7*40|8*60" gives two entries.
                const auto f = SplitKeep(entry, '*');
                if (f.size() != 2) continue;
                m.LimitedTimeLuckyPpackageModelArr.push_back({row.IntField(column, f[0]), row.IntField(column, f[1])});
            }
            break;
        case SystemUIConfigType::SystemUIConfigType_DailyDiscountPackage:
            for (const auto& entry : SplitKeep(m.Config_load, '|')) {
                const auto f = SplitKeep(entry, '#');
                if (f.size() != 3) continue;
                m.DailyDiscountPackageModelArr.push_back(
                    {row.IntField(column, f[0]), row.FloatField(column, f[1]), row.IntField(column, f[2])});
            }
            // The lookup returns the first entry that holds, so this order decides the offer:
            // smaller needs are tried first, and the stable sort keeps equal needs in cell order.
            std::stable_sort(m.DailyDiscountPackageModelArr.begin(), m.DailyDiscountPackageModelArr.end(),
                             [](const auto& a, const auto& b) { return a.needNum < b.needNum; });
            break;
        case SystemUIConfigType::SystemUIConfigType_MonthlyDiscountPackage:
            // This list has one level only: "11#12#13" gives three packages.
            for (const auto& field : SplitKeep(m.Config_load, '#')) {
                m.MonthlyDiscountPackageModelArr.push_back({row.IntField(column, field)});
            }
            break;
        // Other types keep their Config_load as text and leave the lists unfilled.
        default:
            break;
    }
}

// The entry's consumption type chooses which player value its need is held against. Reaching the
// need is enough: a need of 30 holds at 30 but not at 29. An unknown type never holds, so its
// entry is passed over.
bool ConditionHolds(const DailyDiscountPackageModel& entry) {
    const double need = entry.needNum;
    switch (entry.consumptionType) {
        case 0: return need <= Player::userConsumptionFrequencyGrade;
        case 1: return need <= Player::userConsumptionAmountGrade;
        case 2: return need <= Player::userWorth;
        case 3: return need <= Player::WarningOfConsumptionInterval;
        case 4: return need <= Player::LoginIntervalEarlyWarning;
        case 5: return Player::lastConsumePrice >= need;
        default: return false;
    }
}

}  // namespace

void csvSystemUIBtnModel::ReadFromCSV(const std::string& path) {
    ForEachTableRow(path, "csvSystemUIBtnModel", [](const TableRow& row) {
        auto m = std::make_shared<SystemUIBtnModel>();
        m->Id = row.Int("Id");
        m->ModelPrefabName = row.Text("ModelPrefabName");
        m->ShowPrefab = row.Text("ShowPrefab");
        m->Name = row.Text("Name");
        m->Type = row.Int("Type");
        m->Appear_type = row.Int("Appear_type");
        m->Appear_tech = row.Text("Appear_tech");
        m->Config_type = static_cast<SystemUIConfigType>(row.Int("Config_type"));
        m->Config_load = row.Text("Config_load");
        m->Marketingads_num = row.Int("Marketingads_num");
        m->Openingtime = row.Int("Openingtime");
        m->ShowPrefabABLocalPath = row.Text("ShowPrefabABLocalPath");
        m->RecommendPrefabABLocalPath = row.Text("RecommendPrefabABLocalPath");
        if (const auto& cell = row.Text("RecommendPrefabName"); !cell.empty()) m->RecommendPrefabName = cell;
        // Empty optional cells are not parsed and leave the member as the new row was built.
        if (!row.Text("Position").empty()) m->Position = row.Int("Position");
        if (!row.Text("GiftPackageForActiveSysId").empty()) {
            m->GiftPackageForActiveSysId = row.Int("GiftPackageForActiveSysId");
        }
        // Runs before the row is stored, so a bad configuration that throws leaves no partial
        // button in the map.
        BuildConfiguration(*m, row);
        dict.InsertOrAssign(m->Id, m);
    });
}

std::shared_ptr<SystemUIBtnModel> csvSystemUIBtnModel::GetItemData(int id) { return FindRow(dict, id); }

const DiscountMallModel* csvSystemUIBtnModel::GetDiscountMallModelWithGrade(const SystemUIBtnModel& model,
                                                                            int grade) {
    if (model.Config_type != SystemUIConfigType::SystemUIConfigType_DiscountMall) return nullptr;
    // The pointer leads into the model's own map, so it may be used only while that model lives
    // and the map is unchanged.
    return model.DiscountMallModelDic.Find(grade);
}

int csvSystemUIBtnModel::GetDiscountMallConfigure() {
    // The discount mall is the button with Id 5, and the player's login interval value serves as
    // the grade. Holding the shared pointer here keeps the row alive while mall points into it.
    const auto button = GetItemData(5);
    if (!button) return 0;
    const auto* mall = GetDiscountMallModelWithGrade(*button, Player::LoginIntervalEarlyWarning);
    // A configure of 0 in the table cannot be told from a missing grade.
    return mall == nullptr ? 0 : mall->configure;
}

int csvSystemUIBtnModel::GetLimitedTimeLuckyPpackageModelWithId(const SystemUIBtnModel& model) {
    if (model.Config_type != SystemUIConfigType::SystemUIConfigType_LimitedTimeLuckyPpackage) return 0;
    const int r = engine::Random::Range(1, 100);
    // The wide type keeps the running sum of int percentages from overflowing.
    long long sum = 0;
    const auto& entries = model.LimitedTimeLuckyPpackageModelArr;
    // Adds up the percentages of at most the first five entries until they reach the draw. With 30
    // and 50, a draw of 25 picks the first, 60 picks the second (30 + 50 = 80), and 90 picks none
    // and gives 0.
    for (std::size_t i = 0; i < entries.size() && i < 5; ++i) {
        sum += entries[i].appearPercent;
        if (sum >= r) return entries[i].Id;
    }
    return 0;
}

int csvSystemUIBtnModel::GetDailyDiscountPackageModelWithConsumptionTypeAndNeedNum(const SystemUIBtnModel& model) {
    if (model.Config_type != SystemUIConfigType::SystemUIConfigType_DailyDiscountPackage) return 0;
    for (const auto& entry : model.DailyDiscountPackageModelArr) {
        if (ConditionHolds(entry)) return entry.Id;
    }
    return 0;
}

int csvSystemUIBtnModel::GetMonthlyDiscountPackageModelId(int id) {
    const auto button = GetItemData(id);
    // The loader fills this list for the monthly type only, so the empty test also covers buttons
    // of other types. It must precede the draw, since an empty list has no valid index.
    if (!button || button->MonthlyDiscountPackageModelArr.empty()) return 0;
    const auto& packages = button->MonthlyDiscountPackageModelArr;
    // The result is used as an index unchecked, so the upper bound has to be exclusive: three
    // packages need 0, 1 or 2.
    const int r = engine::Random::Range(0, static_cast<int>(packages.size()));
    return packages[static_cast<std::size_t>(r)].productPackageId;
}

void csvSystemUIBtnModel::ResetStatics() { dict.clear(); }

}  // namespace bingo
