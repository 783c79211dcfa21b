// LuaBehaviourCustomStart: nothing until CustomStart, which runs once; the run-time attach that starts
// every component of the object still without a path.
#include "support/lua/LuaBehaviourTestFixture.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "lua/LuaBehaviourCustomStart.h"

namespace bingotest {
namespace {

using bingo::LuaBehaviourCustomStart;
using bingo::NetEventHandler;
using bingo::PackageHander;

// The component stays passive until CustomStart loads the script, runs awake and start, and
// subscribes its message ids. The tests read the outcome from the script's trace, the handler
// count for each id and the IsInitWithCustomStart flag.
class LuaBehaviourCustomStartTest : public LuaHostTest {
protected:
    engine::GameObject* go = engine::GameObject::Create("Loader");
};

TEST_F(LuaBehaviourCustomStartTest, NothingRunsUntilCustomStartWhichRunsOnce) {
    WriteScript("ui/Life", kTracingScript);
    auto* c = go->AddComponent<LuaBehaviourCustomStart>("ui/Life", std::vector<PackageHander>{{3000}});
    Step(2);
    engine::Engine::SendApplicationFocus(false);
    // Two frames and a focus change have passed, yet no script function has run and the id in the
    // list has no handler.
    EXPECT_TRUE(Trace().empty());
    EXPECT_FALSE(c->IsInitWithCustomStart);
    EXPECT_EQ(NetEventHandler::Count(3000), 0u);

    c->CustomStart();
    // A second set-up would show as another awake and start in the trace and a handler count of 2.
    c->CustomStart();
    EXPECT_TRUE(c->IsInitWithCustomStart);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"awake", "start"}));
    EXPECT_EQ(NetEventHandler::Count(3000), 1u);

    // Only update, focus, messages and destruction reach this variant's script.
    ClearTrace();
    Step();
    engine::Engine::SendApplicationFocus(true);
    // Switching the component off and on leaves nothing in the trace below, although the tracing
    // script can record both events.
    c->SetEnabled(false);
    c->SetEnabled(true);
    NetEventHandler::DispatchEvent(MakePackage(3000));
    engine::Engine::Shutdown();
    EXPECT_EQ(Trace(), (std::vector<std::string>{"update", "front", "msg 3000", "ondestroy"}));
    // Shutdown destroys the component, and its subscription goes with it.
    EXPECT_EQ(NetEventHandler::Count(3000), 0u);
}

TEST_F(LuaBehaviourCustomStartTest, ScriptSeesItsComponentAndCannotStartItAgain) {
    // The script runs with the flag already set, so its own self:CustomStart() returns without a
    // second run. Were the flag set only after start, that call would recurse.
    WriteScript("ui/Self", R"(
runs = (runs or 0) + 1
function start()
    table.insert(trace, tostring(self.IsInitWithCustomStart) .. ' ' .. self.luaScriptPath)
    self:CustomStart()
    table.insert(trace, tostring(pcall(function() self.IsInitWithCustomStart = false end)))
end
)");
    auto* c = go->AddComponent<LuaBehaviourCustomStart>("ui/Self");
    c->CustomStart();
    // The second entry is the result of pcall: assigning to the flag from Lua raises an error, so
    // a script can read it but not clear it.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"true ui/Self", "false"}));
    // runs is raised by the top level of the chunk, so 1 means that the chunk was executed once.
    EXPECT_EQ(c->scriptEnv.Get<int>("runs"), 1);
}

TEST_F(LuaBehaviourCustomStartTest, FailedSetUpIsNotRetried) {
    // No file exists for this path yet, so the first CustomStart fails and files one report.
    auto* c = go->AddComponent<LuaBehaviourCustomStart>("ui/Later");
    c->CustomStart();
    EXPECT_EQ(Reports("Bug_LuaNotFound_ScriptPath"), 1);
    WriteScript("ui/Later", kTracingScript);
    // The script is now present, but the failed attempt already used up the single start: no trace
    // appears and no second report is filed.
    c->CustomStart();
    Step();
    EXPECT_TRUE(Trace().empty());
    EXPECT_EQ(Reports("Bug_LuaNotFound_ScriptPath"), 1);
}

