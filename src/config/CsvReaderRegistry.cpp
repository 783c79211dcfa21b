// The reader registry and the built-in readers of the configuration tables.
#include "config/CsvReaderRegistry.h"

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

#include <map>

namespace bingo {

namespace {

// Keeps one map from class name to Entry, filled with the built-in readers on first use and
// extended or overwritten at run time by the Register methods. Callers look up an operation or
// filter by two strings, and the Find methods return a pointer to the stored function itself. That
// pointer stays good while other entries are added, since map nodes do not move, but ResetStatics
// destroys them all, so it must not be held across that call.
struct Entry {
    std::map<std::string, CsvReaderRegistry::Operation> operations;
    std::map<std::string, CsvReaderRegistry::Filter> filters;
    std::function<void()> reset;
};

// Reader needs a static ReadFromCSV that accepts a path and a static ResetStatics. The name is
// passed separately and is not checked against the type, so a mismatched pair compiles and
// registers the wrong reader.
template <class Reader>
void AddBuiltIn(std::map<std::string, Entry>& readers, const char* name) {
    Entry& entry = readers[name];
    entry.operations["ReadFromCSV"] = [](const std::string& path) { Reader::ReadFromCSV(path); };
    entry.reset = [] { Reader::ResetStatics(); };
}

// Builds a fresh map on each call, because it serves both the first use and ResetStatics.
std::map<std::string, Entry> BuiltIns() {
    std::map<std::string, Entry> readers;
    AddBuiltIn<CsvActivity_PiggyBankModel>(readers, "CsvActivity_PiggyBankModel");
    AddBuiltIn<csOpeningItemsModel>(readers, "csOpeningItemsModel");
    AddBuiltIn<csvAchievementModel>(readers, "csvAchievementModel");
    AddBuiltIn<csvActiveBtnModel>(readers, "csvActiveBtnModel");
    AddBuiltIn<csvAttributeModel>(readers, "csvAttributeModel");
    AddBuiltIn<csvBetChangeModel>(readers, "csvBetChangeModel");
    AddBuiltIn<csvBottomGameBtnModel>(readers, "csvBottomGameBtnModel");
    AddBuiltIn<csvItemModel>(readers, "csvItemModel");
    AddBuiltIn<csvLevelModel>(readers, "csvLevelModel");
    AddBuiltIn<csvMod_Activity>(readers, "csvMod_Activity");
    AddBuiltIn<csvMod_minigame>(readers, "csvMod_minigame");
    AddBuiltIn<csvRewardModel>(readers, "csvRewardModel");
    AddBuiltIn<csvShopModel>(readers, "csvShopModel");
    AddBuiltIn<csvSystemPlayBtnModel>(readers, "csvSystemPlayBtnModel");
    AddBuiltIn<csvUserBehaviorModel>(readers, "csvUserBehaviorModel");
    AddBuiltIn<csvIpModel>(readers, "csvIpModel");
    AddBuiltIn<csvAllVersionModel>(readers, "csvAllVersionModel");
    AddBuiltIn<csvBigMapModel>(readers, "csvBigMapModel");
    AddBuiltIn<csvSystemUIBtnModel>(readers, "csvSystemUIBtnModel");
    return readers;
}

std::map<std::string, Entry>& Readers() {
    // A function-local static is built on the first call, so code that registers during static
    // initialization in another source file still finds the built-ins present.
    static std::map<std::string, Entry> readers = BuiltIns();
    return readers;
}

}  // namespace

void CsvReaderRegistry::Register(const std::string& className, const std::string& operationName,
                                 Operation operation, std::function<void()> reset) {
    Entry& entry = Readers()[className];
    entry.operations[operationName] = std::move(operation);
    // An empty reset keeps the earlier one, so adding a second operation to a built-in reader does
    // not lose its cleanup.
    if (reset) entry.reset = std::move(reset);
}

void CsvReaderRegistry::RegisterFilter(const std::string& className, const std::string& operationName,
                                       Filter filter) {
    // Creates the class entry if needed. A class with only a filter then passes Has, yet
    // FindOperation returns null for it.
    Readers()[className].filters[operationName] = std::move(filter);
}

const CsvReaderRegistry::Operation* CsvReaderRegistry::FindOperation(const std::string& className,
                                                                     const std::string& operationName) {
    const auto& readers = Readers();
    // Uses find, not operator[], so a failed lookup does not add an empty entry that Has and
    // ClassNames would report.
    const auto reader = readers.find(className);
    if (reader == readers.end()) return nullptr;
    const auto op = reader->second.operations.find(operationName);
    return op == reader->second.operations.end() ? nullptr : &op->second;
}

const CsvReaderRegistry::Filter* CsvReaderRegistry::FindFilter(const std::string& className,
                                                               const std::string& operationName) {
    const auto& readers = Readers();
    const auto reader = readers.find(className);
    if (reader == readers.end()) return nullptr;
    const auto filter = reader->second.filters.find(operationName);
    return filter == reader->second.filters.end() ? nullptr : &filter->second;
}

bool CsvReaderRegistry::Has(const std::string& className) { return Readers().count(className) != 0; }

std::vector<std::string> CsvReaderRegistry::ClassNames() {
    std::vector<std::string> names;
    // The map is ordered, so names come out sorted by bytes, not in registration order: "CsvB"
    // precedes "csA".
    for (const auto& [name, entry] : Readers()) names.push_back(name);
    return names;
}

void CsvReaderRegistry::ResetReaderStatics() {
    for (auto& [name, entry] : Readers()) {
        // Entries made without a reset hold an empty function, and calling that would throw
        // std::bad_function_call.
        if (entry.reset) entry.reset();
    }
}

// Runs no reset function, so data held by the readers survives. Call ResetReaderStatics first if
// added readers must be cleared too, as their reset functions are dropped here.
void CsvReaderRegistry::ResetStatics() { Readers() = BuiltIns(); }

}  // namespace bingo
