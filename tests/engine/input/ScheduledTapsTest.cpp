// Scheduled taps: a button pressed by its object path through the event system at its time, a tap that
// waits for its object to be shown, and what a press hits when something covers the button.
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/EventSystem.h"
#include "engine/input/ScheduledTaps.h"
#include "engine/platform/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using engine::GameObject;
using engine::RectTransform;

// Builds a one-button canvas for each test and presses the button by its object path while the
// engine is stepped. Installed taps come due on the stepped clock and travel through the event
// system and the canvas raycaster to whatever is on top. Each click lands in a shared list of
// names, which the tests compare to see whether, how often and in which order presses arrived.
class ScheduledTapsTest : public testsupport::EngineFixture {
protected:
    ScheduledTapsTest() {
        engine::Device::SetScreenSize(800, 600);
        GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        canvas = GameObject::CreateWith<RectTransform>("Canvas");
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::GraphicRaycaster>();
        panel = GameObject::CreateWith<RectTransform>("Panel", canvas->transform());
        button = MakeButton("Go", panel, {100, -50});
    }
    engine::Button* MakeButton(const char* name, GameObject* parent, engine::Vector2 at) {
        auto* go = GameObject::CreateWith<RectTransform>(name, parent->transform());
        auto* rt = static_cast<RectTransform*>(go->transform());
        rt->SetSizeDelta({120, 60});
        rt->SetAnchoredPosition(at);
        go->AddComponent<engine::Image>();
        auto* b = go->AddComponent<engine::Button>();
        // The lambda keeps the name pointer, not a copy of the text, so the caller must pass a
        // string that outlives the button, such as a literal.
        b->onClick.AddListener([this, name] { clicks.push_back(name); });
        return b;
    }

    GameObject* canvas = nullptr;
    GameObject* panel = nullptr;
    engine::Button* button = nullptr;
    std::vector<std::string> clicks;
};

TEST_F(ScheduledTapsTest, PressesTheButtonAtItsTimeThroughTheEventSystem) {
    engine::ScheduledTaps::Install({{"Canvas/Panel/Go", 1.0}});
    StepSeconds(0.9f);
    EXPECT_TRUE(clicks.empty());
    // The clock goes from 0.9 to about 1.2 seconds here, which carries it over the tap's time of
    // 1.0.
    StepSeconds(0.3f);
    EXPECT_EQ(clicks, std::vector<std::string>{"Go"});
    EXPECT_EQ(engine::ScheduledTaps::Pending(), 0u);
    Step(30);
    EXPECT_EQ(clicks.size(), 1u) << "a tap presses once";
}

TEST_F(ScheduledTapsTest, ADueTapWaitsUntilItsObjectIsShown) {
    testsupport::LogCapture log(true);
    // Only the parent is switched off. The button's own active flag is untouched, yet the tap must
    // still count it as hidden.
    panel->SetActive(false);
    // Two entries with the same path and time are two separate presses and must not be merged.
    engine::ScheduledTaps::Install({{"Canvas/Panel/Go", 0}, {"Canvas/Panel/Go", 0}});
    Step(10);
    EXPECT_TRUE(clicks.empty());
    EXPECT_TRUE(log.Contains("waiting for the object to be shown"));
    panel->SetActive(true);
    Step(4);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Go", "Go"})) << "one press a frame, in order";
}

TEST_F(ScheduledTapsTest, APressGoesToWhatCoversTheButtonAsAPlayersWould) {
    testsupport::LogCapture log(true);
    auto* cover = GameObject::CreateWith<RectTransform>("Cover", canvas->transform());  // later sibling: on top
    // Sized like the 800 by 600 screen so that it lies over the button. Its Image gives the
    // raycast something to hit, but it has no Button, so the press ends in no click.
    static_cast<RectTransform*>(cover->transform())->SetSizeDelta({800, 600});
    cover->AddComponent<engine::Image>();
    engine::ScheduledTaps::Install({{"Canvas/Panel/Go", 0}});
    Step(3);
    EXPECT_TRUE(clicks.empty());
    EXPECT_TRUE(log.Contains("the press hits \"Cover\""));
}

}  // namespace
