// WebRequest's download-to-file mode against a real loopback server: the body streamed to a temporary file
// beside the target, its SHA-1, the rename only of a complete and matching body, and a child process killed
// part way leaving the target untouched.
#include "engine/web/WebRequest.h"

#include "engine/core/MainThread.h"
#include "support/TempDir.h"
#include "support/web/LoopbackHttpServer.h"
#include "support/web/TestCertificates.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using engine::WebRequest;
using testsupport::LoopbackHttpServer;
namespace fs = std::filesystem;

// Downloads one generated body from a loopback server into a target path and checks what is on
// disk after success, failure and a killed process. WaitDone has to drain the main-thread queue
// while it polls, because a request becomes done only through that queue; its result is false if
// 20 seconds pass first. The fixture keeps the served files and the download folder in separate
// temporary directories. Sha1Hex computes the expected digest independently of WebRequest, and
// Others lists whatever lies beside the target, which is how left-over temporary files are found.
bool WaitDone(WebRequest& r) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!r.isDone() && std::chrono::steady_clock::now() < end) {
        engine::MainThread::Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return r.isDone();
}

// SHA-1 gives 20 bytes, so the result has 40 digits, high half of each byte first: 0x3A becomes
// "3A". Upper case matters, since the tests compare this string directly with what sha1() returns.
std::string Sha1Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &n, EVP_sha1(), nullptr);
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned int i = 0; i < n; ++i) {
        out += kDigits[digest[i] >> 4];
        out += kDigits[digest[i] & 0xF];
    }
    return out;
}

// Files in the folder besides the ones named.
std::vector<std::string> Others(const fs::path& folder, const std::vector<std::string>& known) {
    std::vector<std::string> out;
    std::error_code ec;
    // With the error code passed in, a folder that does not exist gives an empty listing instead
    // of an exception, so callers may ask before the download has created anything.
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        if (std::find(known.begin(), known.end(), name) == known.end()) out.push_back(name);
    }
    return out;
}

class WebDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::MainThread::ResetStatics();
        body = std::string(300000, '\0');
        // The i * 7 part alone repeats every 256 bytes; adding i / 1000 shifts the pattern at each
        // thousand, so a lost, repeated or swapped stretch of the body is likely to show in the
        // comparison.
        for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7 + i / 1000);
        served.Write("pkg/big.abpack", body);
    }
    void TearDown() override { WebRequest::ResetStatics(); }

    std::string Target() const { return (local.path() / "out/big.abpack").string(); }

    testsupport::TempDir served;
    testsupport::TempDir local;
    std::string body;
};

