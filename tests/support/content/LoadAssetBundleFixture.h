// A fixture for the bundle downloaders: a real package folder (bundles and their manifest bundle built by the
// packer) served by the loopback HTTP server, the application object, the two failure texts, an owner
// component to run downloads on, and frame stepping until a condition holds.
#pragma once

#include "config/GameSetting.h"
#include "config/csvMod_Language.h"
#include "config/csvquorvale_language_base.h"
#include "content/ABManager.h"
#include "content/LoadAssetBundle2.h"
#include "content/LoadAssetBundle3.h"
#include "engine/assets/BundlePacker.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/AudioSource.h"
#include "services/sdk/SdkRecorder.h"
#include "base/AppObject.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"
#include "support/web/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace contenttest {

// The caller's own component that downloads run on.
class DownloadOwner : public engine::Component {};

// One progress report as a downloader sent it.
struct Report {
    float progress;
    bool failed;
    std::string text;  // LoadAssetBundle2 sends none: kept as "<none>"
};

inline constexpr const char* kDownloadFailedText = "Download failed, please retry";
inline constexpr const char* kWriteFailedText = "Could not save the file";

class LoadAssetBundleFixture : public testsupport::EngineFixture {
protected:
    LoadAssetBundleFixture() : server_(serverRoot()) {
        bingo::GameSetting::languageModel = std::make_shared<bingo::LanguageModel>(bingo::LanguageModel{10, "english", "English"});
        bingo::GameSetting::HasInitLuanguage = true;
        bingo::csvquorvale_language_base::languageDic["english"] = {{54015, kDownloadFailedText},
                                                                   {70223, kWriteFailedText}};
        localDir_ = persistentDir() + "/Game/Game7";
    }

    // The served folder; the package lies in its "pkg" folder.
    std::string serverRoot() const { return (temp_.path() / "server").string(); }
    std::string packageDir() const { return serverRoot() + "/pkg"; }
    std::string host() const { return server_.Url("/files/pkg"); }
    const std::string& localDir() const { return localDir_; }

    // Packs a bundle (one text asset) into the package folder under name, with its dependencies.
    std::string PackBundle(const std::string& name, const std::vector<std::string>& dependencies = {}) {
        const auto source = temp_.path() / ("src_" + std::to_string(packs_++));
        std::filesystem::create_directories(source);
        std::ofstream(source / "note.txt", std::ios::binary) << "asset of " << name;
        const std::string out = packageDir() + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(out).parent_path());
        engine::BundlePackOptions options;
        options.name = name;
        options.dependencies = dependencies;
        std::string error;
        EXPECT_TRUE(engine::PackBundleFolder(source.string(), out, options, &error)) << error;
        return out;
    }

    // Writes the package's manifest bundle "pkg" listing the given bundle files of the package folder.
    void PackManifest(const std::vector<std::string>& bundleNames, const std::string& manifestName = "pkg") {
        std::vector<std::string> files;
        for (const auto& name : bundleNames) files.push_back(packageDir() + "/" + name);
        std::string error;
        EXPECT_TRUE(engine::PackManifestBundle(packageDir() + "/" + manifestName, manifestName, files, &error))
            << error;
    }

    // A package: asset.abpack needs d1.abpack and d2.abpack (in that order); d1 needs sub/d3.abpack.
    void MakeStandardPackage() {
        PackBundle("sub/d3.abpack");
        PackBundle("d1.abpack", {"sub/d3.abpack"});
        PackBundle("d2.abpack");
        PackBundle("asset.abpack", {"d1.abpack", "d2.abpack"});
        PackManifest({"sub/d3.abpack", "d1.abpack", "d2.abpack", "asset.abpack"});
    }

    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    static bool Exists(const std::string& path) {
        std::error_code ec;
        return std::filesystem::exists(path, ec);
    }
    void WriteFile(const std::string& path, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // True when the local copy holds exactly the served bytes.
    bool SavedAsServed(const std::string& name) const {
        return Exists(localDir_ + "/" + name) && ReadFile(localDir_ + "/" + name) == ReadFile(packageDir() + "/" + name);
    }

    // The part of the application object that the downloaders reach: the status line and a routine host.
    struct TestAppObject : bingo::AppObject {
        void Awake() override { Current = this; }
    };
    bingo::AppObject* MakeAppObject() {
        return engine::GameObject::Create("GameManager")->AddComponent<TestAppObject>();
    }
    DownloadOwner* MakeOwner() { return engine::GameObject::Create("Owner")->AddComponent<DownloadOwner>(); }

    // Steps frames until the condition holds or 20 s of wall time have passed (requests finish on a worker).
    bool StepUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Step(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // The "需要更新：" lines of the log, in order: the entries a run fetched.
    static std::vector<std::string> FetchedEntries(const testsupport::LogCapture& log) {
        static const std::string kPrefix = "需要更新：";
        std::vector<std::string> names;
        for (const auto& line : log.Lines()) {
            if (line.message.rfind(kPrefix, 0) == 0) names.push_back(line.message.substr(kPrefix.size()));
        }
        return names;
    }

    testsupport::LoopbackHttpServer server_;
    std::string localDir_;

private:
    int packs_ = 0;
};

}  // namespace contenttest
