// The engine types as the scripts use them (value types, scene objects, components, transforms, UI
// components, assets, time) and the binding lists.
#include "support/lua/LuaTestFixture.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "hall/MidCanvasControl.h"
#include "lua/LuaBehaviourCustomStart.h"
#include "bind/GenConfig.h"
#include "net/Package.h"

#include <functional>
#include <set>

namespace bingotest {
namespace {

// Objects are built in C++, handed to Lua as globals and changed there, and the host's own getters
// then confirm the change, or the other way round. Value types such as vectors are copied into the
// script, while scene objects and components stay shared with the engine. Frames are stepped by
// hand where an effect needs one. The last test reads no script behaviour for the most part: it
// pins the sizes and some entries of the lists in GenConfig, so a change to those lists has to be
// made here too.
class EngineBindingsTest : public LuaTest {};

TEST_F(EngineBindingsTest, ValueTypesAreCopiesWithFieldsAndHelpers) {
    // A value read from the host is the script's own copy: changing it moves nothing until written back.
    auto* go = engine::GameObject::Create("Moved");
    env().SetGlobal("moved", go);
    Run("p = moved.transform.localPosition; p.x = 10");
    EXPECT_FLOAT_EQ(go->transform()->localPosition().x, 0.0f);
    Run("moved.transform.localPosition = p");
    EXPECT_FLOAT_EQ(go->transform()->localPosition().x, 10.0f);
    Run("a = Vector3(1, 2, 3); b = Vector3.Add(a, Vector3.one); c = Vector3.Lerp(Vector3.zero, Vector3(2, 4, 6), 0.5)");
    // Adding one to each part of (1, 2, 3) gives 4 for z. Halfway from zero to (2, 4, 6) gives 2
    // for y.
    EXPECT_FLOAT_EQ(Eval<float>("b.z"), 4.0f);
    EXPECT_FLOAT_EQ(Eval<float>("c.y"), 2.0f);
    EXPECT_FLOAT_EQ(Eval<float>("Vector2(3, 4).magnitude"), 5.0f);
    EXPECT_FLOAT_EQ(Eval<float>("Color(1, 0.5, 0, 0.25).a"), 0.25f);
    EXPECT_FLOAT_EQ(Eval<float>("Quaternion.Euler(0, 0, 90).eulerAngles.z"), 90.0f);
    // A text where a number belongs must fail the constructor call, not turn into a zero.
    EXPECT_FALSE(env().DoString("Vector3('x', 1, 2)", "bad vector").ok);
}

TEST_F(EngineBindingsTest, ScriptsWalkAndChangeTheSceneGraph) {
    auto* root = engine::GameObject::Create("Root");
    auto* panel = engine::GameObject::CreateWith<engine::RectTransform>("Panel", root->transform());
    auto* label = engine::GameObject::CreateWith<engine::RectTransform>("Label", panel->transform());
    label->AddComponent<engine::Text>()->SetText("old");
    panel->AddComponent<engine::Image>();
    env().SetGlobal("root", root);

    Run("label = root.transform:Find('Panel/Label').gameObject");
    EXPECT_EQ(Eval<std::string>("label.name"), "Label");
    Run("label:GetComponent('Text').text = 'new'");
    EXPECT_EQ(label->GetComponent<engine::Text>()->text(), "new");
    // By class table, through a base class, and in children.
    EXPECT_TRUE(Eval<bool>("root.transform:GetChild(0).gameObject:GetComponent(Image) ~= nil"));
    // Panel has no component of exactly this class: its Image is found because Graphic is a base
    // of it.
    EXPECT_TRUE(Eval<bool>("root.transform:GetChild(0).gameObject:GetComponent(Graphic) ~= nil"));
    // GetComponent looks at the object itself, and the Image sits on the child Panel.
    // GetComponentInChildren, next, goes down two levels to reach the Text on Label.
    EXPECT_TRUE(Eval<bool>("root:GetComponent('Image') == nil"));
    EXPECT_EQ(Eval<std::string>("root:GetComponentInChildren('Text').gameObject.name"), "Label");
    EXPECT_EQ(Eval<int>("#root:GetComponentInChildren('Text').gameObject:GetComponents(Graphic)"), 1);
    // Transforms are pushed as what they are.
    Run("rt = label.transform; rt.anchoredPosition = Vector2(5, 6); rt.sizeDelta = Vector2(70, 80)");
    // The cast holds because Label was created with a RectTransform as its transform.
    auto* rect = static_cast<engine::RectTransform*>(label->transform());
    EXPECT_EQ(rect->anchoredPosition(), (engine::Vector2{5, 6}));
    EXPECT_EQ(rect->sizeDelta(), (engine::Vector2{70, 80}));
    Run("label.transform.localScale = Vector3(2, 2, 1); label:SetActive(false)");
    EXPECT_EQ(label->transform()->localScale(), (engine::Vector3{2, 2, 1}));
    EXPECT_FALSE(label->activeSelf());
    EXPECT_FALSE(Eval<bool>("label.activeInHierarchy"));

    // A destroyed object reads as destroyed: nil-like, and a call on it is a script error, not a crash.
    Run("Object.Destroy(label)");
    // The checks for a destroyed object follow a frame step, so that the destruction has taken
    // effect by then.
    Step();
    // The global label still exists in the script after its object is gone, so reading a field
    // through it has to fail as a script error.
    EXPECT_FALSE(env().DoString("return label.name", "dead object").ok);
    EXPECT_TRUE(Eval<bool>("root.transform:Find('Panel/Label') == nil"));
    EXPECT_FALSE(env().DoString("root:GetComponent(42)", "bad type").ok);
}

TEST_F(EngineBindingsTest, ButtonListenersAndInstantiate) {
    auto* go = engine::GameObject::CreateWith<engine::RectTransform>("Btn");
    auto* button = go->AddComponent<engine::Button>();
    env().SetGlobal("btn", go);
    Run("clicks = 0; btn:GetComponent('Button').onClick:AddListener(function() clicks = clicks + 1 end)");
    button->onClick.Invoke();
    button->onClick.Invoke();
    // The script's function is registered once and the event is raised twice from C++, so the
    // counter shows one call for each Invoke.
    EXPECT_EQ(Eval<int>("clicks"), 2);
    Run("copy = Object.Instantiate(btn)");
    // A copy takes the name of its original with "(Clone)" added, so scripts that look objects up
    // by name must allow for it.
    EXPECT_EQ(Eval<std::string>("copy.name"), "Btn(Clone)");
    EXPECT_FALSE(env().DoString("Object.Instantiate(42)", "bad original").ok);
}

TEST_F(EngineBindingsTest, HostCallbacksOfTheListedSignaturesCallLuaFunctions) {
    // Signature 19: a Package callback, as "onmessage" functions are.
    auto pack = std::make_shared<bingo::Package>(5100);
    pack->Write(std::int32_t{77});
    pack->ResetLocalMessage();
    Run("got = nil; function onmessage(p) got = p:ReadInt() end");
    auto cb = env().GetGlobal<std::function<void(bingo::PackagePtr)>>("onmessage");
    // Two things are checked: that the global was found and converted, and that the resulting
    // std::function is not empty. Calling an empty one would throw.
    ASSERT_TRUE(cb && *cb);
    (*cb)(pack);
    EXPECT_EQ(Eval<int>("got"), 77);
    // A few of the others: (text, text), (int, int), (bool, text).
    Run("seen = {}; function two(a, b) seen[#seen + 1] = tostring(a) .. ':' .. tostring(b) end");
    // The same Lua function is fetched under three host signatures, since Lua functions carry no
    // parameter types. The joined text below shows that numbers and booleans arrive as such and
    // not as strings.
    auto s = env().GetGlobal<std::function<void(std::string, std::string)>>("two");
    auto i = env().GetGlobal<std::function<void(int, int)>>("two");
    auto b = env().GetGlobal<std::function<void(bool, std::string)>>("two");
    (*s)("a", "b");
    (*i)(1, 2);
    (*b)(true, "x");
    EXPECT_EQ(Eval<std::string>("table.concat(seen, ',')"), "a:b,1:2,true:x");
}

TEST_F(EngineBindingsTest, TypesOutsideTheListsStayReachable) {
    auto* go = engine::GameObject::Create("Mid");
    auto* mid = go->AddComponent<bingo::MidCanvasControl>();
    // The pointer is handed over as a plain Component, so the script needs no binding made for
    // MidCanvasControl to reach its gameObject.
    env().SetGlobal("mid", static_cast<engine::Component*>(mid));
    EXPECT_TRUE(Eval<bool>("mid.gameObject.name == 'Mid'"));
    EXPECT_TRUE(Eval<bool>("Time.frameCount >= 0"));
    Step(3);
    // The script's frame count is compared with the engine's after three more frames, so a value
    // that was copied once at startup would fail.
    EXPECT_EQ(Eval<std::int64_t>("Time.frameCount"), engine::Time::frameCount());
}

TEST_F(EngineBindingsTest, TheBindingListsHoldWhatTheScriptsRelyOn) {
    EXPECT_EQ(bingo::GenConfig::LuaCallHost.size(), 61u);
    EXPECT_EQ(bingo::GenConfig::TweenLuaCallHost.size(), 27u);
    EXPECT_EQ(bingo::LuaCustomExport::LuaCallHost, bingo::GenConfig::TweenLuaCallHost);
    EXPECT_EQ(bingo::GenConfig::HostCallLua.size(), 41u);
    // Putting the 41 entries in a set leaves 38, so three entries are repeats. Removing the
    // repeats would change the size and the positions that this test relies on.
    EXPECT_EQ(std::set<std::string>(bingo::GenConfig::HostCallLua.begin(), bingo::GenConfig::HostCallLua.end()).size(),
              38u);
    EXPECT_EQ(bingo::GenConfig::BlackList.size(), 18u);
    for (const auto& entry : bingo::GenConfig::BlackList) EXPECT_GE(entry.size(), 2u);
    // Index 18 is the nineteenth entry, the Package callback that the signature test above calls
    // 19. Inserting an entry before it would move it.
    EXPECT_EQ(bingo::GenConfig::HostCallLua[18], "Action<Package>");
    // The shell's own listed types are bound under their names.
    for (const char* name : {"Package", "AutoBuffer", "LuaCallHost", "GameObject", "Transform", "Component",
                             "Vector2", "Vector3", "Quaternion", "Color", "Time", "DateTime", "TimeSpan", "Debug",
                             "Application"}) {
        // The names are looked up as script globals, and the message shows which one is missing.
        EXPECT_TRUE(Eval<bool>(std::string(name) + " ~= nil")) << name;
    }
}

}  // namespace
}  // namespace bingotest
