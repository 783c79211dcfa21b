// WebRequest against a real loopback HTTP(S) server and real files: bodies, progress, errors with their
// bodies, file addresses, time-out, abort and certificate checks.
#include "engine/web/WebRequest.h"

#include "engine/core/MainThread.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/web/LoopbackHttpServer.h"
#include "support/web/TestCertificates.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

using engine::WebRequest;
using testsupport::LoopbackHttpServer;

// Drains the main-thread queue until the request is done; the deadline only guards against a hang.
bool WaitDone(WebRequest& r, std::chrono::seconds limit = std::chrono::seconds(20)) {
    // The steady clock keeps the deadline independent of changes to the system time. Returning the
    // state rather than the reason for leaving the loop makes a time-out show up as a failed
    // assertion in the caller.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!r.isDone() && std::chrono::steady_clock::now() < end) {
        engine::MainThread::Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return r.isDone();
}

// Unlike WaitDone, this does not drain the main-thread queue, so it suits conditions that another
// thread fulfils, such as a server counter; a request would never become done here. The predicate
// is called once more after the loop, so a condition met right at the deadline still counts.
template <typename Pred>
bool WaitFor(Pred pred, std::chrono::seconds limit = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return pred();
}

class WebRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::MainThread::ResetStatics();
        dir.Write("hello.txt", "hello world");
        // The length is given explicitly because the data starts with a zero byte; built from the
        // bare literal, the string would be empty.
        dir.Write("sub/bin.dat", std::string("\x00\x01\x02\xff", 4));
        dir.Write("with space é.txt", "spaced");
    }
    void TearDown() override { WebRequest::ResetStatics(); }

    testsupport::TempDir dir;
};

