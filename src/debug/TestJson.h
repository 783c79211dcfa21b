// TestJson: at start converts a TestModel to JSON and reads the text back as a TestModel2, logging both.
#pragma once

#include "engine/core/Component.h"

#include <cstdint>
#include <optional>
#include <string>

namespace bingo {

struct TestModel {
    std::int32_t ItemId = 0;
    std::int32_t ItemNum = 0;
};

struct TestModel2 {
    std::int32_t ItemId = 0;
    float ItemNum = 0;
};

class TestJson : public engine::Cloneable<TestJson> {
public:
    TestJson() { SetReceivesUpdates(false); }

    static std::string ToJson(const TestModel& model);
    // None, logged, for text that is not such an object.
    static std::optional<TestModel2> ToModel2(const std::string& json);

protected:
    void Start() override;
};

}  // namespace bingo
