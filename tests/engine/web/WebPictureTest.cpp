// Picture requests against real files and a loopback HTTPS server: decoded on success, capped at 8 MiB,
// and a body that is not a picture is a failed request.
#include "engine/core/MainThread.h"
#include "engine/image/Texture2D.h"
#include "engine/web/WebRequest.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/web/LoopbackHttpServer.h"
#include "support/web/TestCertificates.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using engine::WebRequest;

// Requests pictures by file address, plain path and HTTPS, and checks that they come back as a
// texture or as a failed request with none. Jpeg makes the input by encoding a generated texture,
// so no picture files are needed on disk beforehand. WaitDone drains the main-thread queue while
// it polls, since completion is delivered there, and gives up after 20 seconds.
bool WaitDone(WebRequest& r) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!r.isDone() && std::chrono::steady_clock::now() < end) {
        engine::MainThread::Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return r.isDone();
}

std::string Jpeg(int w, int h) {
    // Red rises by 7 per column and stays within a byte up to 37 columns (36 x 7 = 252); the tests
    // use at most 30. JPEG is lossy, so callers compare the decoded size and not the pixels.
    engine::Texture2D t(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) t.SetPixel(x, y, {static_cast<std::uint8_t>(x * 7), 90, 200, 255});
    auto bytes = t.EncodeToJPG(90);
    return std::string(bytes.begin(), bytes.end());
}

class WebPictureTest : public ::testing::Test {
protected:
    void SetUp() override { engine::MainThread::ResetStatics(); }
    // The CA file is process-wide state set by the HTTPS test, so it is set anew here to keep it
    // from reaching later tests.
    void TearDown() override {
        WebRequest::ResetStatics();
        WebRequest::SetExtraCaFile("");
    }
    testsupport::TempDir dir;
    testsupport::LogCapture log{true};
};

TEST_F(WebPictureTest, FilesAndHttpsBodiesAreDecoded) {
    dir.Write("a.jpg", Jpeg(30, 20));
    testsupport::TempDir certs;
    auto files = testsupport::MakeTestCertificates(certs.str(), {"DNS:localhost", "IP:127.0.0.1"});
    ASSERT_TRUE(WebRequest::SetExtraCaFile(files.caFile));
    testsupport::LoopbackHttpServer server(dir.str(), files.certFile, files.keyFile);

    for (const std::string& url : {"file://" + dir.str() + "/a.jpg", dir.str() + "/a.jpg", server.Url("/files/a.jpg")}) {
        auto r = WebRequest::GetTexture(url);
        r->Send();
        ASSERT_TRUE(WaitDone(*r)) << url;
        ASSERT_FALSE(r->isError()) << url << ": " << r->error();
        ASSERT_TRUE(r->texture()) << url;
        EXPECT_EQ(r->texture()->width(), 30);
        EXPECT_EQ(r->texture()->height(), 20);
    }
    // Three addresses were loaded but just one went to the server, which shows that the file
    // address and the plain path were read from disk.
    EXPECT_EQ(server.fileRequests(), 1);
}

TEST_F(WebPictureTest, UndecodableMissingAndOversizedBodiesFail) {
    dir.Write("text.jpg", "not a picture");
    // A valid picture start followed by padding past the cap.
    std::string big = Jpeg(8, 8);
    // The length is one byte over the limit, the smallest size that must be refused. Because the
    // start is a real JPEG, the failure has to come from the size check and not from the decoder.
    big.resize(WebRequest::kMaxPictureBytes + 1, '\0');
    dir.Write("big.jpg", big);
    testsupport::LoopbackHttpServer server(dir.str());
    struct Case {
        std::string url;
        const char* error;  // empty: only a failure is expected
    };
    // Disk and HTTP addresses are paired so that both routes must report the same error text for
    // the same fault.
    const Case cases[] = {
        {dir.str() + "/text.jpg", "image decode failed"},
        {server.Url("/files/text.jpg"), "image decode failed"},
        {server.Url("/files/big.jpg"), "Response too large"},
        {dir.str() + "/big.jpg", "Response too large"},
        {server.Url("/files/none.jpg"), ""},
    };
    for (const Case& c : cases) {
        auto r = WebRequest::GetTexture(c.url);
        r->Send();
        ASSERT_TRUE(WaitDone(*r)) << c.url;
        EXPECT_TRUE(r->isError()) << c.url;
        EXPECT_FALSE(r->texture()) << c.url;
        if (*c.error) {
            EXPECT_EQ(r->error(), c.error) << c.url;
        }
    }
}

}  // namespace
