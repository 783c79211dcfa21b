// LuaBehaviourWWW: a script from the scripts' cache or fetched over https from a loopback server with a
// test certificate; other addresses are not fetched; failures run nothing.
#include "support/lua/LuaBehaviourTestFixture.h"
#include "base/AppState.h"
#include "config/CsvMgr.h"

#include "engine/core/GameObject.h"
#include "engine/web/WebRequest.h"
#include "lua/LuaBehaviourWWW.h"
#include "support/TempDir.h"
#include "support/web/LoopbackHttpServer.h"
#include "support/web/TestCertificates.h"

#include <chrono>
#include <thread>

namespace bingotest {
namespace {

using bingo::LuaBehaviourWWW;
using bingo::NetEventHandler;
using bingo::PackageHander;

// Runs script components against cached bytes, a loopback HTTPS server and addresses that must not
// be requested. The constructor writes one tracing script and registers its own test authority
// before a test body runs, so a test only has to start a server over that folder and add the
// component. A transfer ends at no fixed frame, so those tests step until a condition holds, then
// judge by the script's trace, the log and the server's request count.
class LuaBehaviourWWWTest : public LuaHostTest {
protected:
    LuaBehaviourWWWTest() {
        files.Write("scripts/remote.lua", kTracingScript);
        certs = testsupport::MakeTestCertificates(certDir.str(), {"DNS:localhost", "IP:127.0.0.1"});
        engine::WebRequest::SetExtraCaFile(certs.caFile);
    }
    ~LuaBehaviourWWWTest() override {
        // The extra authority is set through a static call, not on this object, so it has to be
        // replaced here or the next test would begin with this fixture's file.
        engine::WebRequest::SetExtraCaFile("");
    }

    // Steps frames until pred holds, with a generous real-time deadline for the loopback transfer.
    template <class Pred>
    bool StepUntil(Pred pred) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!pred() && std::chrono::steady_clock::now() < end) {
            Step();
            // Stepping alone would burn through frames; the short sleep gives the transfer real
            // time to move on.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asked once more after the loop, so a condition met by the last step still counts when
        // the deadline has passed.
        return pred();
    }