TEST_F(WebDownloadTest, TheTargetGetsTheWholeBodyOnlyWhenItIsCompleteAndMatchesItsHash) {
    LoopbackHttpServer server(served.str());
    struct Case {
        const char* what;
        std::string path;
        std::string expected;  // SHA-1 the body must have; "" for any
        bool saved;
        bool mismatch;
    };
    const std::string right = Sha1Hex(body);
    std::string dashed;  // the content list's form: lower case pairs joined by '-'
    // Every two digits form one byte, with the dash placed before each pair but the first: "3A0F"
    // turns into "3a-0f".
    for (std::size_t i = 0; i < right.size(); i += 2) {
        if (i) dashed += '-';
        dashed += static_cast<char>(std::tolower(right[i]));
        dashed += static_cast<char>(std::tolower(right[i + 1]));
    }
    const Case cases[] = {
        {"no hash given", "/files/pkg/big.abpack", "", true, false},
        {"the right hash", "/files/pkg/big.abpack", right, true, false},
        {"the right hash in the content list's form", "/files/pkg/big.abpack", dashed, true, false},
        {"a wrong hash", "/files/pkg/big.abpack", std::string(40, '0'), false, true},
        {"a 404", "/files/pkg/missing.abpack", "", false, false},
        {"a connection dropped mid-body", "/drop", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The old content is written again for every case, because a case that saves replaces it
        // and the next failing case must find "old bytes" still in place.
        local.Write("out/big.abpack", "old bytes");
        auto r = WebRequest::Download(server.Url(c.path), Target());
        r->expectedSha1 = c.expected;
        r->Send();
        ASSERT_TRUE(WaitDone(*r));
        EXPECT_EQ(!r->isError(), c.saved) << r->error();
        EXPECT_EQ(r->hashMismatch(), c.mismatch);
        EXPECT_FALSE(r->fileError());
        EXPECT_TRUE(r->data().empty());  // the body never sits in memory
        EXPECT_EQ(local.Read("out/big.abpack"), c.saved ? body : "old bytes");
        if (c.saved) {
            // The reported digest has the plain upper-case form whichever form was expected, and
            // it is there even when no hash was given.
            EXPECT_EQ(r->sha1(), right);
        }
        // No temporary file is left beside the target, whatever happened.
        EXPECT_TRUE(Others(local.path() / "out", {"big.abpack"}).empty());
    }
}

TEST_F(WebDownloadTest, AFolderInTheTargetsPlaceIsAFileErrorThatLeavesItAsItWas) {
    LoopbackHttpServer server(served.str());
    // Writing a file below the target's path turns the target itself into a directory, which a
    // finished file cannot be renamed over. The server's reply is good, so the failure is purely
    // local and must be reported through fileError.
    local.Write("out/big.abpack/keep.txt", "in the way");
    auto r = WebRequest::Download(server.Url("/files/pkg/big.abpack"), Target());
    r->Send();
    ASSERT_TRUE(WaitDone(*r));
    EXPECT_TRUE(r->isError());
    EXPECT_TRUE(r->fileError());
    EXPECT_EQ(local.Read("out/big.abpack/keep.txt"), "in the way");
    EXPECT_TRUE(Others(local.path() / "out", {"big.abpack"}).empty());
}

TEST_F(WebDownloadTest, HttpsDownloadsAreVerified) {
    testsupport::TempDir certs;
    const auto files = testsupport::MakeTestCertificates(certs.str(), {"IP:127.0.0.1", "DNS:localhost"});
    LoopbackHttpServer server(served.str(), files.certFile, files.keyFile);
    auto untrusted = WebRequest::Download(server.Url("/files/pkg/big.abpack"), Target());
    untrusted->Send();
    ASSERT_TRUE(WaitDone(*untrusted));
    EXPECT_TRUE(untrusted->isError());
    EXPECT_FALSE(fs::exists(Target()));

    // The CA is added only after the first request has failed, so the same server and certificate
    // are seen both without and with trust. Nothing here creates the target's folder, so the
    // second download has to make it.
    ASSERT_TRUE(WebRequest::SetExtraCaFile(files.caFile));
    auto trusted = WebRequest::Download(server.Url("/files/pkg/big.abpack"), Target());
    trusted->Send();
    ASSERT_TRUE(WaitDone(*trusted));
    EXPECT_FALSE(trusted->isError()) << trusted->error();
    EXPECT_EQ(local.Read("out/big.abpack"), body);
}

TEST_F(WebDownloadTest, AChildKilledHalfWayLeavesNoPartialFileUnderTheTargetName) {
    LoopbackHttpServer server(served.str());
    local.Write("out/big.abpack", "old bytes");
    // The server holds the body back after half of its pieces, which stops the child at a known
    // point instead of relying on timing.
    server.AllowGatedPieces(LoopbackHttpServer::kGatedPieces / 2);
    const std::string url = server.Url("/gated/files/pkg/big.abpack");
    const std::string target = Target();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The URL and path strings were built before the fork, so the child does nothing but exec. If
    // exec fails, _exit leaves at once without running the parent's exit handlers or the remaining
    // tests.
    if (child == 0) {
        ::execl(DOWNLOAD_CHILD_PATH, DOWNLOAD_CHILD_PATH, url.c_str(), target.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Half the body has reached the child's temporary file.
    const fs::path folder = local.path() / "out";
    auto partSize = [&]() -> std::uintmax_t {
        std::error_code ec;
        for (const auto& name : Others(folder, {"big.abpack"})) return fs::file_size(folder / name, ec);
        return 0;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (partSize() < body.size() / 2 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Exact equality is possible because the gate lets through 150000 of the 300000 bytes and no
    // more. A child that never started also ends here, with size 0 after the wait.
    ASSERT_EQ(partSize(), body.size() / 2);
    ::kill(child, SIGKILL);
    int status = 0;
    // Waiting for the child makes sure it is gone before the folder is examined, and the signal
    // check proves that it was killed rather than having ended by itself with a chance to tidy up.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    EXPECT_EQ(local.Read("out/big.abpack"), "old bytes");
    const auto left = Others(folder, {"big.abpack"});
    ASSERT_EQ(left.size(), 1u);
    // The search may match only at position 0, so this tests for a prefix; the rest of the name is
    // left open.
    EXPECT_EQ(left[0].rfind("big.abpack.part-", 0), 0u) << left[0];

    // The next download of the same target completes it and clears the dead run's left-over.
    server.AllowGatedPieces(LoopbackHttpServer::kGatedPieces);
    auto again = WebRequest::Download(url, target);
    again->Send();
    ASSERT_TRUE(WaitDone(*again));
    EXPECT_FALSE(again->isError()) << again->error();
    EXPECT_EQ(local.Read("out/big.abpack"), body);
    EXPECT_TRUE(Others(folder, {"big.abpack"}).empty());
}

}  // namespace