// Another server in a parallel test binds with SO_REUSEPORT (cpp-httplib's default); had the loopback
// server allowed it too, the kernel would share the port and hand this test's requests to the other server.
TEST_F(WebRequestTest, TheLoopbackServerKeepsItsPortToItself) {
    LoopbackHttpServer server;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    const int one = 1;
    // Both options are set before bind, where they take effect, and make this socket as willing to
    // share as it can be. A refusal therefore comes from how the server's own socket was set up.
    setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(server.port()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_NE(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << "a second socket bound port " << server.port();
    close(fd);
}

// Both requests are in flight together and must not mix their replies. The binary one proves that
// zero and non-ASCII bytes survive, and the header is looked up in two spellings because header
// names ignore case.
TEST_F(WebRequestTest, GetsTextAndBytes) {
    LoopbackHttpServer server(dir.str());
    auto text = WebRequest::Get(server.Url("/files/hello.txt"));
    auto bytes = WebRequest::Get(server.Url("/files/sub/bin.dat"));
    text->Send();
    bytes->Send();
    EXPECT_FALSE(text->isDone());  // completion only arrives through the main-thread queue
    ASSERT_TRUE(WaitDone(*text));
    ASSERT_TRUE(WaitDone(*bytes));
    EXPECT_EQ(text->result(), WebRequest::Result::Success);
    EXPECT_EQ(text->error(), "");
    EXPECT_EQ(text->responseCode(), 200);
    EXPECT_EQ(text->text(), "hello world");
    EXPECT_EQ(text->downloadedBytes(), 11u);
    EXPECT_FLOAT_EQ(text->progress(), 1.0f);
    EXPECT_EQ(bytes->data(), std::string("\x00\x01\x02\xff", 4));
    EXPECT_EQ(text->GetResponseHeader("content-length"), "11");
    EXPECT_EQ(text->GetResponseHeader("Content-Length"), "11");
}

TEST_F(WebRequestTest, ErrorStatusesKeepTheirBodies) {
    LoopbackHttpServer server(dir.str());
    struct Case {
        std::string path;
        long code;
        std::string error;
        std::string body;
    } cases[] = {
        {"/status/404", 404, "HTTP/1.1 404 Not Found", "status 404 body"},
        {"/status/500", 500, "HTTP/1.1 500 Internal Server Error", "status 500 body"},
        {"/files/missing.txt", 404, "HTTP/1.1 404 Not Found", "no such file"},
    };
    // An HTTP error status is a complete reply: it counts as an error and gets the status line as
    // its message, yet the body stays readable. That is what separates ProtocolError from
    // ConnectionError, which the dropped and timed-out requests below report.
    for (const auto& c : cases) {
        auto r = WebRequest::Get(server.Url(c.path));
        r->Send();
        ASSERT_TRUE(WaitDone(*r)) << c.path;
        EXPECT_TRUE(r->isError()) << c.path;
        EXPECT_EQ(r->result(), WebRequest::Result::ProtocolError) << c.path;
        EXPECT_EQ(r->responseCode(), c.code) << c.path;
        EXPECT_EQ(r->error(), c.error) << c.path;
        EXPECT_EQ(r->text(), c.body) << c.path;
    }
}

TEST_F(WebRequestTest, ProgressGrowsAndCompletionRunsOnMainThread) {
    LoopbackHttpServer server(dir.str());
    constexpr std::size_t total = 8 * 1024 * 1024;
    auto r = WebRequest::Get(server.Url("/bytes/" + std::to_string(total)));
    bool calledOnMain = false;
    int calls = 0;
    // The callback holds references to locals of this test, so it has to run before the test
    // returns. Counting the calls catches a completion delivered twice.
    r->OnComplete([&](WebRequest& done) {
        calledOnMain = engine::MainThread::IsMainThread();
        ++calls;
        EXPECT_TRUE(done.isDone());
    });
    r->Send();
    std::vector<float> seen;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // This loop replaces WaitDone so that progress can be sampled before each drain. Since only a
    // drain can finish the request, the loop runs at least once and the first sample is taken
    // before completion.
    while (!r->isDone() && std::chrono::steady_clock::now() < end) {
        seen.push_back(r->progress());
        engine::MainThread::Drain();
    }
    ASSERT_TRUE(r->isDone());
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(calledOnMain);
    ASSERT_EQ(r->data().size(), total);
    // The server fills the body with a repeating alphabet, so a byte's value follows from its
    // position: 65535 % 26 is 15, a 'p', and 65536 gives 'q'. Checking both sides of that boundary
    // and the two ends finds bytes lost or doubled where pieces join.
    for (std::size_t i : {std::size_t{0}, std::size_t{65535}, std::size_t{65536}, total - 1})
        ASSERT_EQ(r->data()[i], static_cast<char>('a' + i % 26)) << i;
    for (std::size_t i = 1; i < seen.size(); ++i) ASSERT_GE(seen[i], seen[i - 1]);
    ASSERT_FALSE(seen.empty());
    EXPECT_LT(seen.front(), 1.0f);
    // A completion asked for after the fact still runs, on the next drain.
    bool late = false;
    // Registering on a finished request must not call back from inside OnComplete; the caller can
    // rely on the callback coming later, from the queue.
    r->OnComplete([&](WebRequest&) { late = true; });
    EXPECT_FALSE(late);
    engine::MainThread::Drain();
    EXPECT_TRUE(late);
}

TEST_F(WebRequestTest, FileAddressesAndPlainPaths) {
    struct Case {
        std::string url;
        bool ok;
        std::string body;
    } cases[] = {
        {"file://" + dir.str() + "/hello.txt", true, "hello world"},
        {dir.str() + "/hello.txt", true, "hello world"},
        {dir.str() + "/with space é.txt", true, "spaced"},
        {dir.str() + "/missing.txt", false, ""},
        {"file://" + dir.str() + "/missing.txt", false, ""},
        {"ftp://127.0.0.1/x", false, ""},
    };
    // Plain paths are taken literally, so the space and the accented letter need no escaping. A
    // missing file and an unsupported scheme still complete like any other request, with empty
    // text and some error message.
    for (const auto& c : cases) {
        auto r = WebRequest::Get(c.url);
        r->Send();
        ASSERT_TRUE(WaitDone(*r)) << c.url;
        EXPECT_EQ(!r->isError(), c.ok) << c.url << " " << r->error();
        EXPECT_EQ(r->text(), c.body) << c.url;
        if (!c.ok) {
            EXPECT_FALSE(r->error().empty()) << c.url;
        }
    }
}

TEST_F(WebRequestTest, PostsFormsAndBytesWithHeaders) {
    LoopbackHttpServer server(dir.str());
    auto form = WebRequest::Post(server.Url("/echo"), {{"name", "a b&c"}, {"id", "7"}});
    form->Send();
    auto raw = WebRequest::PostBytes(server.Url("/echo"), std::string("\x01\x02zz", 4), "image/jpeg");
    raw->SetRequestHeader("X-Test", "yes");
    raw->Send();
    ASSERT_TRUE(WaitDone(*form));
    ASSERT_TRUE(WaitDone(*raw));
    // The echo reply holds the method and content type, then the X-Test value, then the body; no
    // X-Test was sent here, hence the blank line. A space is encoded as %20 and not as a plus
    // sign, and the fields keep the order given, name before id.
    EXPECT_EQ(form->text(), "POST application/x-www-form-urlencoded\n\nname=a%20b%26c&id=7");
    // The body contains control bytes, so the length is spelled out: 15 for the first line, 3 for
    // "yes", 2 line ends and 4 bytes of data make 24.
    EXPECT_EQ(raw->text(), std::string("POST image/jpeg\nyes\n\x01\x02zz", 24));
}

TEST_F(WebRequestTest, HeaderInjectionIsRefused) {
    testsupport::LogCapture log(true);
    LoopbackHttpServer server(dir.str());
    auto r = WebRequest::PostBytes(server.Url("/echo"), "x", "text/plain");
    // The line break in the value would start a second header on the wire. The whole header is
    // dropped, not shortened: the echo shows an empty X-Test line, while the request itself still
    // goes out and the refusal is logged.
    r->SetRequestHeader("X-Test", "a\r\nX-Evil: 1");
    r->Send();
    ASSERT_TRUE(WaitDone(*r));
    EXPECT_EQ(r->text(), "POST text/plain\n\nx");
    EXPECT_TRUE(log.Contains("refused header", engine::LogType::Error));
}

TEST_F(WebRequestTest, FollowsRedirects) {
    LoopbackHttpServer server(dir.str());
    auto r = WebRequest::Get(server.Url("/redirect"));
    r->Send();
    ASSERT_TRUE(WaitDone(*r));
    // Code and body belong to the final reply; the redirect's own status is not what the caller
    // sees.
    EXPECT_EQ(r->responseCode(), 200);
    EXPECT_EQ(r->text(), "hello world");
}

TEST_F(WebRequestTest, TimeOutAbortAndDroppedConnection) {
    LoopbackHttpServer server(dir.str());
    auto timed = WebRequest::Get(server.Url("/stall"));
    timed->timeout = 1;
    timed->Send();
    ASSERT_TRUE(WaitDone(*timed));
    EXPECT_EQ(timed->result(), WebRequest::Result::ConnectionError);
    EXPECT_EQ(timed->error().rfind("Request timeout", 0), 0u) << timed->error();

    auto aborted = WebRequest::Get(server.Url("/stall"));
    aborted->Send();
    // The timed-out request above was the first to stall, so a count of 2 means that this one has
    // reached the server. Without the wait, Abort could come before the connection and test a
    // different path.
    ASSERT_TRUE(WaitFor([&] { return server.stalledCount() == 2; }));
    aborted->Abort();
    ASSERT_TRUE(WaitDone(*aborted));
    EXPECT_EQ(aborted->error(), "Request aborted");

    auto dropped = WebRequest::Get(server.Url("/drop"));
    dropped->Send();
    ASSERT_TRUE(WaitDone(*dropped));
    EXPECT_EQ(dropped->result(), WebRequest::Result::ConnectionError);
    EXPECT_EQ(dropped->error().rfind("Data transfer interrupted", 0), 0u) << dropped->error();
    EXPECT_LT(dropped->progress(), 1.01f);

    auto notSent = WebRequest::Get(server.Url("/files/hello.txt"));
    // Abort without a Send must still finish the request, otherwise anyone waiting for it would
    // hang.
    notSent->Abort();
    ASSERT_TRUE(WaitDone(*notSent));
    EXPECT_EQ(notSent->error(), "Request aborted");
}

TEST_F(WebRequestTest, DeadServerAndTooLargeReply) {
    int deadPort = 0;
    {
        // The inner scope destroys the server but keeps its port number, which gives an address
        // where nothing is expected to listen any more.
        LoopbackHttpServer gone(dir.str());
        deadPort = gone.port();
    }
    auto dead = WebRequest::Get("http://127.0.0.1:" + std::to_string(deadPort) + "/files/hello.txt");
    dead->Send();
    ASSERT_TRUE(WaitDone(*dead));
    EXPECT_EQ(dead->error().rfind("Cannot connect to destination host", 0), 0u) << dead->error();

    LoopbackHttpServer server(dir.str());
    auto big = WebRequest::Get(server.Url("/bytes/100000"));
    // The limit is far below the 100000 bytes served, so the transfer has to stop part way.
    // Whatever was received before that may remain in data(), but never more than the limit.
    big->maxResponseBytes = 5000;
    big->Send();
    ASSERT_TRUE(WaitDone(*big));
    EXPECT_EQ(big->error(), "Response too large");
    EXPECT_LE(big->data().size(), 5000u);
}

TEST_F(WebRequestTest, AnAnnouncedGibibyteIsNotReservedBeforeItArrives) {
    LoopbackHttpServer server(dir.str());
    // The reply announces 1024 x 1024 x 1024 bytes but delivers 1000 before it ends. Those 1000
    // are kept, the shortfall counts as an interrupted transfer, and the buffer's capacity shows
    // that the announced length was not used for the reservation.
    auto lying = WebRequest::Get(server.Url("/announce/1073741824"));
    lying->Send();
    ASSERT_TRUE(WaitDone(*lying));
    EXPECT_EQ(lying->result(), WebRequest::Result::ConnectionError);
    EXPECT_EQ(lying->error().rfind("Data transfer interrupted", 0), 0u) << lying->error();
    EXPECT_EQ(lying->data().size(), 1000u);
    EXPECT_LE(lying->data().capacity(), WebRequest::kMaxReserveBytes);
}

TEST_F(WebRequestTest, HttpsIsVerifiedAgainstTheTrustedCa) {
    testsupport::TempDir certs;
    auto good = testsupport::MakeTestCertificates(certs.str(), {"DNS:localhost", "IP:127.0.0.1"});
    testsupport::TempDir otherCerts;
    // This second set is made in its own folder and brings its own CA, so trust in one set says
    // nothing about the other.
    auto wrongHost = testsupport::MakeTestCertificates(otherCerts.str(), {"DNS:wrong.example"});

    LoopbackHttpServer secure(dir.str(), good.certFile, good.keyFile);
    // Without the test CA the chain is unknown and the request fails.
    auto untrusted = WebRequest::Get(secure.Url("/files/hello.txt"));
    untrusted->Send();
    ASSERT_TRUE(WaitDone(*untrusted));
    EXPECT_EQ(untrusted->error().rfind("Unable to complete SSL connection", 0), 0u) << untrusted->error();
    EXPECT_EQ(untrusted->text(), "");

    // The CA comes after the untrusted request, which had to fail without it. Both addresses then
    // work because the certificate lists the IP address as well as the DNS name.
    ASSERT_TRUE(WebRequest::SetExtraCaFile(good.caFile));
    for (const std::string host : {"127.0.0.1", "localhost"}) {
        auto trusted = WebRequest::Get(secure.UrlWithHost(host, "/files/hello.txt"));
        trusted->Send();
        ASSERT_TRUE(WaitDone(*trusted));
        EXPECT_EQ(trusted->error(), "") << host;
        EXPECT_EQ(trusted->text(), "hello world") << host;
    }

    // A certificate from a trusted CA but for another host name is refused.
    LoopbackHttpServer wrong(dir.str(), wrongHost.certFile, wrongHost.keyFile);
    // Trusting the CA that issued this certificate removes the unknown chain as a cause, so the
    // host name is the only thing left to refuse.
    ASSERT_TRUE(WebRequest::SetExtraCaFile(wrongHost.caFile));
    auto refused = WebRequest::Get(wrong.Url("/files/hello.txt"));
    refused->Send();
    ASSERT_TRUE(WaitDone(*refused));
    EXPECT_TRUE(refused->isError());
    EXPECT_EQ(refused->error().rfind("Unable to complete SSL connection", 0), 0u) << refused->error();
    EXPECT_EQ(refused->text(), "");

    testsupport::LogCapture log(true);
    // An unreadable file is reported at once through the return value and the log, so a caller
    // need not wait for a later request to fail.
    EXPECT_FALSE(WebRequest::SetExtraCaFile(certs.str() + "/nothing.pem"));
    EXPECT_TRUE(log.Contains("cannot read the CA file", engine::LogType::Error));
}

}  // namespace
