// The class-by-name test component.
#include "debug/StringToClass.h"

#include "config/CsvReaderRegistry.h"
#include "engine/core/Log.h"

namespace bingo {

// Builds a log line from what CsvReaderRegistry holds under a name; Start logs it for one fixed
// name. An unregistered name returns before its operation is looked up.
std::string StringToClass::Describe(const std::string& className) {
    if (!CsvReaderRegistry::Has(className)) return "StringToClass: no class " + className;
    std::string line = "StringToClass: " + className;
    if (CsvReaderRegistry::FindOperation(className, "ReadFromCSV")) line += " (ReadFromCSV)";
    return line;
}

void StringToClass::Start() { engine::Log::Info(Describe("csvItemModel")); }

}  // namespace bingo
