// A scene template that carries the debug tools builds them with their fields.
#include "debug/DebugViewTypes.h"
#include "debug/FpsText.h"
#include "debug/MyDebug.h"
#include "debug/ShowLog.h"
#include "debug/WriteLog.h"

#include "engine/assets/ViewTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

class DebugViewTypesTest : public testsupport::EngineFixture {};

TEST_F(DebugViewTypesTest, ATemplateBuildsTheConsoleTheLogFileTheLogFieldAndTheFrameRateText) {
    bingo::DebugViewTypes::Register();
    engine::ViewTemplate view(nlohmann::json::parse(R"({
      "name": "DebugTools",
      "components": [
        {"type": "MyDebug", "Log": false, "isShowLog": true, "keyOpenLog": 112, "labelStyle": "small"},
        {"type": "WriteLog"},
        {"type": "ShowLog", "inputField": "Field", "textLabel": "Field/Label"},
        {"type": "FpsText", "m_UpdateShowDeltaTime": 1.5, "tvfpsinfo": "Fps"}],
      "children": [
        {"name": "Field", "components": [{"type": "InputField"}],
         "children": [{"name": "Label", "components": [{"type": "Text"}]}]},
        {"name": "Fps", "components": [{"type": "Text"}]}]})"),
                              nullptr);
    engine::GameObject* go = view.Instantiate();
    ASSERT_NE(go, nullptr);
    auto* console = go->GetComponent<bingo::MyDebug>();
    ASSERT_NE(console, nullptr);
    EXPECT_FALSE(console->Log);
    EXPECT_TRUE(console->isShowLog);
    EXPECT_EQ(static_cast<int>(console->keyOpenLog), 112);
    EXPECT_EQ(console->labelStyle, "small");
    EXPECT_NE(go->GetComponent<bingo::WriteLog>(), nullptr);
    auto* field = go->GetComponent<bingo::ShowLog>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->inputField.get(), go->transform()->Find("Field")->gameObject()->GetComponent<engine::InputField>());
    EXPECT_NE(field->textLabel.get(), nullptr);
    auto* fps = go->GetComponent<bingo::FpsText>();
    ASSERT_NE(fps, nullptr);
    EXPECT_EQ(fps->m_UpdateShowDeltaTime, 1.5f);
    EXPECT_EQ(fps->tvfpsinfo.get(), go->transform()->Find("Fps")->gameObject()->GetComponent<engine::Text>());
}

}  // namespace
