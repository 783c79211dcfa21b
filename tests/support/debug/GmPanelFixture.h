// The GM panel built from a view template under a canvas, beside a hall connection opened on a loopback
// hall server; presses go through the event system.
#pragma once

#include "debug/DebugTools.h"
#include "debug/TestEditBtnControl.h"
#include "engine/assets/ViewTemplate.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/input/ScheduledTaps.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "support/net/NetLobbyFixture.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace gmtest {

using namespace lobbytest;

// Each name serves twice: as the name of a button object under TestEditBgImage and as the key in
// the component's JSON that holds that object's path. The spellings are therefore part of the
// lookup, and the order sets the place in the grid.
inline const std::vector<std::string> kButtons = {
    "sureBtn", "closeBtn", "clearFaceBook", "openWSJ", "ClearAB_Btn", "RewardDebugViewBtn", "AdsDubugViewBtn",
    "LoadInterstitialBtn", "LongDynamicLinkBtn", "ShortDynamicLincBtn", "RecordCommonAwardCardInfo_Btn",
    "GoMainLineButton", "GoDecorationSystemButton", "GoTargetSystemButton"};
inline const std::vector<std::string> kFields = {"expField", "ticketField", "itemField", "itemNumField",
                                                 "addBallTimesField", "changeUserLayer"};

