// LuaAction: the scripts' action hook on the first frame, every frame, on demand, and when it is missing.
#include "support/lua/LuaBehaviourTestFixture.h"

#include "engine/core/GameObject.h"
#include "lua/LuaAction.h"

namespace bingotest {
namespace {

using bingo::LuaAction;
using bingo::Player;

// The hook and its two flags are static members of Player, shared by every LuaAction. The tests
// set them first, then add the component and step frames, counting calls in C++, in a Lua global
// or as log lines.
class LuaActionTest : public LuaHostTest {
protected:
    engine::GameObject* go = engine::GameObject::Create("Action");
    int calls = 0;
};

TEST_F(LuaActionTest, FlagsChooseWhenTheHookRuns) {
    struct Case {
        bool atStart, everyFrame;
        int expected;  // over three frames
    };
    // With both flags set, three frames give 1 call at the start plus 3 updates, so 4.
    const Case cases[] = {{false, false, 0}, {true, false, 1}, {false, true, 3}, {true, true, 4}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.atStart) + std::to_string(k.everyFrame));
        calls = 0;
        Player::l_Action = [this] { ++calls; };
        Player::isl_ActionStart = k.atStart;
        Player::isl_ActionUpdate = k.everyFrame;
        auto* obj = engine::GameObject::Create("A");
        obj->AddComponent<LuaAction>();
        Step(3);
        EXPECT_EQ(calls, k.expected);
        // The hook is shared, so a component left alive would add its calls to the next case.
        engine::DestroyImmediate(obj);
    }
}

TEST_F(LuaActionTest, ScriptHookRunsOnDemandAndThroughTheNamedOperation) {
    auto* action = go->AddComponent<LuaAction>();
    auto* child = engine::GameObject::Create("Child", go->transform());
    Run("n = 0; Player.l_Action = function() n = n + 1 end");
    action->LuaActions();
    // The child has no LuaAction of its own; the message climbs to the parent, and true means that
    // a receiver was found.
    EXPECT_TRUE(child->SendMessageUpwards("LuaActions"));
    EXPECT_EQ(Eval<int>("n"), 2);

    // A copy has its own named operation.
    engine::GameObject* copy = engine::Instantiate(go);
    EXPECT_TRUE(copy->SendMessageUpwards("LuaActions"));
    // Copying does not run the hook itself: the count rises from 2 to 3 through the copy's message
    // alone.
    EXPECT_EQ(Eval<int>("n"), 3);
}

TEST_F(LuaActionTest, MissingHookIsLoggedInsteadOfCalled) {
    Player::l_Action = nullptr;
    Player::isl_ActionStart = true;
    Player::isl_ActionUpdate = true;
    auto* action = go->AddComponent<LuaAction>();
    Step(2);
    action->LuaActions();
    int lines = 0;
    for (const auto& line : log.Lines()) lines += line.message == "未注册";
    EXPECT_EQ(lines, 4);  // start, two updates, LuaActions
}

}  // namespace
}  // namespace bingotest
