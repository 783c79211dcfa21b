// LuaBehaviour: the script's environment, the engine events in order, message subscriptions and their
// removal, missing and failing scripts, refused paths, debug loaders, and view templates.
#include "support/lua/LuaBehaviourTestFixture.h"
#include "base/AppState.h"
#include "config/CsvMgr.h"
#include "startup/GameManager.h"

#include "engine/assets/ViewTemplate.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "lua/LuaBehaviour.h"
#include "lua/LuaClass.h"
#include "engine/ui/AudioSource.h"
#include "services/sdk/SdkServices.h"
#include "net/AppServices.h"

#include <filesystem>
#include <sstream>

namespace bingotest {

// What the handler table holds for an id, as a script sees it.
struct HandlerTable {
    // The count is narrowed from an unsigned size to int, so that Lua receives a plain integer.
    static int Count(int id) { return static_cast<int>(bingo::NetEventHandler::Count(id)); }
};

BINGO_LUA_BINDING(LuaBehaviourTestTypes) {
    // Makes HandlerTable.Count callable from scripts. The ondestroy test needs it to read the
    // handler count from inside the script, at the moment the function runs.
    bingo::lua::Class<HandlerTable>("HandlerTable").StaticFunction("Count", &HandlerTable::Count);
}

namespace {

using bingo::LuaBehaviour;
using bingo::NetEventHandler;
using bingo::PackageHander;

// Adding a LuaBehaviour loads its script into an environment of its own, runs awake and onEnable
// and subscribes the message ids at once; start waits for the first frame. The tests drive this
// through engine events and dispatched packages, and read the result from the shared trace, the
// log, the reported events and the handler table.
class LuaBehaviourTest : public LuaHostTest {
protected:
    engine::GameObject* go = engine::GameObject::Create("Screen");
};

TEST_F(LuaBehaviourTest, EngineEventsReachTheScriptInOrder) {
    WriteScript("ui/Life", kTracingScript);
    auto* c = go->AddComponent<LuaBehaviour>("ui/Life");
    // Both functions have run inside AddComponent, before any frame.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"awake", "onEnable"}));
    Step(2);
    // The first frame runs start and then update, so two frames give one start and two updates.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"awake", "onEnable", "start", "update", "update"}));

    ClearTrace();
    engine::Engine::SendApplicationFocus(false);
    engine::Engine::SendApplicationFocus(true);
    c->SetEnabled(false);
    Step();  // no update while disabled
    c->SetEnabled(true);
    Step();
    // Switching the component on again calls onEnable but not start, which has had its one run.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"back", "front", "onDisable", "onEnable", "update"}));

    ClearTrace();
    engine::Engine::Shutdown();
    // An enabled component is told of the quit first, then disabled, then destroyed.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"quit", "onDisable", "ondestroy"}));
}

TEST_F(LuaBehaviourTest, ScriptGetsItsOwnEnvironmentWithSelfAndInjections) {
    WriteScript("ui/Env", R"(
counter = (counter or 0) + 1
seen = greeting
me = self
path = self.luaScriptPath
)");
    // The chunk reads greeting while the component is being added, so the global has to exist
    // before that.
    Run("greeting = 'hello'");
    auto* title = engine::GameObject::Create("Title", go->transform());
    auto* a = go->AddComponent<LuaBehaviour>("ui/Env", std::vector<PackageHander>{},
                                             std::vector<bingo::Injection>{{"title", title}, {"gone", nullptr}});
    auto* b = go->AddComponent<LuaBehaviour>("ui/Env");

    // Top-level assignments stay in each component's environment; globals are read through it.
    EXPECT_EQ(a->scriptEnv.Get<int>("counter"), 1);
    // Each run computes (counter or 0) + 1. In a shared environment the second component would
    // find 1 and store 2.
    EXPECT_EQ(b->scriptEnv.Get<int>("counter"), 1);
    EXPECT_TRUE(Eval<bool>("counter == nil"));
    EXPECT_EQ(a->scriptEnv.Get<std::string>("seen"), "hello");
    EXPECT_EQ(a->scriptEnv.Get<std::string>("path"), "ui/Env");
    EXPECT_EQ(a->scriptEnv.Get<LuaBehaviour*>("me"), a);
    EXPECT_EQ(b->scriptEnv.Get<LuaBehaviour*>("me"), b);
    EXPECT_EQ(a->scriptEnv.Get<engine::GameObject*>("title"), title);
    // A null injection leaves its name unset, so a script sees nil for it.
    EXPECT_FALSE(a->scriptEnv.Get<bingo::lua::LuaRef>("gone").has_value());
    EXPECT_FALSE(b->scriptEnv.Get<bingo::lua::LuaRef>("title").has_value());
}

TEST_F(LuaBehaviourTest, BackslashesInThePathBecomeSlashesAndTheChunkIsNamedAfterIt) {
    WriteScript("ui/sub/Err", "function start() error('start failed') end");
    auto* c = go->AddComponent<LuaBehaviour>("ui\\sub\\Err");
    // The public field itself is rewritten, so scripts, logs and reports see forward slashes only.
    EXPECT_EQ(c->luaScriptPath, "ui/sub/Err");
    // The chunk loads cleanly and fails only in start, on the first frame; a component counts as
    // ready before that.
    EXPECT_TRUE(c->scriptReady());
    Step();
    EXPECT_TRUE(log.Contains("LuaBehaviour  ui/sub/Err", engine::LogType::Error)) << log.All();
    EXPECT_TRUE(log.Contains("start failed", engine::LogType::Error));
}

TEST_F(LuaBehaviourTest, MissingScriptIsReportedAndLeavesAnInertComponent) {
    auto* c = go->AddComponent<LuaBehaviour>("ui/Nowhere", std::vector<PackageHander>{{1001}});
    EXPECT_FALSE(c->scriptReady());
    EXPECT_TRUE(log.Contains("luaScriptPath:ui/Nowhere 文件未找到", engine::LogType::Error)) << log.All();
    // ASSERT and not EXPECT: the next line indexes events[0], which must exist.
    ASSERT_EQ(Reports("Bug_LuaNotFound_ScriptPath"), 1);
    EXPECT_EQ(events[0].properties["luaScriptPath"], "ui/Nowhere");
    EXPECT_EQ(NetEventHandler::Count(1001), 0u);
    // Focus changes, frames and destruction still reach the component that has no script. They
    // must pass over it without raising an exception.
    engine::Engine::SendApplicationFocus(false);
    Step(2);
    // Destroy is deferred; the following frame carries it out, and with it the component's
    // teardown.
    engine::Destroy(go);
    Step();
    EXPECT_EQ(log.Count(engine::LogType::Exception), 0u);
}

TEST_F(LuaBehaviourTest, FailingSetUpLeavesNoFunctionsAndNoSubscriptions) {
    struct Case {
        const char* name;
        const char* source;
    };
    // The last two sources define update before they fail. If set-up kept what was defined so far,
    // the frame below would put "update" in the trace.
    const Case cases[] = {
        {"syntax", "function update( table.insert(trace, 'update') end"},
        {"top level", "function update() table.insert(trace, 'update') end error('top failed')"},
        {"awake", "function update() table.insert(trace, 'update') end function awake() error('awake failed') end"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        WriteScript(std::string("ui/") + k.name, k.source);
        auto* obj = engine::GameObject::Create(k.name);
        auto* c = obj->AddComponent<LuaBehaviour>(std::string("ui/") + k.name, std::vector<PackageHander>{{1002}});
        EXPECT_FALSE(c->scriptReady());
        EXPECT_FALSE(c->scriptEnv.valid() && c->scriptReady());
        EXPECT_EQ(NetEventHandler::Count(1002), 0u);
        Step();
        EXPECT_TRUE(Trace().empty());
        EXPECT_TRUE(log.Contains("LuaBehaviour  ui/" + std::string(k.name), engine::LogType::Error)) << log.All();
    }
    // The interpreter stays usable.
    EXPECT_EQ(Eval<int>("1 + 1"), 2);
}

TEST_F(LuaBehaviourTest, ErrorInUpdateIsLoggedEveryFrameAndOthersGoOn) {
    WriteScript("ui/Bad", "function update() error('update failed') end");
    WriteScript("ui/Good", "function update() table.insert(trace, 'good') end");
    // The failing component is added first, so an error that escaped its update would keep the
    // second one from running.
    go->AddComponent<LuaBehaviour>("ui/Bad");
    go->AddComponent<LuaBehaviour>("ui/Good");
    Step(3);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"good", "good", "good"}));
    int failures = 0;
    // The comparison adds 1 for each matching line; three frames must give three, so a failing
    // update is neither switched off nor reported just once.
    for (const auto& line : log.Lines()) failures += line.message.find("update failed") != std::string::npos;
    EXPECT_EQ(failures, 3) << log.All();
}

