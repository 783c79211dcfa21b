// LoadManager: the first-start unpack of the shipped content and the server version check.
#include "startup/LoadManager.h"

#include "config/CsvMgr.h"
#include "config/GameSetting.h"
#include "config/csvIpModel.h"
#include "content/MyIO.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Prefs.h"
#include "engine/web/WebRequest.h"
#include "lua/LuaBehaviourCustomStart.h"
#include "base/FileReplace.h"
#include "startup/GameManager.h"
#include "startup/GameUpdate.h"

#include <filesystem>

namespace bingo {

// Carries a first start from the shipped archive to a known server version. LoadZip fetches
// assets.zip and hands its bytes to LoadStringAssets, which unpacks them between writing and
// removing a mark file, so that UnpackPending can tell an unfinished unpack from a finished one.
// LoadZip then takes the hosts from the IP table and starts CheckVersion, which downloads the
// server's version.txt, settles both versions on GameManager and goes on to VersionBranch. The
// table has to be read first, because CheckVersion builds its URL from HostUrl.
bool LoadManager::UnpackPending(const std::string& targetFolder) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(targetFolder) / kUnpackPendingMark, ec);
}

bool LoadManager::LoadStringAssets(const std::string& bytes, const std::vector<std::string>& protectedEntries,
                                   const std::string& zipPath, const std::string& targetFolder, std::string* error) {
    const std::filesystem::path mark = std::filesystem::path(targetFolder) / kUnpackPendingMark;
    try {
        std::error_code ec;
        // Having no earlier archive is normal, so the result of this removal is not looked at.
        std::filesystem::remove(zipPath, ec);
        ReplaceFileContent(zipPath, bytes);
        // Written before the first entry is extracted and left in place on a failed unpack, so a
        // process that dies halfway still leaves UnpackPending returning true.
        ReplaceFileContent(mark, std::string_view("unpacking\n"));
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        engine::Log::Error(std::string("LoadStringAssets: can't write ") + zipPath + ": " + e.what());
        return false;
    }
    std::string why;
    const bool ok = MyIO::Zip::Decompression(zipPath, targetFolder, protectedEntries, &why);
    std::error_code ec;
    // The archive goes whether or not the unpack worked; another attempt writes it again from
    // bytes.
    std::filesystem::remove(zipPath, ec);
    if (!ok) {
        if (error) *error = why;
        engine::Log::Error("LoadStringAssets: " + zipPath + " unpack failed: " + why);
        return false;
    }
    // Every entry is in place: the mark goes last.
    std::filesystem::remove(mark, ec);
    // The call above overwrote ec, so this tests the mark alone and a leftover archive is
    // tolerated. A mark that stays fails the whole call even with all entries in place, because
    // UnpackPending would keep reporting an unfinished unpack.
    if (ec) {
        if (error) *error = "can't remove " + mark.string() + ": " + ec.message();
        engine::Log::Error("LoadStringAssets: can't remove " + mark.string() + ": " + ec.message());
        return false;
    }
    return true;
}

engine::Routine LoadManager::LoadZip() {
    IsDecompressionAssetsZip = true;
    co_await engine::Seconds(0.5f);
    const std::string url = GameManager::GetStreamingAssetsPath("assets.zip");
    engine::Log::Info("assets.zip: " + url);
    auto request = engine::WebRequest::Get(url);
    request->Send();
    co_await request;
    // A failed unpack stops the start-up with its reason on the status line in place of the unpack text;
    // "init" stays unset, so the next start tries again.
    const auto stop = [this](const std::string& why) {
        engine::Log::Error(std::string(kShippedUnpackFailed) + why);
        SetStatus(std::string(kShippedUnpackFailed) + why);
    };
    if (request->isError() || request->data().empty()) {
        // Never unpack a partial archive.
        const std::string why = request->error().empty() ? std::string("empty body") : request->error();
        engine::Log::Error("加载错误aaaaaaa---" + why);
        stop(url + ": " + why);
        co_return;
    }
    std::string why;
    const std::string& root = engine::Application::persistentDataPath();
    if (!LoadStringAssets(request->data(), {"config/AllVersion.csv"}, root + "/assets.zip", root, &why)) {
        stop(why);
        co_return;
    }
    const std::string ipPath = GameManager::GetPersistentDataPathWithOutFile("config/Mod_Ip.csv");
    std::error_code ec;
    if (std::filesystem::is_regular_file(ipPath, ec)) {
        // The unpack may have replaced a table read earlier in this process.
        CsvMgr::RemoveCached(csvIpModel::kPath);
        // An unreadable table is only logged; the start-up goes on, and the hosts change only if a
        // first row is available.
        try {
            csvIpModel::ReadFromCSV(csvIpModel::kPath);
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("LoadManager Mod_Ip.csv: ") + e.what());
        }
        if (const auto row = csvIpModel::GetFirstModel()) {
            GameManager::TakeHostUrlFromTable(row->GameManagerHostUrl);
            if (NetBase* hall = AppServices::HallNet.get()) {
                hall->host = row->HallIp;
                hall->port = row->HallPort;
            }
            if (NetBase* social = AppServices::SocialNet.get()) {
                // The address is optional in the row: without it the present host stays, while the
                // port is taken in either case.
                if (row->SocialContactIp) social->host = *row->SocialContactIp;
                social->port = row->SocialContactPort;
            }
        }
    } else {
        engine::Log::Info(ipPath + "  不存在");
        SetStatusText(54019);
    }
    // Also reached without an IP table; HostUrl then keeps the value it had before.
    StartRoutine(CheckVersion());
    // "init" depends on version.txt being on disk after the unpack, not on the unpack's result
    // alone. TestAudio1::Awake reads it to decide whether the language can be set up early.
    if (std::filesystem::is_regular_file(GameManager::GetPersistentDataPathWithOutFile("version.txt"), ec)) {
        engine::Prefs::SetString("init", "true");
    }
    engine::Log::Info("处理完成");
}

