// The JSON round trip of the test scenes.
#include "debug/TestJson.h"

#include "debug/FpsText.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

namespace bingo {

// Writes a model as JSON text and reads it back into a second type whose ItemNum is a float, so
// the integer 99 returns as 99.0.
std::string TestJson::ToJson(const TestModel& model) {
    nlohmann::ordered_json j;
    j["ItemId"] = model.ItemId;
    j["ItemNum"] = model.ItemNum;
    return j.dump();
}

std::optional<TestModel2> TestJson::ToModel2(const std::string& json) {
    try {
        const auto j = nlohmann::json::parse(json);
        TestModel2 m;
        // at() throws on a missing key, and that ends in the same handler as malformed text or a
        // value of the wrong type.
        m.ItemId = j.at("ItemId").get<std::int32_t>();
        m.ItemNum = j.at("ItemNum").get<float>();
        return m;
    } catch (const nlohmann::json::exception& e) {
        engine::Log::Error(std::string("TestJson: ") + e.what());
        return std::nullopt;
    }
}

void TestJson::Start() {
    const std::string jsonStr = ToJson({10001, 99});
    engine::Log::Info("jsonStr:" + jsonStr);
    if (const auto model2 = ToModel2(jsonStr))
        engine::Log::Info("30行 model2.ItemNum:" + FpsText::FloatText(model2->ItemNum));
}

}  // namespace bingo