TEST_F(LuaBehaviourTest, PathLeavingThePersistentFolderIsRefused) {
    // A script beside the persistent folder must never run.
    temp_.Write("outside.lua.txt", "table.insert(trace, 'escaped')");
    // The list covers a parent step, the same with backslashes (which become slashes), an absolute
    // path, and a path that starts inside: ui/../../outside goes down one level and up two, ending
    // one above the folder.
    for (const char* path : {"../outside", "..\\outside", "/etc/passwd", "ui/../../outside"}) {
        SCOPED_TRACE(path);
        auto* c = go->AddComponent<LuaBehaviour>(path);
        EXPECT_FALSE(c->scriptReady());
        EXPECT_TRUE(log.Contains("script path refused", engine::LogType::Error)) << log.All();
        // Clearing the log makes each path produce its own refusal; otherwise the first message
        // would satisfy the later checks.
        log.Clear();
    }
    EXPECT_TRUE(Trace().empty());
}

TEST_F(LuaBehaviourTest, MessagesArriveAfterCompiledHandlersWithoutRewinding) {
    WriteScript("ui/Info", "function onmessage(p) table.insert(trace, tostring(p:ReadInt())) end");
    // The application object's own handler of 129 is registered first and reads the first field.
    static std::int32_t firstRead = 0;
    NetEventHandler::AddNetEvent(129, bingo::PackageEventHandler::Function(
                                          [](const bingo::PackagePtr& p) { firstRead = p->ReadInt(); }));
    go->AddComponent<LuaBehaviour>("ui/Info", std::vector<PackageHander>{{129}});
    NetEventHandler::DispatchEvent(MakePackage(129, {11, 22}));
    EXPECT_EQ(firstRead, 11);
    // Both handlers get the same package, whose read position moves on: the compiled one takes 11
    // and the script's ReadInt continues with 22. A rewind between handlers would give 11 twice.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"22"}));
}

