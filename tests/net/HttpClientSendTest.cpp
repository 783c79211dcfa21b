// The avatar upload against a real HTTP server on 127.0.0.1: body and header as sent, completion once,
// 5019 on the hall connection for every failure, the upload address fixed by the first upload.
#include "net/HttpClientSend.h"

#include "config/csvIpModel.h"
#include "engine/core/GameObject.h"
#include "engine/web/WebRequest.h"
#include "net/NetBase.h"
#include "net/NetEventHandler.h"
#include "net/AppServices.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"
#include "support/RefusingPort.h"
#include "support/web/UploadServer.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

using bingo::HttpClientSend;
using bingo::PackCommand;
using testsupport::UploadServer;

// Follows an avatar upload from the address table to the server and back. SetIconUrl fills row 1,
// Send takes the address from it, and the server records what arrived. Results come back through
// frames: a success runs the Counting() callback, which raises completions, while a failure queues
// 5019 on the hall connection, whose handler raises failures. Tests therefore set the row before
// Send, step until a counter moves, and call Settle before checking that it moved only once.
class HttpClientSendTest : public testsupport::EngineFixture {
protected:
    HttpClientSendTest() {
        hall = engine::GameObject::Create("NetLobby")->AddComponent<bingo::NetBase>();
        // Failure reports are queued on this connection; without it they can't be delivered, as
        // the last test shows.
        bingo::AppServices::HallNet = hall;
        bingo::NetEventHandler::AddNetEvent(PackCommand::CC_PostIconfail,
                                            bingo::PackageEventHandler::Keyed(this, 1, [this](const bingo::PackagePtr&) {
                                                ++failures;
                                            }));
    }
    ~HttpClientSendTest() override {
    }

    // Replaces row 1 if it is already there, so a test can change the address between two uploads.
    void SetIconUrl(const std::string& url) {
        auto row = std::make_shared<bingo::IpModel>();
        row->Id = 1;
        row->iconUrl = url;
        bingo::csvIpModel::dict.InsertOrAssign(1, row);
    }

    // Steps frames until done() holds, for at most 10 s of real time.
    bool StepUntil(const std::function<bool()>& done) {
        // The limit is real time rather than a number of frames, because the transfer runs against
        // a real server that does not follow the frames.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Lets any late completion or queued report surface.
    void Settle() { Step(5); }

    std::function<void()> Counting() {
        return [this] { ++completions; };
    }

    UploadServer server;
    bingo::NetBase* hall = nullptr;
    int failures = 0;
    int completions = 0;
    testsupport::LogCapture log{true};
};

TEST_F(HttpClientSendTest, AFileIsPostedUnchangedWithItsNameAndTheCompletionRunsOnce) {
    SetIconUrl(server.Url("/upload"));
    // 15 bytes with a zero, a 0xff and line breaks among them, so any text handling on the way
    // would change the body. The length is given because the literal would otherwise end at the
    // zero.
    const std::string bytes("\x89PNG\r\n\x1a\n\0\xff tail", 15);
    // The file's name on disk differs from the one passed to Send, which shows that the header
    // carries the argument and not the path.
    const std::string path = temp_.Write("head.png", bytes);
    HttpClientSend::Send(path, "12345.png", Counting());
    ASSERT_TRUE(StepUntil([&] { return completions > 0; })) << log.All();
    Settle();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(failures, 0);
    auto seen = server.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path, "/upload");
    EXPECT_EQ(seen[0].body, bytes);
    EXPECT_EQ(seen[0].fileName, "12345.png");
    EXPECT_FALSE(seen[0].hasContentType);
}

TEST_F(HttpClientSendTest, BytesAreUploadedLikeAFile) {
    SetIconUrl(server.Url("/upload"));
    HttpClientSend::Send(std::vector<std::uint8_t>{1, 0, 2, 255}, "b.jpg", Counting());
    ASSERT_TRUE(StepUntil([&] { return completions > 0; })) << log.All();
    auto seen = server.seen();
    ASSERT_EQ(seen.size(), 1u);
    // The vector arrives with its zero byte in place, just as a file's content does.
    EXPECT_EQ(seen[0].body, std::string("\x01\x00\x02\xff", 4));
    EXPECT_EQ(seen[0].fileName, "b.jpg");
}

TEST_F(HttpClientSendTest, ANullCompletionIsNoFailure) {
    SetIconUrl(server.Url("/upload"));
    HttpClientSend::Send(temp_.Write("a.png", "x"), "a.png", nullptr);
    // No counter moves when a null completion succeeds, so the server's record is what tells that
    // the upload happened.
    ASSERT_TRUE(StepUntil([&] { return server.seen().size() == 1; }));
    Settle();
    EXPECT_EQ(failures, 0);
    // Calling an empty std::function throws, so an error in the log would mean the null completion
    // had been called.
    EXPECT_EQ(log.Count(engine::LogType::Error), 0u) << log.All();
}

