// Reader of the hall system buttons, with the typed offer configuration of each button and the draws and
// lookups that pick the offer package a button shows.
#pragma once

#include "engine/core/Engine.h"

#include "config/OrderedMap.h"
#include "config/csvModel.h"
#include "engine/core/Time.h"

#include <memory>
#include <string>
#include <vector>

namespace bingo {

enum class SystemUIConfigType {
    SystemUIConfigType_None = -1,
    SystemUIConfigType_DiscountMall = 0,
    SystemUIConfigType_LimitedTimeLuckyPpackage = 1,
    SystemUIConfigType_DailyDiscountPackage = 2,
    SystemUIConfigType_MonthlyDiscountPackage = 3,
};

struct DiscountMallModel {
    int Grade = 0;
    int ConsumptionWarningValue = 0;
    int configure = 0;
};

struct LimitedTimeLuckyPpackageModel {
    int Id = 0;
    int appearPercent = 0;
};

struct DailyDiscountPackageModel {
    int consumptionType = 0;
    float needNum = 0;
    int Id = 0;
};

struct MonthlyDiscountPackageModel {
    int productPackageId = 0;
};

struct SystemUIBtnModel {
    int Id = 0;
    std::string ModelPrefabName;
    std::string ShowPrefab;
    std::string Name;
    int Type = 0;
    int Appear_type = 0;
    std::string Appear_tech;
    SystemUIConfigType Config_type = SystemUIConfigType::SystemUIConfigType_None;
    std::string Config_load;
    int Marketingads_num = 0;
    int Openingtime = 0;
    std::string RecommendPrefabName;
    std::string ShowPrefabABLocalPath;
    std::string RecommendPrefabABLocalPath;
    int GiftPackageForActiveSysId = 0;
    float countDownTime = 0;   // run time: seconds left on the button's timer
    int dayNum = 0;            // run time: minutes left of a limited-time activity
    engine::DateTime endTime;  // run time
    int Position = 0;
    OrderedMap<int, DiscountMallModel> DiscountMallModelDic;  // grade -> entry
    std::vector<LimitedTimeLuckyPpackageModel> LimitedTimeLuckyPpackageModelArr;
    std::vector<DailyDiscountPackageModel> DailyDiscountPackageModelArr;  // sorted by needNum
    std::vector<MonthlyDiscountPackageModel> MonthlyDiscountPackageModelArr;
};

class csvSystemUIBtnModel : public csvModel {
public:
    static OrderedMap<int, std::shared_ptr<SystemUIBtnModel>> dict;  // button id -> row, replace

    // A grade repeated within one discount-mall cell stops the load.
    static void ReadFromCSV(const std::string& path);
    static std::shared_ptr<SystemUIBtnModel> GetItemData(int id);
    // None unless the button is a discount mall with that grade.
    static const DiscountMallModel* GetDiscountMallModelWithGrade(const SystemUIBtnModel& model, int grade);
    // configure of button 5 for the player's LoginIntervalEarlyWarning grade; 0 when either is absent.
    static int GetDiscountMallConfigure();
    // Draws r in 1..99 and walks the first five entries' running appearPercent; 0 when none reaches r.
    static int GetLimitedTimeLuckyPpackageModelWithId(const SystemUIBtnModel& model);
    // The first entry, smallest needNum first, whose player-state condition holds; 0 when none does.
    static int GetDailyDiscountPackageModelWithConsumptionTypeAndNeedNum(const SystemUIBtnModel& model);
    // A uniformly drawn package of the button; 0 for an absent button or an empty list.
    static int GetMonthlyDiscountPackageModelId(int id);

    static void ResetStatics();
};
ENGINE_RESET_HOOK(csvSystemUIBtnModel);

}  // namespace bingo
