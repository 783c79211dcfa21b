// The dispatcher, the notice fetch and the upload address as the scripts use them.
#include "support/lua/LuaTestFixture.h"

#include "net/HttpClientSend.h"
#include "net/LoadJsonManager.h"
#include "net/MessageDispatcher.h"
#include "engine/core/GameObject.h"
#include "engine/web/WebRequest.h"
#include "support/web/LoopbackHttpServer.h"

#include <chrono>
#include <thread>

namespace bingotest {
namespace {

using bingo::BaseMessage;
using bingo::GameMessageType;
using bingo::MessageDispatcher;

// Listeners and messages cross between C++ and Lua in both directions through the one
// MessageDispatcher instance. A test registers a listener on one side, dispatches from the other,
// and reads the outcome from script globals or host variables. The rules checked are which
// listener a removal matches, which object a script receives, and how an error in a listener
// travels back to the sender. The notice test works differently: it fetches over a local HTTP
// server and has to step frames until the reply arrives.
class DispatchHttpBindings : public LuaTest {
protected:
    DispatchHttpBindings() {
    }
    ~DispatchHttpBindings() override {
    }
    // Scripts get the same instance through MessageDispatcher.GetInstance(), so listeners added on
    // either side end up in one registry.
    MessageDispatcher& d() { return *MessageDispatcher::GetInstance(); }
};

TEST_F(DispatchHttpBindings, AScriptListenerWithSelfReceivesAHostMessageWithItsFields) {
    Run(R"(
        bar = { seen = {} }
        function bar.OnStar(self, msg) self.seen[#self.seen + 1] = msg.Type .. ":" .. msg.mapid .. ":" .. msg.star end
        d = MessageDispatcher.GetInstance()
        d:AddEventListener(GameMessageType.Build_MoneyEffect, bar.OnStar, bar)
    )");
    bingo::GetStarMsg msg(GameMessageType::Build_MoneyEffect);
    msg.star = 2;
    d().DispatchEvent(msg);
    // The three parts are the type as the number 0, the mapid 10 that a new message carries
    // without being set here, and the star 2 set above.
    EXPECT_EQ(Eval<std::string>("bar.seen[1]"), "0:10:2");
    // The same function with another self is another listener; with the same self it is removed.
    Run("d:RemoveEventListener(GameMessageType.Build_MoneyEffect, bar.OnStar, {})");
    d().DispatchEvent(msg);
    // The removal with a fresh table as self matched nothing, so the second message still arrived
    // and the count went from 1 to 2. After the removal with bar itself, the third message leaves
    // it at 2.
    EXPECT_EQ(Eval<int>("#bar.seen"), 2);
    Run("d:RemoveEventListener(GameMessageType.Build_MoneyEffect, bar.OnStar, bar)");
    d().DispatchEvent(msg);
    EXPECT_EQ(Eval<int>("#bar.seen"), 2);
}

TEST_F(DispatchHttpBindings, AScriptDispatchReachesHostListenersAndHandsScriptsTheSameMessage) {
    // Starting at -1 tells a listener that didn't run from one that received a star of 0.
    int hostStar = -1;
    struct Host {
        int* star;
        void On(BaseMessage& m) {
            // Listeners are handed the base type, so the concrete message has to be recovered with
            // a cast before star can be read.
            if (auto* s = dynamic_cast<bingo::GetStarMsg*>(&m)) *star = s->star;
        }
    } host{&hostStar};
    d().AddEventListener(GameMessageType::Welcom_AddItem, bingo::CMessageListenerDelegate(&host, &Host::On));
    Run(R"(
        d = MessageDispatcher.GetInstance()
        d:AddEventListener(GameMessageType.Welcom_AddItem, function(m) kept = m end)
        sent = GetStarMsg(GameMessageType.Welcom_AddItem)
        sent.star = 5
        d:DispatchEvent(sent)
    )");
    EXPECT_EQ(hostStar, 5);
    // rawequal ignores any equality metamethod, so this holds only if the listener got the very
    // object the script sent, not an equal copy.
    EXPECT_TRUE(Eval<bool>("rawequal(kept, sent)"));
}

TEST_F(DispatchHttpBindings, AScriptKeepsItsOwnCopyOfAMessageFromTheHostStack) {
    Run("MessageDispatcher.GetInstance():AddEventListener(GameMessageType.Welcom_AddItem, function(m) kept = m end)");
    {
        // The inner scope ends the message's life before the script value is read, so a script
        // that merely pointed at it would read a dead object.
        bingo::GetStarMsg onStack(GameMessageType::Welcom_AddItem);
        onStack.star = 9;
        d().DispatchEvent(onStack);
    }
    EXPECT_EQ(Eval<int>("kept.star"), 9);  // still readable after the sender's message is gone
}

TEST_F(DispatchHttpBindings, AFailingScriptListenerStopsTheChainAndReachesTheSender) {
    // The listeners run in the order they were added: A records itself, the second raises an
    // error, and C must not run. Level 0 in error() leaves out the source position, so the message
    // is exactly "bad item".
    Run(R"(
        ran = {}
        local d = MessageDispatcher.GetInstance()
        d:AddEventListener(GameMessageType.Welcom_AddItem, function() ran[#ran + 1] = "A" end)
        d:AddEventListener(GameMessageType.Welcom_AddItem, function() error("bad item", 0) end)
        d:AddEventListener(GameMessageType.Welcom_AddItem, function() ran[#ran + 1] = "C" end)
    )");
    BaseMessage msg(GameMessageType::Welcom_AddItem);
    try {
        d().DispatchEvent(msg);
        FAIL() << "no error";
    } catch (const bingo::MessageDispatchError& e) {
        const std::string text = e.what();
        // Searching backwards from position 0 is a test for "starts with". The wrapper's text is
        // the event name, the script's message and then the traceback, which varies and is not
        // compared in full.
        EXPECT_EQ(text.rfind("Error dispatch eventWelcom_AddItem:bad item stack traceback:", 0), 0u) << text;
        try {
            // The original error travels inside the wrapper as an exception pointer, and
            // rethrowing it is the way to get its own type back. There the message and the
            // traceback are separate.
            std::rethrow_exception(e.InnerException());
        } catch (const bingo::TracedError& inner) {
            EXPECT_EQ(std::string(inner.what()), "bad item");
            EXPECT_NE(inner.StackTrace().find("stack traceback:"), std::string::npos);
        }
    }
    EXPECT_EQ(Eval<int>("#ran"), 1);
    // From a script the wrapped error is a script error.
    Run(R"(
        ok, err = pcall(function()
            MessageDispatcher.GetInstance():DispatchEvent(BaseMessage(GameMessageType.Welcom_AddItem))
        end)
    )");
    EXPECT_FALSE(Eval<bool>("ok"));
    EXPECT_NE(Eval<std::string>("err").find("Error dispatch eventWelcom_AddItem:bad item"), std::string::npos);
}

TEST_F(DispatchHttpBindings, MessagesFromScripts) {
    Run(R"(
        s = GetStarMsg(GameMessageType.Welcom_AddItem)
        c = s:Clone()
        s.Type = GameMessageType.Build_MoneyEffect
    )");
    EXPECT_EQ(Eval<int>("s.mapid"), 10);
    EXPECT_EQ(Eval<int>("s.star"), 0);
    EXPECT_EQ(Eval<int>("s.Type"), 0);
    // The clone was made before s.Type changed, so it keeps 1 while s now reads 0. The clone has
    // no mapid, so the script gets only the base message fields from Clone.
    EXPECT_EQ(Eval<int>("c.Type"), 1);
    EXPECT_TRUE(Eval<bool>("c.mapid == nil"));
    for (const char* cls : {"SkillTipsMsg", "RefreshMainStarMsg", "Guid3Msg", "Guid4Msg"})
        EXPECT_EQ(Eval<int>(std::string(cls) + "(GameMessageType.Welcom_AddItem).Type"), 1) << cls;
    // A plain number is accepted in place of a GameMessageType name.
    Run("MessageDispatcher.GetInstance():AddEventListener(1, function() end)");
    Run("MessageDispatcher.GetInstance():RemoveAll()");
    EXPECT_TRUE(d().listener.empty());
}

TEST_F(DispatchHttpBindings, AScriptFetchesANotice) {
    temp_.Write("www/n.json", R"({"isOpen":"1","msg":"hi"})");
    testsupport::LoopbackHttpServer server((temp_.path() / "www").string());
    auto* manager = engine::GameObject::Create("Notices")->AddComponent<bingo::LoadJsonManager>();
    env().SetGlobal("m", manager);
    env().SetGlobal("url", server.Url("/files/n.json"));
    // GetModel right after the request gives nil, because the reply is handled in a later frame.
    // The callback then reads the model under the same address that was requested.
    Run("m:GetJsonWithUrl(url, function() got = m:GetModel(url).msg end); before = m:GetModel(url)");
    // The loop steps frames so that the request can progress, and sleeps briefly to let the server
    // work. The ten-second limit turns a lost reply into a failed check instead of a hang.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!env().GetGlobal<std::string>("got") && std::chrono::steady_clock::now() < deadline) {
        Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(Eval<std::string>("got"), "hi");
    EXPECT_TRUE(Eval<bool>("before == nil"));
    EXPECT_EQ(Eval<std::string>("LoadJsonManager.dic[url].isOpen"), "1");
    EXPECT_EQ(Eval<std::string>("HttpClientSend.Url"), "");
}

}  // namespace
}  // namespace bingotest
