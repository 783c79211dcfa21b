// A fixture for the download hub and its package owners: a loopback https resource server holding level
// and keyed packages built by the packer, the progress view template "ProgressModel" (level and keyed
// components, a fill, a percentage text and the "progressBg" button) in the persistent prefab bundle, the
// mid canvas that parks views, the application object and the hub itself.
#pragma once

#include "base/AppObject.h"
#include "base/AppState.h"
#include "config/csvBigMapModel.h"
#include "engine/assets/BundlePacker.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/web/WebRequest.h"
#include "hall/DownLoadManager.h"
#include "hall/MidCanvasControl.h"
#include "support/EngineFixture.h"
#include "support/web/LoopbackHttpServer.h"
#include "support/web/TestCertificates.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace halltest {

inline std::string MakeFolder(const std::filesystem::path& path) {
    std::filesystem::create_directories(path);
    return path.string();
}

class DownloadHubFixture : public testsupport::EngineFixture {
protected:
    static constexpr const char* kProgressView = R"({
      "name": "ProgressModel",
      "components": [
        {"type": "CheckPointManager", "progressImg": "Bar/Fill", "progressText": "Bar/Percent"},
        {"type": "SingleDownloadQuene", "ProgressBg": "progressBg", "progressImg": "Bar/Fill",
         "progressText": "Bar/Percent"}
      ],
      "children": [
        {"name": "Bar", "children": [
          {"name": "Fill", "components": [{"type": "Image"}]},
          {"name": "Percent", "components": [{"type": "Text", "text": "0%"}]}]},
        {"name": "progressBg", "components": [{"type": "Image"}, {"type": "Button"}]}
      ]})";

    DownloadHubFixture()
        : certs_(testsupport::MakeTestCertificates(MakeFolder(temp_.path() / "certs"), {"IP:127.0.0.1"})),
          server_(MakeFolder(temp_.path() / "server"), certs_.certFile, certs_.keyFile) {
        engine::WebRequest::SetExtraCaFile(certs_.caFile);
        bingo::AppState::HostUrl = server_.Url("/files");
        auto* app = engine::GameObject::Create("GameManager")->AddComponent<TestAppObject>();
        app->serverVersionStr = "v1";
        bingo::DownLoadManager::RegisterViewTypes();
        temp_.Write("prefab/ProgressModel.view.json", kProgressView);
        Pack((temp_.path() / "prefab").string(), persistentDir() + "/Common/Prefab/prefab.abpack",
             "Common/Prefab/prefab.abpack");
        auto* canvas = engine::GameObject::Create("MidCanvas");
        mid_ = canvas->AddComponent<bingo::MidCanvasControl>();
        auto* bg = engine::GameObject::Create("blackBg", canvas->transform());
        bg->AddComponent<engine::Image>();
        bg->SetActive(false);
        mid_->blackBg = bg;
        hub_ = bingo::DownLoadManager::Create();
    }

    // The resource base folder on the server: HostUrl + "/v1/android".
    std::string ServerBase() const { return (temp_.path() / "server" / "v1" / "android").string(); }

    static void Pack(const std::string& folder, const std::string& out, const std::string& name,
                     const std::vector<std::string>& dependencies = {}) {
        std::filesystem::create_directories(std::filesystem::path(out).parent_path());
        engine::BundlePackOptions options;
        options.name = name;
        options.dependencies = dependencies;
        std::string error;
        ASSERT_TRUE(engine::PackBundleFolder(folder, out, options, &error)) << error;
    }

    // A bundle with one text asset at ServerBase()/folder/file and the folder's manifest bundle manifest.
    void ServeBundle(const std::string& folder, const std::string& manifest, const std::string& file) {
        const auto source = temp_.path() / ("src_" + std::to_string(packs_++));
        std::filesystem::create_directories(source);
        std::ofstream(source / "note.txt") << "asset of " << folder << "/" << file;
        const std::string out = ServerBase() + "/" + folder + "/" + file;
        Pack(source.string(), out, file);
        std::string error;
        ASSERT_TRUE(engine::PackManifestBundle(ServerBase() + "/" + folder + "/" + manifest, manifest, {out}, &error))
            << error;
    }

    // Level id: its map-table row, its server version file and (unless broken) its bundle package.
    void ServeLevel(int id, const std::string& version, bool withPackage = true) {
        auto row = std::make_shared<bingo::BigMapModel>();
        row->Id = id;
        bingo::csvBigMapModel::dict.InsertOrAssign(id, row);
        const std::string n = std::to_string(id);
        temp_.Write("server/v1/android/Game/Game" + n + "/HotfixMain.lua.txt",
                    "version_code = { version = \"" + version + "\" }");
        if (withPackage) ServeBundle("Game/Game" + n + "/Game" + n + "Res", "Game" + n + "Res", "game" + n + "res.abpack");
    }
    std::string LevelFolder(int id) const { return persistentDir() + "/Game/Game" + std::to_string(id); }

    // Steps frames until done() holds; false after 30 s.
    bool StepUntil(const std::function<bool()>& done) { return EngineFixture::StepUntil(done, std::chrono::seconds(30)); }

    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

    struct TestAppObject : bingo::AppObject {
        void Awake() override {
            Current = this;
            engine::DontDestroyOnLoad(gameObject());
        }
    };

    testsupport::CertificateFiles certs_;
    testsupport::LoopbackHttpServer server_;
    bingo::MidCanvasControl* mid_ = nullptr;
    bingo::DownLoadManager* hub_ = nullptr;

private:
    int packs_ = 0;
};

}  // namespace halltest