TEST_F(LuaBehaviourCustomStartTest, AttachStartsTheNewComponentAndEveryOneWithoutAPath) {
    WriteScript("ui/Old", "table.insert(trace, 'old ran')");
    WriteScript("ui/SceneCanvasControl/Load", R"(
function awake() table.insert(trace, 'awake') end
function start() table.insert(trace, 'start') end
function onmessage(p) table.insert(trace, 'msg ' .. p.msgid) end
)");
    auto* withPath = go->AddComponent<LuaBehaviourCustomStart>("ui/Old");
    auto* withoutPath = go->AddComponent<LuaBehaviourCustomStart>();
    auto* title = engine::GameObject::Create("Title", go->transform());
    // This injection is here to be dropped: the attach replaces the list of a component it takes
    // over, so title must be missing from the script's environment afterwards.
    withoutPath->injections.push_back({"title", title});

    // The attach adds a component, then gives the path and the ids to each LuaBehaviourCustomStart
    // on the object that has no path, and starts it. Here that means both added and withoutPath.
    auto* added = LuaBehaviourCustomStart::AddAndStart(go, "ui/SceneCanvasControl/Load", {3101, 3102, 3101});
    ASSERT_NE(added, nullptr);
    EXPECT_NE(added, withoutPath);
    // The earlier component without a path comes first on the object, so it starts first.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"awake", "start", "awake", "start"}));
    for (LuaBehaviourCustomStart* c : {added, withoutPath}) {
        EXPECT_TRUE(c->IsInitWithCustomStart);
        EXPECT_EQ(c->luaScriptPath, "ui/SceneCanvasControl/Load");
        // The duplicate 3101 is kept, so the list is neither sorted nor reduced to distinct ids.
        EXPECT_EQ(c->subscribedIds(), (std::vector<int>{3101, 3102, 3101}));
        EXPECT_TRUE(c->injections.empty());
        EXPECT_FALSE(c->scriptEnv.Get<bingo::lua::LuaRef>("title").has_value());
    }
    // The one that had a path is left as it was.
    EXPECT_FALSE(withPath->IsInitWithCustomStart);
    EXPECT_EQ(withPath->luaScriptPath, "ui/Old");
    EXPECT_TRUE(withPath->subscribedIds().empty());

    ClearTrace();
    NetEventHandler::DispatchEvent(MakePackage(3102));
    // 3102 stands once in each list, so the two entries are one per component. A message 3101
    // would give four.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"msg 3102", "msg 3102"}));
}

TEST_F(LuaBehaviourCustomStartTest, AttachWithAnEmptyListSubscribesNothing) {
    WriteScript("ui/Plain", "function start() table.insert(trace, 'start') end");
    auto* added = LuaBehaviourCustomStart::AddAndStart(go, "ui/Plain", {});
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(added->subscribedIds().empty());
    EXPECT_EQ(Trace(), (std::vector<std::string>{"start"}));
}

TEST_F(LuaBehaviourCustomStartTest, AttachToNoObjectIsAnError) {
    // A null object gives a null result and a logged error, not a crash.
    EXPECT_EQ(LuaBehaviourCustomStart::AddAndStart(nullptr, "ui/Plain", {1}), nullptr);
    EXPECT_TRUE(log.Contains("AddLuaBehaviourCustomStart", engine::LogType::Error));
    EXPECT_TRUE(Trace().empty());
}

TEST_F(LuaBehaviourCustomStartTest, CopyOfAStartedComponentIsNotStarted) {
    WriteScript("ui/Copy", "function start() table.insert(trace, 'start') end");
    auto* c = go->AddComponent<LuaBehaviourCustomStart>("ui/Copy", std::vector<PackageHander>{{3200}});
    c->CustomStart();
    engine::GameObject* copy = engine::Instantiate(go);
    auto* cc = copy->GetComponent<LuaBehaviourCustomStart>();
    ASSERT_NE(cc, nullptr);
    // A copy takes over the path and the message list but not the started state. The handler count
    // therefore stays at 1 until the copy gets its own CustomStart.
    EXPECT_FALSE(cc->IsInitWithCustomStart);
    EXPECT_EQ(cc->luaScriptPath, "ui/Copy");
    EXPECT_EQ(NetEventHandler::Count(3200), 1u);
    cc->CustomStart();
    EXPECT_EQ(Trace(), (std::vector<std::string>{"start", "start"}));
    EXPECT_EQ(NetEventHandler::Count(3200), 2u);
}

}  // namespace
}  // namespace bingotest
