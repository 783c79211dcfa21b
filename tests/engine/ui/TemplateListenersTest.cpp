// Template-bound listeners: a button's onClick in a view template calls operations of components by
// object path, with or without a constant argument, before the run-time listeners; a copy of the built
// object calls into the copy; bad entries and missing receivers are logged errors.
#include "engine/assets/ComponentTypes.h"
#include "engine/assets/ViewTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::GameObject;
using engine::RectTransform;

std::vector<std::string> g_calls;

// A receiver with one typed operation and one named operation.
class Tally : public engine::Cloneable<Tally> {
public:
    Tally() { RegisterOperation("Ping", [this] { g_calls.push_back(gameObject()->name() + ".Ping"); }); }
    // A copy starts its own count.
    Tally(const Tally& other) : engine::Cloneable<Tally>(other) {
        RegisterOperation("Ping", [this] { g_calls.push_back(gameObject()->name() + ".Ping"); });
    }
    int total = 0;
};

const bool kTallyType = engine::ComponentTypes::Define<Tally>("Tally", [](auto& t) {
    t.Operation("Add", [](Tally& c, const nlohmann::json& arg) {
        c.total += arg.is_number_integer() ? arg.get<int>() : 1000;
        g_calls.push_back(c.gameObject()->name() + ".Add " + arg.dump());
    });
});

class TemplateListenersTest : public testsupport::EngineFixture {
protected:
    TemplateListenersTest() {
        (void)kTallyType;
        g_calls.clear();
        engine::Device::SetScreenSize(800, 600);
        GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        canvas = GameObject::CreateWith<RectTransform>("Canvas");
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::GraphicRaycaster>();
    }

    GameObject* Build(const nlohmann::json& doc) {
        engine::ViewTemplate t(doc, nullptr);
        t.SetName("Row");
        return t.Instantiate(canvas->transform());
    }
    void Click(engine::Vector2 p) {
        engine::Input::SetMousePosition(p);
        engine::Input::MouseDown();
        engine::Input::MouseUp();
        Step(2);
    }
    static nlohmann::json RowDoc(nlohmann::json onClick) {
        return {{"name", "Row"},
                {"transform", {{"type", "RectTransform"}, {"sizeDelta", {400, 100}}}},
                {"components", {{{"type", "Tally"}}}},
                {"children",
                 {{{"name", "Btn"},
                   {"transform", {{"type", "RectTransform"}, {"sizeDelta", {100, 100}}}},
                   {"components", {{{"type", "Image"}}, {{"type", "Button"}, {"onClick", onClick}}}}}}}};
    }

    GameObject* canvas = nullptr;
};

TEST_F(TemplateListenersTest, BoundListenersRunFirstWithTheirArgumentsAndFollowCopies) {
    GameObject* row = Build(RowDoc({{{"target", ".."}, {"type", "Tally"}, {"operation", "Add"}, {"argument", 7}},
                                    {{"target", "/"}, {"type", "Tally"}, {"operation", "Ping"}},
                                    {{"target", ".."}, {"type", "Tally"}, {"operation", "Add"}}}));
    ASSERT_NE(row, nullptr);
    auto* button = row->FindChild("Btn")->GetComponent<engine::Button>();
    ASSERT_EQ(button->onClick.persistentCalls.Count(), 3);
    button->onClick.AddListener([] { g_calls.push_back("run-time"); });

    Click({400, 300});  // the canvas centre: the button
    // A call without a constant gets the event's arguments (none for a click).
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Row(Clone).Add 7", "Row(Clone).Ping", "Row(Clone).Add []",
                                                 "run-time"}));
    EXPECT_EQ(row->GetComponent<Tally>()->total, 1007);

    // The copy calls its own receiver; the original's run-time listener stays with the original.
    g_calls.clear();
    row->SetActive(false);
    GameObject* copy = engine::Instantiate(row, canvas->transform());
    copy->SetActive(true);
    copy->SetName("Copy");
    Click({400, 300});
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Copy.Add 7", "Copy.Ping", "Copy.Add []"}));
    EXPECT_EQ(copy->GetComponent<Tally>()->total, 1007);
    EXPECT_EQ(row->GetComponent<Tally>()->total, 1007);
}

TEST_F(TemplateListenersTest, BadEntriesAndMissingReceiversAreLoggedErrors) {
    testsupport::LogCapture log;
    struct Case {
        const char* what;
        nlohmann::json onClick;
    };
    const Case bad[] = {
        {"not a list", {{"target", ".."}}},
        {"no operation", {{{"target", ".."}, {"type", "Tally"}}}},
        {"no such object", {{{"target", "Nowhere"}, {"type", "Tally"}, {"operation", "Add"}}}},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.what);
        GameObject* row = Build(RowDoc(c.onClick));
        EXPECT_EQ(row->FindChild("Btn")->GetComponent<engine::Button>()->onClick.persistentCalls.Count(), 0);
        EXPECT_TRUE(log.Contains("bad value for Button.onClick"));
        engine::DestroyImmediate(row);
    }
    // Entries that read but find nothing to call are errors when the event fires; the rest still run.
    GameObject* row = Build(RowDoc({{{"target", "."}, {"type", "Tally"}, {"operation", "Add"}},
                                    {{"target", ".."}, {"type", "Tally"}, {"operation", "Missing"}},
                                    {{"target", ".."}, {"type", "Tally"}, {"operation", "Add"}, {"argument", 1}}}));
    row->FindChild("Btn")->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_TRUE(log.Contains("UIEvent listener Tally.Add: no Tally on Btn"));
    EXPECT_TRUE(log.Contains("UIEvent listener Tally.Missing: Tally has no such operation"));
    EXPECT_EQ(row->GetComponent<Tally>()->total, 1);
}

}  // namespace