TEST_F(LuaBehaviourTest, UserInfoReachesTheScriptWhereTheApplicationObjectLeftIt) {
    bingo::sdk::SdkServices::ResetStatics();
    auto* app = engine::GameObject::Create("GameManager");
    for (int i = 0; i < 4; ++i) app->AddComponent<engine::AudioSource>();
    app->AddComponent<bingo::GameManager>();
    Step();  // the application object registers its handlers on its first frame
    WriteScript("ui/Info", "function onmessage(p) table.insert(trace, tostring(p:ReadInt())) end");
    // Added after the application object has registered, so the script's handler comes later in
    // the chain and reads what is left.
    go->AddComponent<LuaBehaviour>("ui/Info", std::vector<PackageHander>{{129}});

    // Icon, level, experience, tickets, one item, then a field that only the script reads.
    bingo::Package built(129);
    // Order and width of the fields must match what the application object reads. One field too
    // many or too few, or an int32 in place of an int16, would move the read position and the
    // script would not get 777.
    built.Write(std::int32_t{12});
    built.Write(std::int16_t{8});
    built.Write(std::int32_t{3400});
    built.Write(std::int32_t{99});
    // The item count, 1, is followed by the two int16 values of that one item, 4 and 40.
    built.Write(std::int16_t{1});
    built.Write(std::int16_t{4});
    built.Write(std::int16_t{40});
    built.Write(std::int32_t{777});
    // The span passed on below only views these bytes, so they are kept in a local that lives
    // through the dispatch.
    const std::vector<std::uint8_t> frame = built.GetBuffer();
    NetEventHandler::DispatchEvent(
        std::make_shared<bingo::Package>(std::span<const std::uint8_t>(frame), static_cast<int>(frame.size())));
    // The tickets are the fourth field, so 99 shows that the compiled handler read this far; the
    // 777 below shows that it also consumed the item and then stopped.
    EXPECT_EQ(bingo::Player::ticket, 99);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"777"}));

    engine::DestroyImmediate(app);
    // The application object has filled static state, which is cleared here so that it does not
    // carry over into later tests.
    bingo::AppState::ResetStatics();
        bingo::CsvMgr::ResetStatics();
    bingo::AppServices::ResetStatics();
    bingo::sdk::SdkServices::ResetStatics();
}