TEST_F(HttpClientSendTest, AnErrorStatusQueues5019AndNeverCompletes) {
    SetIconUrl(server.Url("/broken"));
    HttpClientSend::Send(temp_.Write("a.png", "x"), "a.png", Counting());
    ASSERT_TRUE(StepUntil([&] { return failures > 0; })) << log.All();
    Settle();
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(server.seen().size(), 1u);  // it was sent, and refused
}

TEST_F(HttpClientSendTest, AMissingFileSendsNothingAndQueues5019AtOnce) {
    SetIconUrl(server.Url("/upload"));
    HttpClientSend::Send((temp_.path() / "none.png").string(), "none.png", Counting());
    EXPECT_EQ(hall->QueueCount(), 1u);  // queued inside Send, before any frame
    EXPECT_TRUE(log.Contains("======================================发送5019协议成功"));
    // The report is only queued so far; the handler that counts it runs when frames are stepped.
    Settle();
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(server.seen().empty());
}

TEST_F(HttpClientSendTest, FailuresWithoutAResponseQueue5019AndNeverComplete) {
    const testsupport::RefusingPort deadPort;
    ASSERT_TRUE(deadPort.ok());
    struct Case {
        const char* what;
        std::string url;
        std::string fileName;
    };
    const Case cases[] = {
        {"unreachable server", "http://127.0.0.1:" + std::to_string(deadPort.port()) + "/upload", "a.png"},
        {"no address in the table", "", "a.png"},
        {"a local-file address", "file://" + temp_.str() + "/target", "a.png"},
        {"a name that would split the header", server.Url("/upload"), "a.png\r\nX-Evil: 1"},
    };
    // The file exists and is readable in every case, so each failure comes from the address or the
    // name.
    const std::string path = temp_.Write("a.png", "x");
    for (const Case& c : cases) {
        // The first upload fixes the address in a static, so without this reset the later cases
        // would go on using the first case's address.
        HttpClientSend::ResetStatics();
        SetIconUrl(c.url);
        // Only failures starts afresh for each case. completions must stay 0 across all of them
        // and is checked after the loop.
        failures = 0;
        HttpClientSend::Send(path, c.fileName, Counting());
        EXPECT_TRUE(StepUntil([&] { return failures > 0; })) << c.what;
        Settle();
        EXPECT_EQ(failures, 1) << c.what;
    }
    EXPECT_EQ(completions, 0);
    // The case with the line break in its name uses the working address, so an empty record shows
    // that it was refused before anything was sent.
    EXPECT_TRUE(server.seen().empty());
    // A file address must not make the upload write to the local disk.
    EXPECT_FALSE(std::filesystem::exists(temp_.path() / "target"));
}

TEST_F(HttpClientSendTest, AnUnreadableFileRaisesAndSendsNothing) {
    SetIconUrl(server.Url("/upload"));
    // A folder at this path exists but can't be read as a file. Unlike a missing file, which
    // queues 5019, this throws to the caller and queues nothing.
    std::filesystem::create_directories(temp_.path() / "folder.png");
    EXPECT_THROW(HttpClientSend::Send((temp_.path() / "folder.png").string(), "f.png", Counting()),
                 bingo::HttpUploadError);
    Settle();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(server.seen().empty());
}

TEST_F(HttpClientSendTest, TheFirstUploadFixesTheAddress) {
    SetIconUrl(server.Url("/upload"));
    EXPECT_EQ(HttpClientSend::Url, "");
    HttpClientSend::Send(temp_.Write("a.png", "x"), "a.png", Counting());
    // Checked before any frame is stepped: the address is taken inside Send itself.
    EXPECT_EQ(HttpClientSend::Url, server.Url("/upload"));
    // The table now points to the path that answers with an error; if the second upload read it
    // again, completions would stop at 1.
    SetIconUrl(server.Url("/broken"));
    HttpClientSend::Send(std::vector<std::uint8_t>{7}, "b.png", Counting());
    ASSERT_TRUE(StepUntil([&] { return completions == 2; })) << log.All();  // still the 200 address
    EXPECT_EQ(HttpClientSend::Url, server.Url("/upload"));
    for (const auto& s : server.seen()) EXPECT_EQ(s.path, "/upload");
}

TEST_F(HttpClientSendTest, WithoutAHallConnectionTheReportIsLoggedAsLost) {
    // Destroys the object that holds the connection, so HallNet no longer leads to a live one.
    engine::DestroyImmediate(hall->gameObject());
    // A missing file fails inside Send, so the log can be checked without stepping frames.
    HttpClientSend::Send((temp_.path() / "none.png").string(), "none.png", Counting());
    EXPECT_TRUE(log.Contains("本地消息 5019 未投递"));
    // The line that reports a delivered 5019 must not appear beside the one that reports it lost.
    EXPECT_FALSE(log.Contains("发送5019协议成功"));
    EXPECT_EQ(completions, 0);
}

}  // namespace
