// A fixture for the start-up driver: the application object, shipped content built by the test, a resource
// server folder served by the loopback HTTP server, status texts by id, and restarts of the application.
#pragma once

#include "support/startup/AppFixture.h"
#include "config/CsvMgr.h"
#include "config/csvAllVersionModel.h"
#include "config/csvIpModel.h"
#include "content/FloatSystemControl.h"
#include "content/LoadAssetBundle3.h"
#include "content/MyIO.h"
#include "content/ReadTableHandle.h"
#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "net/NetLobby.h"
#include "startup/GameUpdate.h"
#include "startup/LoadManager.h"
#include "support/LogCapture.h"
#include "support/web/LoopbackHttpServer.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace apptest {

// Status texts: each id reads "T" + id.
inline std::string T(int id) { return "T" + std::to_string(id); }

class LoadManagerFixture : public AppFixture {
protected:
    LoadManagerFixture() : server_(serverRoot()) {
        bingo::GameSetting::languageModel =
            std::make_shared<bingo::LanguageModel>(bingo::LanguageModel{10, "english", "English"});
        bingo::GameSetting::HasInitLuanguage = true;
        auto& texts = bingo::csvquorvale_language_base::languageDic["english"];
        for (int id : {54005, 54006, 54007, 54014, 54015, 54016, 54018, 54019, 54020, 54021, 54025, 70222, 70223})
            texts[id] = T(id);
        gm_ = MakeGameManager(true);
        Step(1);
        bingo::GameManager::HostUrl = server_.Url("/files");
    }

    std::string serverRoot() const { return (temp_.path() / "server").string(); }
    std::string P(const std::string& rel) const { return persistentDir() + "/" + rel; }

    static void Write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static std::string Csv(const std::vector<std::string>& lines) {
        std::string out;
        for (const auto& l : lines) out += l + "\r\n";
        return out;
    }
    // A content list: rows "FileName,ABManifestName,Version,IsNecessaryWithAPK,Hash".
    static std::string ContentList(const std::vector<std::string>& rows) {
        std::vector<std::string> lines{"FileName,ABManifestName,Version,IsNecessaryWithAPK,Hash"};
        lines.insert(lines.end(), rows.begin(), rows.end());
        return Csv(lines);
    }
    std::string MakeZip(const std::string& name, const std::map<std::string, std::string>& files) {
        const auto src = temp_.path() / ("zipsrc_" + std::to_string(zips_++));
        for (const auto& [rel, text] : files) Write((src / rel).string(), text);
        const std::string out = (temp_.path() / name).string();
        EXPECT_TRUE(bingo::MyIO::Zip::CompressionDirectory(src.string(), "", out, 1, {src.string()}));
        return Read(out);
    }
    std::string IpTable() const {
        return Csv({"Id,GameManagerHostUrl,HallIp,HallPort,IconUrl,SocialContactIp,SocialContactPort,ChatIp,ChatPort,"
                    "ChatChannel,ClubCallBallIp,ClubCallBallPort,ClubCallBallChannel,HeadIconUrl",
                    "1," + server_.Url("/files") + ",127.0.0.1,1,i,,,c,p,g,cb,cp,cc,hd"});
    }
    // The shipped files: "version.txt" and an "assets.zip" holding the given content plus its version.
    void Ship(const std::string& version, std::map<std::string, std::string> content) {
        content["version.txt"] = version + "\r\n";
        Write(shippedDir() + "/version.txt", version);
        Write(shippedDir() + "/assets.zip", MakeZip("assets.zip", content));
    }
    // The stored content as a completed start left it.
    void Store(const std::string& version, const std::map<std::string, std::string>& content) {
        Write(P("version.txt"), version + "\r\n");
        for (const auto& [rel, text] : content) Write(P(rel), text);
        engine::Prefs::SetString("init", "true");
    }
    // The server: the newest version under the base, and that version's folder.
    void Serve(const std::string& version, std::map<std::string, std::string> content) {
        Write(serverRoot() + "/version.txt", version + "\r\n");
        content["version.txt"] = version + "\r\n";
        for (const auto& [rel, text] : content) Write(VersionFolder(version) + "/" + rel, text);
    }
    std::string VersionFolder(const std::string& version) const { return serverRoot() + "/" + version + "/android"; }

    bingo::LoadManager* StartLoadScene() {
        lm_ = bingo::LoadManager::CreateLoadScene();
        return lm_;
    }
    // The application started again: a new process keeps only the files and the settings.
    bingo::LoadManager* Restart() {
        if (lm_) engine::Destroy(lm_->transform()->root()->gameObject());
        Step(1);
        bingo::GameManager::hasInitGame = false;
        bingo::GameManager::AllCsvDic.clear();
        bingo::csvAllVersionModel::ResetStatics();
        bingo::FloatSystemControl::ResetStatics();
        bingo::ReadTableHandle::ResetStatics();
        gm_->serverVersionStr.clear();
        gm_->localVersionStr.clear();
        gm_->loadShowTips.clear();
        return StartLoadScene();
    }
    const std::string& status() const { return gm_->loadShowTips; }
    // Steps until the first pass reached the connections or the status line shows the text.
    bool RunToConnections() {
        return StepUntil([&] { return lm_->hallConnectRequests > 0; });
    }
    bool RunToStatus(const std::string& text) {
        return StepUntil([&] { return status() == text; });
    }
    std::vector<std::string> QueueNames() const {
        std::vector<std::string> names;
        for (const auto& q : lm_->loadQuene) names.push_back(q.AssetName);
        return names;
    }

    testsupport::LoopbackHttpServer server_;
    bingo::GameManager* gm_ = nullptr;
    bingo::LoadManager* lm_ = nullptr;
    testsupport::LogCapture log_;

private:
    int zips_ = 0;
};

}  // namespace apptest