TEST_F(LuaBehaviourTest, DestroyingRemovesExactlyItsOwnSubscriptions) {
    WriteScript("ui/A", "function onmessage(p) table.insert(trace, 'a' .. p.msgid) end");
    WriteScript("ui/B", "function onmessage(p) table.insert(trace, 'b' .. p.msgid) end");
    auto* a = go->AddComponent<LuaBehaviour>("ui/A", std::vector<PackageHander>{{1010}, {1011}, {1010}});
    go->AddComponent<LuaBehaviour>("ui/B", std::vector<PackageHander>{{1010}});
    EXPECT_EQ(a->subscribedIds(), (std::vector<int>{1010, 1011, 1010}));
    // Two handlers from a, which lists 1010 twice, plus one from b.
    EXPECT_EQ(NetEventHandler::Count(1010), 3u);

    // The same id twice in the list delivers each message twice.
    NetEventHandler::DispatchEvent(MakePackage(1010));
    EXPECT_EQ(Trace(), (std::vector<std::string>{"a1010", "a1010", "b1010"}));

    // The removal takes effect with the frame that follows, so the counts are checked after Step.
    engine::Destroy(a);
    Step();
    // Of the three handlers for 1010, the two belonging to a are gone and b keeps its own. 1011
    // was subscribed by a alone, so nothing remains for it.
    EXPECT_EQ(NetEventHandler::Count(1010), 1u);
    EXPECT_FALSE(NetEventHandler::HasEvent(1011));
    ClearTrace();
    NetEventHandler::DispatchEvent(MakePackage(1010));
    EXPECT_EQ(Trace(), (std::vector<std::string>{"b1010"}));
}

TEST_F(LuaBehaviourTest, OndestroyRunsAfterTheSubscriptionsAreRemoved) {
    WriteScript("ui/Bye", "function ondestroy() table.insert(trace, tostring(HandlerTable.Count(1020))) end");
    auto* c = go->AddComponent<LuaBehaviour>("ui/Bye", std::vector<PackageHander>{{1020}});
    EXPECT_EQ(NetEventHandler::Count(1020), 1u);
    engine::DestroyImmediate(c);
    // The script reads the count from within ondestroy; a 1 here would mean that messages could
    // still arrive while the script is closing.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"0"}));
}

