// The notice fetch against a real HTTP server: parse and cache per URL, callbacks, failures that leave the
// cache alone, and a fetch whose component dies on the way.
#include "net/LoadJsonManager.h"

#include "engine/core/GameObject.h"
#include "engine/web/WebRequest.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"
#include "support/web/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

namespace {

using bingo::LoadJsonManager;
using bingo::NoticeModel;

// Scalar values are kept as their text, so true becomes "true" and 0 becomes "0". A null, an
// object or a missing key leaves the field empty and the parse still succeeds. It fails only for a
// root that is no object and for cut-off or empty text.
TEST(NoticeModelTest, KeysAreReadAsTexts) {
    struct Case {
        const char* json;
        bool ok;
        const char* isOpen;
        const char* msg;
    };
    const Case cases[] = {
        {R"({"isOpen":"1","msg":"Hello"})", true, "1", "Hello"},
        {R"({"isOpen":true,"msg":"x","other":[1]})", true, "true", "x"},
        {R"({"isOpen":0})", true, "0", ""},
        {R"({"msg":null,"isOpen":{"a":1}})", true, "", ""},
        {R"({})", true, "", ""},
        {R"(["isOpen","msg"])", false, "", ""},
        {R"("text")", false, "", ""},
        {R"({"isOpen":"1")", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        auto m = NoticeModel::Parse(c.json);
        ASSERT_EQ(m.has_value(), c.ok) << c.json;
        // The rejected rows stop here, since there is no model to compare.
        if (!m) continue;
        EXPECT_EQ(m->isOpen, c.isOpen) << c.json;
        EXPECT_EQ(m->msg, c.msg) << c.json;
    }
}

class LoadJsonManagerTest : public testsupport::EngineFixture {
protected:
    LoadJsonManagerTest() {
        manager = engine::GameObject::Create("LoadJsonManager")->AddComponent<LoadJsonManager>();
    }
    ~LoadJsonManagerTest() override {
        // This body runs before the members are destroyed, so requests held at /stall are let go
        // while the server still exists.
        server.ReleaseStalled();
    }

    // The server was given www as its directory and shows it under /files/, so a second call
    // changes what the same URL returns.
    void Serve(const std::string& body) { temp_.Write("www/notice.json", body); }
    std::string NoticeUrl() const { return server.Url("/files/notice.json"); }

    // Fetches finish on engine frames, so waiting has to step the engine. The condition is tested
    // before the deadline, so one that already holds costs no frame, and the short sleep gives the
    // server time to answer.
    bool StepUntil(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // The directory comes from temp_, a base class member, which is ready before this initializer
    // runs.
    testsupport::LoopbackHttpServer server{(temp_.path() / "www").string()};
    LoadJsonManager* manager = nullptr;
    testsupport::LogCapture log{true};
};

TEST_F(LoadJsonManagerTest, AFetchStoresTheNoticeAndCallsBack) {
    Serve(R"({"isOpen":"1","msg":"Maintenance at 10:00"})");
    int calls = 0;
    EXPECT_EQ(manager->GetModel(NoticeUrl()), nullptr);
    manager->GetJsonWithUrl(NoticeUrl(), [&] { ++calls; });
    EXPECT_EQ(calls, 0);  // returns at once
    ASSERT_TRUE(StepUntil([&] { return calls > 0; })) << log.All();
    auto m = manager->GetModel(NoticeUrl());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->isOpen, "1");
    EXPECT_EQ(m->msg, "Maintenance at 10:00");
    EXPECT_EQ(calls, 1);
    // The cache is keyed by the URL, so storing one notice must not answer for another address.
    EXPECT_EQ(manager->GetModel(server.Url("/files/other.json")), nullptr);
}

TEST_F(LoadJsonManagerTest, ASecondFetchReplacesTheFirstAndEachCallsItsOwnCallback) {
    Serve(R"({"isOpen":"0","msg":"first"})");
    int first = 0, second = 0;
    manager->GetJsonWithUrl(NoticeUrl(), [&] { ++first; });
    ASSERT_TRUE(StepUntil([&] { return first > 0; }));
    // The file changes only after the first callback, so the first fetch cannot pick up the second
    // text.
    Serve(R"({"isOpen":"1","msg":"second"})");
    manager->GetJsonWithUrl(NoticeUrl(), [&] { ++second; });
    ASSERT_TRUE(StepUntil([&] { return second > 0; }));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(manager->GetModel(NoticeUrl())->msg, "second");
    // The URL is the same, so the second notice overwrites the entry; two entries would mean the
    // key was not matched.
    EXPECT_EQ(LoadJsonManager::dic.size(), 1u);
}

TEST_F(LoadJsonManagerTest, AFailedFetchKeepsTheEarlierNoticeAndCallsNothing) {
    // A good notice is stored first, so that each failure below has something it could wrongly
    // overwrite or erase.
    Serve(R"({"isOpen":"1","msg":"kept"})");
    int ok = 0;
    manager->GetJsonWithUrl(NoticeUrl(), [&] { ++ok; });
    ASSERT_TRUE(StepUntil([&] { return ok > 0; }));

    struct Case {
        const char* what;
        // Runs just before the row's fetch, because all rows share one URL and differ only in what
        // the server has there.
        std::function<void()> prepare;
    };
    const Case cases[] = {
        {"missing file (404)", [&] { std::filesystem::remove(temp_.path() / "www/notice.json"); }},
        {"not JSON", [&] { Serve("<html>"); }},
        {"a JSON array", [&] { Serve(R"([{"isOpen":"0"}])"); }},
        {"larger than a notice may be", [&] { Serve(std::string(LoadJsonManager::kMaxNoticeBytes + 10, ' ')); }},
    };
    for (const Case& c : cases) {
        c.prepare();
        int calls = 0;
        // The request count and the cleared log belong together: the wait below can then be met
        // only by this row's fetch, not by an earlier one.
        const int requests = server.fileRequests();
        log.Clear();
        manager->GetJsonWithUrl(NoticeUrl(), [&] { ++calls; });
        // The failure's only visible effect is its log line.
        EXPECT_TRUE(StepUntil([&] { return server.fileRequests() > requests && !log.All().empty(); })) << c.what;
        // A few more frames give a wrongly issued callback the chance to run before the count is
        // checked.
        Step(3);
        EXPECT_EQ(calls, 0) << c.what;
        ASSERT_NE(manager->GetModel(NoticeUrl()), nullptr) << c.what;
        EXPECT_EQ(manager->GetModel(NoticeUrl())->msg, "kept") << c.what;
    }
}

TEST_F(LoadJsonManagerTest, AnUnreachableUrlLeavesNoEntry) {
    manager->GetJsonWithUrl("http://127.0.0.1:1/notice.json", [] { FAIL() << "called back"; });
    ASSERT_TRUE(StepUntil([&] { return log.Contains("LoadJsonManager"); }));
    // A failure must not leave even an empty entry behind for a URL that had no notice before.
    EXPECT_TRUE(LoadJsonManager::dic.empty());
}

TEST_F(LoadJsonManagerTest, ANullCallbackStillStoresTheNotice) {
    Serve(R"({"isOpen":"1","msg":"m"})");
    manager->GetJsonWithUrl(NoticeUrl(), nullptr);
    // Without a callback the cache is the only sign that the fetch has finished.
    ASSERT_TRUE(StepUntil([&] { return manager->GetModel(NoticeUrl()) != nullptr; }));
}

TEST_F(LoadJsonManagerTest, AFetchWhoseComponentIsDestroyedCallsNothing) {
    int calls = 0;
    manager->GetJsonWithUrl(server.Url("/stall"), [&] { ++calls; });
    // The server must already hold the request, otherwise the component would be destroyed before
    // the fetch was really under way.
    ASSERT_TRUE(StepUntil([&] { return server.stalledCount() > 0; }));
    engine::Destroy(manager->gameObject());
    // A frame passes between the destruction and the release, so the reply arrives when the
    // component is gone.
    Step();
    server.ReleaseStalled();
    Step(10);
    EXPECT_EQ(calls, 0);
}

}  // namespace