// May run more than once in a visit. A run that ends before serverFileKept_ is set never reaches
// VersionBranch, so a later run can still do the whole job.
engine::Routine LoadManager::CheckVersion() {
    GameSetting::InitLuanguage();
    if (GameManager* gm = GameManager::Instance.get()) {
        // The components are collected as Refs first, because a CustomStart may destroy one that
        // is still waiting its turn; get() is tested again before each call.
        std::vector<engine::Ref<LuaBehaviourCustomStart>> hosts;
        for (auto* c : gm->gameObject()->GetComponents<LuaBehaviourCustomStart>()) hosts.emplace_back(c);
        for (const auto& h : hosts) {
            if (auto* c = h.get()) c->CustomStart();
        }
    }
    targetPorgressPrecent = 0.8f;
    // The retry clock runs while the request is out. An answer stops it below, and a request error
    // leaves it running.
    canStartTimer = true;
    SetStatusText(54005);
    const std::string url = GameManager::HostUrl + "/version.txt";
    engine::Log::Info("versionPath:" + url);
    auto request = engine::WebRequest::Get(url);
    request->maxResponseBytes = kMaxVersionFileBytes;
    request->Send();
    co_await request;
    if (!request->isDone()) co_return;
    if (request->isError()) {
        engine::Log::Error(url + " " + request->error());
        SetStatusText(54018);
        co_return;
    }
    if (serverFileKept_) co_return;  // an earlier check of this visit already went on
    canStartTimer = false;
    loadTime = 0;
    // The body goes through a file because GetVersionInfo reads from a path.
    if (!CreateFile(engine::Application::persistentDataPath(), "temp_version.txt", request->data())) {
        SetStatusText(70223);
        co_return;
    }
    const std::string server =
        GameUpdate::GetVersionInfo(GameManager::GetPersistentDataPathWithOutFile("temp_version.txt")).value_or("");
    if (!ContentVersion::Parse(server)) {
        // Not a version: nothing can be compared; the retry clock asks again.
        engine::Log::Error("server version.txt holds no version: \"" + server + "\"");
        SetStatusText(54018);
        canStartTimer = true;
        co_return;
    }
    // Set only after the text has parsed as a version, so a bad answer doesn't block the next
    // check. From here on, a slower overlapping request ends at the test above.
    serverFileKept_ = true;
    ServerOpenVersion = server;
    GameManager* gm = GameManager::Instance.get();
    std::string local = GameUpdate::kNoVersion;
    std::error_code ec;
    // The stored version is read only while serverVersionStr is still empty. With a value already
    // there, no version.txt or no GameManager, local stays kNoVersion.
    if (std::filesystem::is_regular_file(GameManager::GetPersistentDataPathWithOutFile("version.txt"), ec) && gm &&
        gm->serverVersionStr.empty()) {
        local = GameUpdate::StoredVersion();
    }
    if (gm) {
        // Takes the higher of the two: when the server is behind the local content,
        // serverVersionStr gets the local version. ServerOpenVersion keeps what the server sent.
        gm->serverVersionStr = VersionGreater(server, local) ? server : local;
        gm->localVersionStr = local;
    }
    AddUpdateStepString("LoadManager_Line392 CheckVersion() tempPerisitentDataVersion:" + server +
                        " localPerisitentDataVersion:" + local);
    // The callback may run after this component is gone, so it holds a Ref and skips VersionBranch
    // when that is empty.
    CheckFloatSystemJson([self = engine::Ref<LoadManager>(this)] {
        if (LoadManager* s = self.get()) s->VersionBranch();
    });
}

}  // namespace bingo