TEST_F(LuaBehaviourTest, ComponentDestroyedDuringADispatchIsNotCalled) {
    WriteScript("ui/Victim", "function onmessage(p) table.insert(trace, 'victim') end");
    // Static, so the lambda below reaches it without a capture. It is filled only after that
    // handler is registered, since the destroying handler has to come first in the chain.
    static engine::Ref<LuaBehaviour> victim;
    NetEventHandler::AddNetEvent(1030, bingo::PackageEventHandler::Function(
                                           [](const bingo::PackagePtr&) { engine::DestroyImmediate(victim.get()); }));
    victim = go->AddComponent<LuaBehaviour>("ui/Victim", std::vector<PackageHander>{{1030}});
    // The dispatch holds the chain as it began, with the victim's handler still in it.
    NetEventHandler::DispatchEvent(MakePackage(1030));
    EXPECT_TRUE(Trace().empty());
    // The one handler left is the destroying lambda; the victim's own was removed with the
    // component.
    EXPECT_EQ(NetEventHandler::Count(1030), 1u);
    // The static outlives the test, so it is emptied here.
    victim.reset();
}

TEST_F(LuaBehaviourTest, MessagesWithoutOnmessageAreIgnoredAndSendMessageToLuaDeliversAtOnce) {
    WriteScript("ui/Quiet", "function start() end");
    WriteScript("ui/Direct", R"(
function onmessage(p) table.insert(trace, 'got ' .. p.msgid) end
function start() self:SendMessageToLua(Package(77)) end
)");
    go->AddComponent<LuaBehaviour>("ui/Quiet", std::vector<PackageHander>{{1040}});
    auto* direct = go->AddComponent<LuaBehaviour>("ui/Direct");
    NetEventHandler::DispatchEvent(MakePackage(1040));
    // A script without onmessage is a normal case: the message is dropped and no error is logged.
    EXPECT_FALSE(log.Contains("Lua error", engine::LogType::Error)) << log.All();
    // Delivered at once, before the first frame, so "got 1041" comes ahead of "got 77", which the
    // script sends to itself from start.
    direct->SendMessageToLua(MakePackage(1041));
    Step();
    EXPECT_EQ(Trace(), (std::vector<std::string>{"got 1041", "got 77"}));
}

TEST_F(LuaBehaviourTest, EveryDebugLoaderRepeatsTheMissingModuleReport) {
    WriteScript("ui/Dbg", "function start() end");
    const std::size_t before = env().loaderCount();
    std::vector<LuaBehaviour*> debugComponents;
    for (int i = 0; i < 3; ++i)
        debugComponents.push_back(go->AddComponent<LuaBehaviour>("ui/Dbg", std::vector<PackageHander>{},
                                                                 std::vector<bingo::Injection>{}, true));
    // Unlike LuaBehaviourEx, each debug component registers a loader of its own, because its
    // report carries that component's script path.
    EXPECT_EQ(env().loaderCount(), before + 3);

    // pcall keeps the failed require from failing the chunk, and stores false in ok.
    Run("ok = pcall(require, 'nowhere.mod')");
    EXPECT_FALSE(Eval<bool>("ok"));
    EXPECT_EQ(Reports("Bug_LuaNotFound_Path"), 1);        // the main loader
    EXPECT_EQ(Reports("Bug_LuaNotFound_ScriptPath"), 3);  // one per debug loader, with the script path
    EXPECT_EQ(events.back().properties["luaScriptPath"], "ui/Dbg");
    EXPECT_TRUE(log.Contains(persistentDir(), engine::LogType::Info));

    // A module that the main loader finds never reaches the debug loaders.
    events.clear();
    WriteScript("found.mod", "return 5");
    EXPECT_EQ(Eval<int>("require('found.mod')"), 5);
    EXPECT_TRUE(events.empty());

    // The loader of a destroyed component does nothing any more.
    engine::DestroyImmediate(debugComponents[0]);
    Run("pcall(require, 'nowhere.again')");
    // Three loaders less the destroyed one. The earlier three reports are not included, as the
    // list was cleared.
    EXPECT_EQ(Reports("Bug_LuaNotFound_ScriptPath"), 2);
}

