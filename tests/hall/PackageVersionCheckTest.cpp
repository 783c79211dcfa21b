// The mini-game updater's answer-only check against a real loopback https resource server: a newer, an
// equal and an unfetchable version file, and a version file offered over plain http (code is fetched only
// over verified https).
#include "hall/CheckMiNiGameManager.h"

#include "engine/core/GameObject.h"
#include "engine/web/WebRequest.h"
#include "support/EngineFixture.h"
#include "support/web/LoopbackHttpServer.h"
#include "support/web/TestCertificates.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using bingo::CheckMiNiGameManager;

std::string Folder(const std::filesystem::path& path) {
    std::filesystem::create_directories(path);
    return path.string();
}

class PackageVersionCheckTest : public testsupport::EngineFixture {
protected:
    PackageVersionCheckTest()
        : certs_(testsupport::MakeTestCertificates(Folder(temp_.path() / "certs"), {"IP:127.0.0.1"})),
          https_(Folder(temp_.path() / "server"), certs_.certFile, certs_.keyFile),
          http_((temp_.path() / "server").string()) {
        engine::WebRequest::SetExtraCaFile(certs_.caFile);
        temp_.Write("server/MiNiGame/1001/HotfixMain.lua.txt", "version_code = { version = \"1.0.10\" }");
        local_ = persistentDir() + "/MiNiGame/1001";
        manager_ = engine::GameObject::Create("MiNiGameProgressModel")->AddComponent<CheckMiNiGameManager>();
    }

    // The answer of one check of url against the local folder, stepping frames until it comes.
    int Answer(const std::string& url) {
        int answer = -2;
        manager_->StartRoutine(manager_->CheckMiniGameUpdate_OnlyGetIsNeedUpdate_IEnumerator(
            url, "HotfixMain.lua.txt", local_, 1001, [&answer](int id, int result) {
                EXPECT_EQ(id, 1001);
                answer = result;
            }));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (answer == -2 && std::chrono::steady_clock::now() < end) {
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return answer;
    }

    testsupport::CertificateFiles certs_;
    testsupport::LoopbackHttpServer https_;
    testsupport::LoopbackHttpServer http_;
    std::string local_;
    CheckMiNiGameManager* manager_ = nullptr;
};

TEST_F(PackageVersionCheckTest, TheAnswerOnlyCheckAnswersNewerCurrentOrMinusOne) {
    struct Case {
        const char* what;
        const char* local;  // local version file, nullptr for none
        bool overHttps;
        const char* folder;
        int answer;
    };
    const Case cases[] = {
        {"no local file: 0.0.0 is older", nullptr, true, "/files/MiNiGame/1001", 1},
        {"numeric parts: 1.0.9 < 1.0.10", "version_code = { version = \"1.0.9\" }", true, "/files/MiNiGame/1001", 1},
        {"equal versions", "version_code = { version = \"1.0.10\" }", true, "/files/MiNiGame/1001", 0},
        {"a newer local copy", "version_code = { version = \"2.0\" }", true, "/files/MiNiGame/1001", 0},
        {"the version file cannot be fetched", nullptr, true, "/files/MiNiGame/404", -1},
        {"code over plain http is never fetched", nullptr, false, "/files/MiNiGame/1001", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(local_);
        if (c.local) temp_.Write("persistent/MiNiGame/1001/HotfixMain.lua.txt", c.local);
        const std::string url = (c.overHttps ? https_ : http_).Url(c.folder);
        EXPECT_EQ(Answer(url), c.answer);
        // The real version file is never touched by a check.
        EXPECT_EQ(std::filesystem::exists(local_ + "/HotfixMain.lua.txt"), c.local != nullptr);
    }
}

}  // namespace
