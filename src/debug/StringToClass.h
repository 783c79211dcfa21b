// StringToClass: at start looks up the table reader class "csvItemModel" by its name and logs what it
// found. Main thread only.
#pragma once

#include "engine/core/Component.h"

#include <string>

namespace bingo {

class StringToClass : public engine::Cloneable<StringToClass> {
public:
    StringToClass() { SetReceivesUpdates(false); }
    StringToClass(const StringToClass&) = default;

    // The log line for a class name: the class and its operations, or that there is none.
    static std::string Describe(const std::string& className);

protected:
    void Start() override;
};

}  // namespace bingo
