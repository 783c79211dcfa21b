// The script log field and the frame-rate text.
#include "debug/FpsText.h"
#include "debug/ShowLog.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using bingo::FpsText;
using bingo::ShowLog;

class ShowLogFpsTest : public testsupport::EngineFixture {
protected:
    ShowLogFpsTest() { ShowLog::ResetStatics(); }
    ~ShowLogFpsTest() override { ShowLog::ResetStatics(); }
};

TEST_F(ShowLogFpsTest, ShowLogAppendsLinesAndKeepsFirstInstance) {
    auto* go = engine::GameObject::Create("ShowLog");
    auto* field = go->AddComponent<engine::InputField>();
    auto* first = go->AddComponent<ShowLog>();
    first->inputField = field;
    auto* second = engine::GameObject::Create("Other")->AddComponent<ShowLog>();
    EXPECT_EQ(ShowLog::instance.get(), first);

    first->ShowTextLog("a");
    first->ShowTextLog("b");
    EXPECT_EQ(field->text(), "\na\nb");
    second->ShowTextLog("ignored");  // no field: nothing happens
    EXPECT_EQ(field->text(), "\na\nb");

    engine::DestroyImmediate(go);
    EXPECT_EQ(ShowLog::instance.get(), nullptr);
    engine::GameObject::Create("Third")->AddComponent<ShowLog>();
    EXPECT_EQ(ShowLog::instance.get(), nullptr);  // the instance is never replaced
}

TEST_F(ShowLogFpsTest, FpsAtThirtyFramesAboutEveryHalfSecond) {
    auto* go = engine::GameObject::Create("Fps");
    auto* text = go->AddComponent<engine::Text>();
    auto* fps = go->AddComponent<FpsText>();
    fps->tvfpsinfo = text;
    int shown = 0;
    std::string last;
    for (int frame = 0; frame < 90; ++frame) {
        Step(1);
        if (text->text() != last) {
            last = text->text();
            ++shown;
            ASSERT_EQ(last.rfind("FPS: ", 0), 0u);
            EXPECT_NEAR(std::stof(last.substr(5)), 30.0f, 2.1f);
        }
    }
    EXPECT_GE(shown, 5);
    EXPECT_NEAR(fps->m_FPS, 30.0f, 2.1f);
}

TEST_F(ShowLogFpsTest, FpsFollowsRealTimeNotTheTimeScale) {
    auto* go = engine::GameObject::Create("Fps");
    auto* text = go->AddComponent<engine::Text>();
    auto* fps = go->AddComponent<FpsText>();
    fps->tvfpsinfo = text;
    engine::Time::SetTimeScale(0.1f);
    Step(40);
    EXPECT_NEAR(fps->m_FPS, 30.0f, 2.1f);
    EXPECT_EQ(FpsText::FloatText(30.0f), "30");
    EXPECT_EQ(FpsText::FloatText(29.5f), "29.5");
}

}  // namespace