// The panel's template: the opening button (with the component) and, on the hidden panel, the fields,
// the drop-down, the information text and a grid of buttons.
inline nlohmann::json PanelTemplate() {
    using nlohmann::json;
    // Starts with the fixed references; the two loops below add one path per field and button, so
    // control must be complete before the return statement copies it into TestEditBtn. The paths
    // start below GmPanel, since the component sits beside the panel and not above it.
    json control = {{"type", "TestEditBtnControl"},
                    {"TestEditBgImage", "/TestEditBgImage"},
                    {"userInfoText", "/TestEditBgImage/userInfoText"},
                    {"HardLevelDropDown", "/TestEditBgImage/HardLevelDropDown"}};
    json children = json::array();
    children.push_back({{"name", "userInfoText"},
                        {"transform", {{"type", "RectTransform"}, {"sizeDelta", {400, 30}}, {"anchoredPosition", {0, 300}}}},
                        {"components", json::array({{{"type", "Text"}, {"raycastTarget", false}}})}});
    children.push_back({{"name", "HardLevelDropDown"},
                        {"transform", {{"type", "RectTransform"}, {"sizeDelta", {10, 10}}, {"anchoredPosition", {-400, 300}}}},
                        {"components", json::array({{{"type", "Dropdown"}, {"options", {"1", "2", "3", "4", "5"}}}})}});
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        control[kFields[i]] = "/TestEditBgImage/" + kFields[i];
        // The index is cast to int because -400 + 20 * i in std::size_t would wrap to a huge
        // positive number. The fields run from x = -400 to x = -300.
        children.push_back({{"name", kFields[i]},
                            {"transform", {{"type", "RectTransform"}, {"sizeDelta", {10, 10}},
                                           {"anchoredPosition", {-400 + 20 * static_cast<int>(i), 250}}}},
                            {"components", json::array({{{"type", "InputField"}}})}});
    }
    for (std::size_t i = 0; i < kButtons.size(); ++i) {
        control[kButtons[i]] = "/TestEditBgImage/" + kButtons[i];
        // Seven buttons to a row: index 9 gives column 2 and row 1, so x = -300 + 200 = -100 and y
        // = 100 - 80 = 20. Boxes of 80 x 60 at this spacing leave gaps of 20, so neighbours do not
        // overlap.
        const int x = -300 + 100 * static_cast<int>(i % 7), y = 100 - 80 * static_cast<int>(i / 7);
        children.push_back(
            {{"name", kButtons[i]},
             {"transform", {{"type", "RectTransform"}, {"sizeDelta", {80, 60}}, {"anchoredPosition", {x, y}}}},
             {"components", json::array({{{"type", "Image"}}, {{"type", "Button"}, {"targetGraphic", "."}}})},
             {"children", json::array({{{"name", "Text"},
                                         {"transform", {{"type", "RectTransform"}}},
                                         {"components", json::array({{{"type", "Text"}, {"raycastTarget", false}}})}}})}});
    }
    // TestEditBtn stands beside the inactive TestEditBgImage, not inside it, so it stays active
    // while the panel is hidden.
    return {{"name", "GmPanel"},
            {"transform", {{"type", "RectTransform"}}},
            {"components", json::array({{{"type", "Canvas"}}, {{"type", "GraphicRaycaster"}}})},
            {"children",
             json::array({{{"name", "TestEditBtn"},
                           {"transform", {{"type", "RectTransform"}, {"sizeDelta", {80, 60}}, {"anchoredPosition", {300, -300}}}},
                           {"components", json::array({{{"type", "Image"}}, {{"type", "Button"}, {"targetGraphic", "."}}, control})}},
                          {{"name", "TestEditBgImage"},
                           {"active", false},
                           {"transform", {{"type", "RectTransform"}, {"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}}},
                           {"children", children}}})}};
}

class GmPanelFixture : public NetLobbyFixture {
protected:
    GmPanelFixture() {
        // Comes before any BuildPanel call, whose template names the type TestEditBtnControl.
        DebugTools::RegisterViewTypes();
        auto* events = engine::GameObject::Create("EventSystem");
        events->AddComponent<engine::EventSystem>();
    }

    // Builds the panel (the platform set first decides the recorder button) and lets it start.
    TestEditBtnControl* BuildPanel() {
        engine::ViewTemplate view(PanelTemplate(), nullptr);
        root = view.Instantiate();
        EXPECT_NE(root, nullptr);
        // EXPECT_NE records a failure but does not return, so this check keeps the lines below
        // from using a null root.
        if (!root) return nullptr;
        Step(2);
        return root->FindChild("TestEditBtn")->GetComponent<TestEditBtnControl>();
    }

    // A player's press on the object at the path under the panel, through the event system.
    void Press(const std::string& path) {
        engine::GameObject* go = root->FindChild(path);
        ASSERT_NE(go, nullptr) << path;
        // Brings the layout up to date before the press point is computed from the object's place
        // on the screen.
        engine::Canvas::ForceUpdateCanvases();
        engine::Input::SetMousePosition(engine::ScheduledTaps::ScreenPointOf(go));
        engine::Input::MouseDown();
        engine::Input::MouseUp();
        Step(2);
    }
    void PressOnPanel(const std::string& name) { Press("TestEditBgImage/" + name); }

    engine::InputField* Field(const std::string& name) {
        return root->FindChild("TestEditBgImage/" + name)->GetComponent<engine::InputField>();
    }

    // Waits until the server has n packages of the id; those packages, in order.
    std::vector<PackagePtr> Requests(LoopbackServer& server, PackCommand id, std::size_t n = 1) {
        std::vector<PackagePtr> out;
        // The result of the wait is dropped: after 5 s the list may hold fewer than n packages,
        // and it can also hold more, so a caller checks its size before indexing.
        StepUntil(
            [&] {
                // The predicate goes over the whole received list each time; without the clear, a
                // package found on one pass would be added again on the next.
                out.clear();
                for (const auto& p : server.Received())
                    if (p->msgid == id) out.push_back(p);
                return out.size() >= n;
            },
            std::chrono::seconds(5));
        return out;
    }
    // Counts what has arrived at this moment and steps no frames, so a test that expects no
    // package must step first.
    static std::size_t ServerCount(const LoopbackServer& server, PackCommand id) {
        std::size_t n = 0;
        for (const auto& p : server.Received()) n += p->msgid == id ? 1 : 0;
        return n;
    }

    // Null until BuildPanel has run, which therefore comes before Press and Field.
    engine::GameObject* root = nullptr;
};

}  // namespace gmtest
