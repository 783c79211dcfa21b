// LuaBehaviourEx: a script from a text asset, run as it is, subscribing on its first frame; the shared
// debug loader.
#include "support/lua/LuaBehaviourTestFixture.h"

#include "engine/assets/ViewTemplate.h"
#include "engine/core/GameObject.h"
#include "lua/LuaBehaviourEx.h"

namespace bingotest {
namespace {

using bingo::LuaBehaviourEx;
using bingo::NetEventHandler;
using bingo::PackageHander;

// The script source comes from a TextAsset given to the component, not from a path. Awake runs
// while the component is being added; start and the subscription wait for the first frame. The
// remaining tests cover broken assets, the debug loader and creation from a view template.
class LuaBehaviourExTest : public LuaHostTest {
protected:
    // The name is set separately from the source because it becomes the chunk name in error
    // messages and the key by which a view template finds the asset.
    static std::shared_ptr<engine::TextAsset> Asset(const std::string& name, const std::string& source) {
        auto a = std::make_shared<engine::TextAsset>(source);
        a->SetName(name);
        return a;
    }
    engine::GameObject* go = engine::GameObject::Create("Panel");
};

TEST_F(LuaBehaviourExTest, RunsTheTextAssetAsItIsAndSubscribesAfterStart) {
    // Unscrambling would change byte 0 and break the chunk.
    auto* c = go->AddComponent<LuaBehaviourEx>(Asset("PanelScript", kTracingScript), std::vector<PackageHander>{{4001}});
    EXPECT_TRUE(c->scriptReady());
    EXPECT_EQ(Trace(), (std::vector<std::string>{"awake"}));

    // Before the first frame the component is not subscribed.
    EXPECT_EQ(NetEventHandler::Count(4001), 0u);
    // This message is lost, not queued: the trace below holds a single "msg 4001", from the
    // dispatch after the frame.
    NetEventHandler::DispatchEvent(MakePackage(4001));
    Step();
    EXPECT_EQ(NetEventHandler::Count(4001), 1u);
    NetEventHandler::DispatchEvent(MakePackage(4001));
    EXPECT_EQ(Trace(), (std::vector<std::string>{"awake", "start", "update", "msg 4001"}));

    ClearTrace();
    c->SetEnabled(false);
    // Neither switch reaches the script; the trace afterwards holds only ondestroy.
    c->SetEnabled(true);
    engine::DestroyImmediate(c);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"ondestroy"}));
    EXPECT_EQ(NetEventHandler::Count(4001), 0u);
}

TEST_F(LuaBehaviourExTest, ChunkIsNamedAfterTheAsset) {
    // The error is raised in start and not at load, so the chunk must compile and the message
    // appears only after a frame.
    go->AddComponent<LuaBehaviourEx>(Asset("ExScript", "function start() error('ex failed') end"));
    Step();
    EXPECT_TRUE(log.Contains("LuaBehaviour  ExScript", engine::LogType::Error)) << log.All();
}

TEST_F(LuaBehaviourExTest, MissingOrBrokenAssetLeavesAnInertComponent) {
    // A null asset and a chunk that does not compile both still yield a component, but one that
    // never becomes ready.
    auto* none = go->AddComponent<LuaBehaviourEx>(nullptr, std::vector<PackageHander>{{4002}});
    auto* broken = go->AddComponent<LuaBehaviourEx>(Asset("Broken", "function ("), std::vector<PackageHander>{{4002}});
    // Subscribing happens on the first frame, so frames must pass before the zero handler count
    // proves anything.
    Step(2);
    EXPECT_FALSE(none->scriptReady());
    EXPECT_FALSE(broken->scriptReady());
    EXPECT_EQ(NetEventHandler::Count(4002), 0u);
    EXPECT_TRUE(log.Contains("no script text asset", engine::LogType::Error));
    EXPECT_TRUE(log.Contains("LuaBehaviour  Broken", engine::LogType::Error));
}

TEST_F(LuaBehaviourExTest, DebugComponentsShareOneLoaderPerInterpreter) {
    // The interpreter already has loaders of its own, so the checks compare against this count and
    // not against zero.
    const std::size_t before = env().loaderCount();
    for (int i = 0; i < 3; ++i)
        go->AddComponent<LuaBehaviourEx>(Asset("Dbg", "function start() end"), std::vector<PackageHander>{},
                                         std::vector<bingo::Injection>{}, true);
    // Three debug components add one loader between them, whereas LuaBehaviour adds one for each
    // component.
    EXPECT_EQ(env().loaderCount(), before + 1);
    Run("pcall(require, 'nowhere.mod')");
    // The main loader and the shared loader, both without a script path.
    EXPECT_EQ(Reports("Bug_LuaNotFound_Path"), 2);
    EXPECT_EQ(Reports("Bug_LuaNotFound_ScriptPath"), 0);

    // A new interpreter gets its own shared loader.
    bingo::LuaEnv::ResetStatics();
    // The count is taken after the reset because it belongs to the new interpreter; one debug
    // component must raise it by one again.
    const std::size_t fresh = env().loaderCount();
    go->AddComponent<LuaBehaviourEx>(Asset("Dbg", "function start() end"), std::vector<PackageHander>{},
                                     std::vector<bingo::Injection>{}, true);
    EXPECT_EQ(env().loaderCount(), fresh + 1);
}

TEST_F(LuaBehaviourExTest, ViewTemplateNamesTheTextAssetOfItsBundle) {
    auto asset = Asset("PopScript", "function awake() table.insert(trace, 'from asset') end");
    engine::ViewTemplate view(nlohmann::json::parse(R"({
        "components": [{"type": "LuaBehaviourEx", "luaScript": "PopScript", "packHander": [4100]}]
    })"),
                              [asset](const std::string& name, const std::string& type) -> engine::AssetPtr {
                                  // The asset is handed out only when both name and type match, so
                                  // the template has to ask for a TextAsset called PopScript.
                                  return name == "PopScript" && type == "TextAsset" ? asset : nullptr;
                              });
    view.SetName("Pop");
    engine::GameObject* root = view.Instantiate();
    ASSERT_NE(root->GetComponent<LuaBehaviourEx>(), nullptr);
    // awake has run by the time Instantiate returns, while the message id is subscribed only after
    // the Step below.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"from asset"}));
    Step();
    EXPECT_EQ(NetEventHandler::Count(4100), 1u);
}

}  // namespace
}  // namespace bingotest
