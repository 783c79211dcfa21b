// Table readers by class name, as the control table and the language's word filter name them.
#pragma once

#include "engine/core/Engine.h"

#include <functional>
#include <string>
#include <vector>

namespace bingo {

class CsvReaderRegistry {
public:
    using Operation = std::function<void(const std::string& path)>;
    using Filter = std::function<std::string(const std::string& text)>;

    // Adds or replaces an operation of a reader (every reader has "ReadFromCSV"); reset, when given, clears
    // the reader's statics for tests.
    static void Register(const std::string& className, const std::string& operationName, Operation operation,
                         std::function<void()> reset = {});
    // A text filter of a reader (the word filters' "Handle_sensitive_wordString").
    static void RegisterFilter(const std::string& className, const std::string& operationName, Filter filter);

    // Null when the class or its operation is not registered.
    static const Operation* FindOperation(const std::string& className, const std::string& operationName);
    static const Filter* FindFilter(const std::string& className, const std::string& operationName);
    static bool Has(const std::string& className);
    static std::vector<std::string> ClassNames();

    // Clears the statics of every registered reader.
    static void ResetReaderStatics();
    // Back to the built-in readers only.
    static void ResetStatics();
};
ENGINE_RESET_HOOK(CsvReaderRegistry);

}  // namespace bingo
