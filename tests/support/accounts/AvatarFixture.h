// The avatar loader as the client runs it: a loopback HTTPS avatar server serving a folder (counting its
// requests), the server address table's first row pointing at it, the default-avatar bundle packed into the
// persistent folder, a hall connection whose local messages are recorded, and the loader on its object.
#pragma once

#include "accounts/LoadHeadIcon.h"
#include "config/csvIpModel.h"
#include "engine/assets/BundlePacker.h"
#include "engine/core/GameObject.h"
#include "engine/image/Sprite.h"
#include "engine/image/Texture2D.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/web/WebRequest.h"
#include "net/AppServices.h"
#include "net/NetBase.h"
#include "net/NetEventHandler.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/web/LoopbackHttpServer.h"
#include "support/web/TestCertificates.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace avatartest {

using bingo::LoadHeadIcon;
using bingo::PackCommand;

// A picture of w x h whose colour changes along both sides, as JPEG bytes.
inline std::string JpegBytes(int w, int h, int quality = 90) {
    engine::Texture2D t(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t.SetPixel(x, y, {static_cast<std::uint8_t>(x * 255 / std::max(1, w - 1)),
                              static_cast<std::uint8_t>(y * 255 / std::max(1, h - 1)), 128, 255});
    auto bytes = t.EncodeToJPG(quality);
    return std::string(bytes.begin(), bytes.end());
}

// The size of the JPEG or PNG file at path; {0, 0} when it does not decode.
inline std::pair<int, int> PictureSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    engine::Texture2D t;
    if (!t.LoadImage(bytes)) return {0, 0};
    return {t.width(), t.height()};
}

class AvatarFixture : public testsupport::EngineFixture {
protected:
    AvatarFixture() {
        certFiles = testsupport::MakeTestCertificates(certs.str(), {"DNS:localhost", "IP:127.0.0.1"});
        engine::WebRequest::SetExtraCaFile(certFiles.caFile);
        server = std::make_unique<testsupport::LoopbackHttpServer>(served.str(), certFiles.certFile, certFiles.keyFile);

        auto row = std::make_shared<bingo::IpModel>();
        row->Id = 1;
        row->HeadIconUrl = server->Url("/files/icon/");
        row->GameManagerHostUrl = server->Url("/files/host");
        bingo::csvIpModel::dict.InsertOrAssign(1, row);

        PackDefaultAvatar();

        hall = engine::GameObject::Create("NetLobby")->AddComponent<bingo::NetBase>();
        bingo::AppServices::HallNet = hall;
        for (PackCommand id : {PackCommand::CC_RefreshIcon, PackCommand::CC_DownloadIcon, PackCommand::CC_PostIconOver,
                               PackCommand::CC_PostIconfail, PackCommand::CC_ChatSendOtherMsg}) {
            bingo::NetEventHandler::AddNetEvent(
                id, bingo::PackageEventHandler::Keyed(this, static_cast<std::uintptr_t>(id),
                                                      [this](const bingo::PackagePtr& p) { local.push_back(p); }));
        }
    }
    ~AvatarFixture() override { engine::WebRequest::SetExtraCaFile(""); }

    // The bundle "Common/HeadImage/headimage.abpack" with the 8 x 8 default avatar "moren".
    void PackDefaultAvatar() {
        engine::Texture2D moren(8, 8);
        moren.SetPixels32(std::vector<engine::Color32>(64, {1, 2, 3, 255}));
        const auto png = moren.EncodeToPNG();
        bundleSource.Write("moren.png", std::string(png.begin(), png.end()));
        bundleSource.Write("bundle.json", R"({"name": "Common/HeadImage/headimage.abpack", "assets": [
            {"name": "moren_tex", "type": "Texture2D", "file": "moren.png"},
            {"name": "moren", "type": "Sprite", "texture": "moren_tex", "rect": [0, 0, 8, 8]}]})");
        std::string error;
        const std::string out = persistentDir() + "/" + LoadHeadIcon::kDefaultAvatarBundle;
        std::filesystem::create_directories(std::filesystem::path(out).parent_path());
        EXPECT_TRUE(engine::PackBundleFolder(bundleSource.str(), out, {}, &error)) << error;
    }

    LoadHeadIcon* CreateLoader() {
        loader = engine::GameObject::Create("LoadHeadIcon")->AddComponent<LoadHeadIcon>();
        return loader;
    }

    // An avatar file on the server: "icon/<name>", or "host/headImage/<name>" for the preset pictures.
    void Serve(const std::string& path, int w, int h) { served.Write(path, JpegBytes(w, h)); }

    // An object with an image element, named as a list cell would be.
    engine::GameObject* ImageObject(const std::string& name) {
        auto* go = engine::GameObject::CreateWith<engine::RectTransform>(name);
        go->AddComponent<engine::Image>();
        return go;
    }
    static std::shared_ptr<engine::Sprite> SpriteOf(engine::GameObject* go) {
        return go->GetComponent<engine::Image>()->sprite();
    }

    std::string CacheFile(const std::string& name) const { return persistentDir() + "/ImageCache/" + name; }

    // Until the loader has served every request.
    bool Idle() {
        return StepUntil([this] { return loader->LoadIconQuene.empty() && !loader->IsStartQuene; });
    }
    std::size_t LocalCount(PackCommand id) const {
        std::size_t n = 0;
        for (const auto& p : local) n += p->msgid == id ? 1 : 0;
        return n;
    }

    testsupport::TempDir certs, served, bundleSource;
    testsupport::CertificateFiles certFiles;
    std::unique_ptr<testsupport::LoopbackHttpServer> server;
    bingo::NetBase* hall = nullptr;
    LoadHeadIcon* loader = nullptr;
    std::vector<bingo::PackagePtr> local;
    testsupport::LogCapture log{true};
};

}  // namespace avatartest