    testsupport::TempDir files;
    testsupport::TempDir certDir;
    testsupport::CertificateFiles certs;
    engine::GameObject* go = engine::GameObject::Create("Remote");
};

TEST_F(LuaBehaviourWWWTest, CachedScriptRunsAtCreationAndStartsOnTheFirstFrame) {
    const std::string source = kTracingScript;
    // The key is the base address and the file name joined, just as the component receives them in
    // two parts below.
    bingo::AppState::downLuaScriptDict["https://cdn.example/lua/panel.lua"] =
        std::vector<std::uint8_t>(source.begin(), source.end());
    auto* c = go->AddComponent<LuaBehaviourWWW>("https://cdn.example/lua/", "panel.lua",
                                                std::vector<PackageHander>{{5100}});
    EXPECT_EQ(Trace(), (std::vector<std::string>{"awake"}));
    // Awake has already run here, but the message subscription waits for the first frame.
    EXPECT_EQ(NetEventHandler::Count(5100), 0u);
    Step();
    EXPECT_EQ(NetEventHandler::Count(5100), 1u);
    NetEventHandler::DispatchEvent(MakePackage(5100));
    EXPECT_EQ(Trace(), (std::vector<std::string>{"awake", "start", "update", "msg 5100"}));
    // Destroying the component must drop its handler at once, or a later dispatch would still find
    // it.
    engine::DestroyImmediate(c);
    EXPECT_EQ(NetEventHandler::Count(5100), 0u);
}

TEST_F(LuaBehaviourWWWTest, FetchesOverHttpsAndRunsTheScriptWithoutStart) {
    testsupport::LoopbackHttpServer server(files.str(), certs.certFile, certs.keyFile);
    auto* c = go->AddComponent<LuaBehaviourWWW>(server.Url("/files/scripts/"), "remote.lua",
                                                std::vector<PackageHander>{{5200}});
    EXPECT_FALSE(c->scriptReady());
    // Subscribed on the first frame, before the script is there; messages then have no one to reach.
    Step();
    EXPECT_EQ(NetEventHandler::Count(5200), 1u);
    ASSERT_TRUE(StepUntil([&] { return c->scriptReady(); })) << log.All();
    EXPECT_TRUE(log.Contains("下载完成", engine::LogType::Info));
    // One more frame after loading puts an update between awake and the message, hence at least
    // three trace entries.
    Step();
    NetEventHandler::DispatchEvent(MakePackage(5200));
    auto trace = Trace();
    ASSERT_GE(trace.size(), 3u);
    EXPECT_EQ(trace.front(), "awake");
    // The component's first frame passed before the script arrived, and start is not made up for
    // later.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "start"), 0);
    EXPECT_EQ(trace.back(), "msg 5200");
    EXPECT_EQ(server.fileRequests(), 1);
    // Nothing keeps the fetched script for later components.
    EXPECT_TRUE(bingo::AppState::downLuaScriptDict.empty());
}

TEST_F(LuaBehaviourWWWTest, AddressesWithoutCertificateCheckAreNotFetched) {
    testsupport::LoopbackHttpServer plain(files.str());
    struct Case {
        std::string url, file;
    };
    const Case cases[] = {
        {plain.Url("/files/scripts/"), "remote.lua"},
        {"file://" + files.str() + "/scripts/", "remote.lua"},
        {files.str() + "/scripts/", "remote.lua"},
        {"https:", "///etc/passwd"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.url + k.file);
        auto* c = go->AddComponent<LuaBehaviourWWW>(k.url, k.file);
        EXPECT_TRUE(log.Contains("fetched only over https", engine::LogType::Error)) << log.All();
        // Cleared for each case, so the next refusal has to log its own error.
        log.Clear();
        Step(3);
        EXPECT_FALSE(c->scriptReady());
    }
    EXPECT_EQ(plain.fileRequests(), 0);
    EXPECT_TRUE(Trace().empty());
}

TEST_F(LuaBehaviourWWWTest, FailedFetchRunsNothingAndIsNotRetried) {
    testsupport::LoopbackHttpServer server(files.str(), certs.certFile, certs.keyFile);
    auto* c = go->AddComponent<LuaBehaviourWWW>(server.Url("/files/scripts/"), "missing.lua");
    // The status itself: a bare "404" would also match a failure whose address has 404 in its port.
    ASSERT_TRUE(StepUntil([&] { return log.Contains("missing.lua: HTTP/1.1 404", engine::LogType::Error); }))
        << log.All();
    // Thirty further frames leave room for a second attempt, which would raise the request count
    // to 2.
    Step(30);
    EXPECT_FALSE(c->scriptReady());
    EXPECT_EQ(server.fileRequests(), 1);
    EXPECT_FALSE(log.Contains("下载完成"));
    EXPECT_TRUE(Trace().empty());
}

TEST_F(LuaBehaviourWWWTest, UntrustedCertificateIsAFailedFetch) {
    testsupport::TempDir otherDir;
    // Same host names as the fixture's certificate but a separate authority, so the failure comes
    // from trust and not from a name mismatch.
    auto other = testsupport::MakeTestCertificates(otherDir.str(), {"DNS:localhost", "IP:127.0.0.1"});
    testsupport::LoopbackHttpServer server(files.str(), other.certFile, other.keyFile);
    auto* c = go->AddComponent<LuaBehaviourWWW>(server.Url("/files/scripts/"), "remote.lua");
    ASSERT_TRUE(StepUntil([&] { return log.Contains("SSL", engine::LogType::Error); })) << log.All();
    EXPECT_FALSE(c->scriptReady());
    EXPECT_TRUE(Trace().empty());
}

TEST_F(LuaBehaviourWWWTest, OnlyHttpsAddressesWithAHostCarryScripts) {
    // The scheme is compared without regard to case, and a host must follow the slashes.
    const std::pair<const char*, bool> cases[] = {
        {"https://cdn.example/a.lua", true}, {"HTTPS://cdn.example/a.lua", true}, {"http://cdn.example/a.lua", false},
        {"https://", false},                 {"https:///a.lua", false},            {"ftp://cdn.example/a", false},
        {"", false},                         {"/tmp/a.lua", false},
    };
    for (const auto& [url, ok] : cases) EXPECT_EQ(LuaBehaviourWWW::IsValidatedUrl(url), ok) << url;
}

}  // namespace
}  // namespace bingotest