TEST_F(LuaBehaviourTest, ViewTemplateCarriesTheComponentWithItsListAndInjections) {
    WriteScript("ui/Tpl", R"(
function awake() table.insert(trace, 'awake') end
function onmessage(p) table.insert(trace, 'msg ' .. p.msgid) end
)");
    // The template exercises the accepted forms: a message id as a plain number or as an object
    // with cmd, and an injection with a path, without one, or with a path that leads nowhere.
    engine::ViewTemplate view(nlohmann::json::parse(R"({
        "name": "Panel",
        "components": [{"type": "LuaBehaviour", "luaScriptPath": "ui/Tpl",
                        "packHander": [2001, {"cmd": 2002}],
                        "injections": [{"name": "title", "path": "Body/Title"}, {"name": "root"},
                                       {"name": "lost", "path": "Nope"}]}],
        "children": [{"name": "Body", "children": [{"name": "Title"}]}]
    })"),
                              nullptr);
    view.SetName("Panel");
    engine::GameObject* root = view.Instantiate();
    ASSERT_NE(root, nullptr);
    auto* c = root->GetComponent<LuaBehaviour>();
    ASSERT_NE(c, nullptr);
    // awake has already run when Instantiate returns; no frame is needed.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"awake"}));
    EXPECT_EQ(c->subscribedIds(), (std::vector<int>{2001, 2002}));
    EXPECT_EQ(c->scriptEnv.Get<engine::GameObject*>("title"), root->FindChild("Body/Title"));
    // An injection without a path stands for the object that carries the component.
    EXPECT_EQ(c->scriptEnv.Get<engine::GameObject*>("root"), root);
    // An unresolved path gives a warning only; the script and the other injections still work.
    EXPECT_TRUE(log.Contains("injection lost has no object", engine::LogType::Warning));
    std::ostringstream tree;
    engine::Engine::DumpTree(tree);
    EXPECT_NE(tree.str().find("LuaBehaviour script=\"ui/Tpl\" ready messages=2001,2002"), std::string::npos)
        << tree.str();

    // A copy runs its own script, its injections pointing into its own tree.
    engine::GameObject* copy = engine::Instantiate(root);
    // The copy must look up its injections anew. Pointers taken over from the original would let
    // its script change the first panel's title.
    auto* cc = copy->GetComponent<LuaBehaviour>();
    ASSERT_NE(cc, nullptr);
    EXPECT_EQ(cc->scriptEnv.Get<engine::GameObject*>("title"), copy->FindChild("Body/Title"));
    EXPECT_EQ(cc->scriptEnv.Get<engine::GameObject*>("root"), copy);
    EXPECT_EQ(NetEventHandler::Count(2001), 2u);
    ClearTrace();
    NetEventHandler::DispatchEvent(MakePackage(2002));
    // One entry from the original and one from the copy, since both subscribed 2002.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"msg 2002", "msg 2002"}));
}

TEST_F(LuaBehaviourTest, BadTemplateListsAreLoggedAndLeftEmpty) {
    WriteScript("ui/Tpl2", "function awake() table.insert(trace, 'awake') end");
    // Each list has one bad entry: a text among the ids, and an injection without a name.
    engine::ViewTemplate view(nlohmann::json::parse(R"({
        "components": [{"type": "LuaBehaviour", "luaScriptPath": "ui/Tpl2",
                        "packHander": [1, "two"], "injections": [{"path": "x"}]}]
    })"),
                              nullptr);
    view.SetName("Bad");
    engine::GameObject* root = view.Instantiate();
    auto* c = root->GetComponent<LuaBehaviour>();
    ASSERT_NE(c, nullptr);
    // One bad entry rejects the whole list, so the valid id 1 is not subscribed either.
    EXPECT_TRUE(c->subscribedIds().empty());
    EXPECT_TRUE(log.Contains("bad value for LuaBehaviour.packHander", engine::LogType::Error)) << log.All();
    EXPECT_TRUE(log.Contains("bad value for LuaBehaviour.injections", engine::LogType::Error));
    // The rejected lists do not stop the component: its path was valid, so the script still loads
    // and runs awake.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"awake"}));
}

}  // namespace
}  // namespace bingotest
