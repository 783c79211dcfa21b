// LoadManager: the start-up download loop, one queue item at a time; bundles through the bundle
// downloader, plain files by one request each, the script zip unpacked on a worker thread.
#include "startup/LoadManager.h"

#include "config/csvquorvale_language_base.h"
#include "content/FloatSystemControl.h"
#include "content/LoadAssetBundle3.h"
#include "content/MyIO.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/platform/Application.h"
#include "engine/platform/SafePath.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/web/WebRequest.h"
#include "net/NetLobby.h"
#include "services/sdk/SdkServices.h"
#include "base/FileReplace.h"
#include "startup/GameManager.h"
#include "startup/Helper.h"
#include "services/UPTraceApiHelper.h"

#include <filesystem>

namespace bingo {

// With the root "/data/app", "/data/app" gives the empty text, "/data/app/LuaScript/ui" gives
// "LuaScript/ui" and "/data/app2" gives none, because the character after the root must be "/".
// This compares text only and resolves nothing; BegainDownLoadABForIndex and CreateFile hand the
// result on to SafePath.
std::optional<std::string> LoadManager::RelativeToData(const std::string& folder) {
    const std::string& root = engine::Application::persistentDataPath();
    if (folder == root) return std::string();
    if (folder.size() > root.size() && folder.compare(0, root.size(), root) == 0 && folder[root.size()] == '/') {
        return folder.substr(root.size() + 1);
    }
    return std::nullopt;
}

// Logs, reports and, for a positive textId, replaces the status line; 0 leaves the line as it is.
// The result is false in every case, so a bool method can return the call itself.
bool LoadManager::Fail(const std::string& sign, const std::string& file, const std::string& error, int textId) {
    engine::Log::Error(sign + " " + file + " " + error);
    UPTraceApiHelper::HotUpdate_Error(sign, file, error);
    if (textId > 0) SetStatusText(textId);
    return false;
}

void LoadManager::SetSmallLabel() {
    if (!SmallProgress) return;
    engine::Transform* num = SmallProgress->transform()->Find("NumText");
    engine::Text* text = num ? num->gameObject()->GetComponent<engine::Text>() : nullptr;
    std::string label = csvquorvale_language_base::GetTextWithTextId(54025);
    if (label.empty()) label = "Loading";
    // downloadIndex counts finished items, so "Loading 3/12" is shown while the fourth is on its
    // way.
    if (text) text->SetText(label + " " + std::to_string(downloadIndex) + "/" + std::to_string(loadQuene.size()));
}

// The analytics event has a try block of its own, so an exception there is logged and the download
// still starts.
void LoadManager::BegainDownload() {
    try {
        nlohmann::ordered_json p = nlohmann::ordered_json::object();
        p["parameter_1"] = "File_LoadManager_Fun_BegainDownload_Line_749";
        p["parameter_2"] = GameManager::Instance ? GameManager::Instance->serverVersionStr : std::string();
        p["parameter_3"] = GameManager::Instance ? GameManager::Instance->localVersionStr : std::string();
        p["parameter_4"] = loadQuene.size();
        sdk::SdkServices::ProductAnalytics().Track("LoadSceneBegainDownload", p);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("767行 LoadManager  ex:") + e.what());
    }
    try {
        AddUpdateStepString("LoadManager_Line783 BegainDownload() loadQuene.Count:" + std::to_string(loadQuene.size()) +
                            FlagsText());
        // Stops the retry in Update from starting another version check while the queue is
        // running.
        hasBeganDownLoad = true;
        engine::Log::Info("开始下载");
        SetStatusText(54020);
        // Must be back at 0 before the label and the first item are taken from it.
        downloadIndex = 0;
        if (!loadQuene.empty() && SmallProgress) {
            SmallProgress->SetActive(true);
            SetSmallLabel();
            if (SmallProgress_ProgressImage) SmallProgress_ProgressImage->SetFillAmount(0);
        }
        UPTraceApiHelper::HotUpdate_Start(std::to_string(loadQuene.size()));
        // Starts the first item only. With an empty queue it returns at its range test and nothing
        // calls OneThingsHasDownload.
        BegainDownLoadABForIndex();
        // The platform is tested first, so other devices don't measure the disk. A failed
        // measurement yields 1024 and therefore no warning. The download isn't held back by low
        // space; only the text appears.
        if (engine::Application::isMobilePlatform() && Helper::GetFreeDiskSpace() < 200 && DiskSpaceText) {
            DiskSpaceText->SetText(csvquorvale_language_base::GetTextWithTextId(70222));
        }
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("810行 LoadManager  ex:") + e.what());
    }
}

// Starts the one item at downloadIndex and returns. The loop goes on through that item's action,
// which has to lead to OneThingsHasDownload; a failed item doesn't run its action, so the queue
// stands still there.
void LoadManager::BegainDownLoadABForIndex() {
    SetSmallLabel();
    if (SmallProgress_ProgressImage) SmallProgress_ProgressImage->SetFillAmount(0);
    if (downloadIndex < 0 || downloadIndex >= static_cast<int>(loadQuene.size())) return;
    // Copied, so the item stays valid if the queue grows and moves its elements.
    const MyLoadQuene item = loadQuene[static_cast<std::size_t>(downloadIndex)];
    engine::Log::Info("592行  BegainDownLoadABForIndex   downloadIndex:" + std::to_string(downloadIndex) +
                      "  quene.AssetHost:" + item.AssetHost + "  quene.AssetName:" + item.AssetName);
    // Every item lands under the persistent data folder; anything else fails the item and stops the loop.
    const auto folder = RelativeToData(item.SaveLocalPath);
    // SafePath::Check answers with a reason, or with the empty text for an accepted path, so the
    // joined text is empty only when both parts pass. The root itself has an empty relative
    // folder, and then just the name is checked.
    const std::string why = !folder ? "outside the data folder"
                            : !folder->empty() ? engine::SafePath::Check(*folder) + engine::SafePath::Check(item.AssetName)
                                               : engine::SafePath::Check(item.AssetName);
    if (!folder || !why.empty()) {
        Fail("File_LoadManager_Fun_BegainDownLoadABForIndex_Line_798", item.SaveLocalPath + "/" + item.AssetName,
             "refused path: " + why, 54015);
        return;
    }
    // The downloader may call back after this component is destroyed; the reference then gives
    // null and the callbacks do nothing.
    auto self = engine::Ref<LoadManager>(this);
    if (item.IsBundle()) {
        const std::string file = item.SaveLocalPath + "/" + item.AssetName;
        StartRoutine(LoadAssetBundle3::Instance()->DownLoadAssetsWithDependencies2Local(
            item.AssetHost, item.AssetsMainfiestName, item.AssetName, item.SaveLocalPath,
            [self, action = item.action] {
                LoadManager* s = self.get();
                if (!s) return;
                if (s->SmallProgress_ProgressImage) s->SmallProgress_ProgressImage->SetFillAmount(1);
                if (action) action();
            },
            [self, file](float progress, bool failed, const std::string& error) {
                LoadManager* s = self.get();
                if (!s) return;
                // Progress arrives as a percentage: 45 becomes a fill of 0.45.
                if (s->SmallProgress_ProgressImage) s->SmallProgress_ProgressImage->SetFillAmount(progress / 100.0f);
                // A failure is only reported here; downloadIndex stays where it is.
                if (failed) {
                    UPTraceApiHelper::HotUpdate_Error("File_LoadManager_Fun_BegainDownLoadABForIndex_Line_798", file,
                                                         error);
                }
            },
            bundledownload::HashesUnder(contentHashes_, *folder)));
    } else {
        StartRoutine(DownloadLuaAndTable(item.AssetHost, item.AssetName, item.SaveLocalPath, item.action));
    }
}

// The texts are taken by value because the routine outlives the call: the caller's item is gone
// while the request is still running. The tests run in the order request error, empty reply, hash,
// so the local file is replaced only after all three. Completion runs only when the file has been
// written.
engine::Routine LoadManager::DownloadLuaAndTable(std::string host, std::string fileName, std::string localFolder,
                                                 std::function<void()> completion) {
    if (fileName.empty()) co_return;
    const std::string url = host + "/" + fileName;
    engine::Log::Info("DownloadLuaAndTable   url:" + url);
    auto request = engine::WebRequest::Get(url);
    request->Send();
    while (!request->isDone()) {
        if (SmallProgress_ProgressImage) SmallProgress_ProgressImage->SetFillAmount(request->progress());
        co_await engine::Seconds(0.2f);
    }
    // The request may end between two polls 0.2 s apart, so the bar is filled here whatever was
    // shown last.
    if (SmallProgress_ProgressImage) SmallProgress_ProgressImage->SetFillAmount(1);
    const std::string file = localFolder + "/" + fileName;
    if (request->isError()) {
        engine::Log::Error("www.error: " + request->error());
        Fail("File_LoadManager_Fun_DownloadLuaAndTable_Line_854", file, request->error(), 54015);
        co_return;
    }
    const std::string& bytes = request->data();
    if (bytes.empty()) {
        // An empty reply is no content file: the item fails rather than holding the start-up.
        Fail("File_LoadManager_Fun_DownloadLuaAndTable_Line_854", file, "empty response", 54015);
        co_return;
    }
    const auto relFolder = RelativeToData(localFolder);
    // Builds the key as the content list writes it: folder "LuaScript/ui" and file "a.lua" give
    // "LuaScript/ui/a.lua", while a file in the root is listed under its bare name.
    const std::string relative = relFolder && !relFolder->empty() ? *relFolder + "/" + fileName : fileName;
    const auto expected = contentHashes_.find(relative);
    // The comparison is made only for files that have an entry in the content list.
    if (expected != contentHashes_.end() && !bundledownload::HashMatches(expected->second, bytes)) {
        Fail("File_LoadManager_Fun_DownloadLuaAndTable_Line_854", file,
             "hash mismatch: expected " + expected->second + ", got " + bundledownload::Sha1Text(bytes), 54015);
        co_return;
    }
    engine::Log::Info("写入文件：" + fileName + " savePath路径:" + localFolder + "  bytes:" + std::to_string(bytes.size()));
    // CreateFile has already logged and reported the reason; only the status line is left to set.
    if (!CreateFile(localFolder, fileName, bytes)) {
        SetStatusText(70223);
        co_return;
    }
    // The script zip counts as done only after unpacking, so its completion is passed on instead
    // of being called. The routine takes its own copy of the bytes, which belong to the request
    // here. A file of this name in another folder is treated as a plain file.
    if (fileName == "LuaScript.zip" && localFolder == engine::Application::persistentDataPath()) {
        StartRoutine(LoadLuaScriptZip(bytes, std::move(completion)));
    } else if (completion) {
        completion();
    }
}

// A refused folder, a refused name and a failed write all leave their reason in error and meet in
// the report at the end; only a complete write returns early with true.
bool LoadManager::CreateFile(const std::string& folder, const std::string& name, const std::string& bytes) {
    engine::Log::Info("aaaaa 写入文件：" + name + "  路径：" + folder + "  大小：" + std::to_string(bytes.size()));
    std::string error;
    const auto relFolder = RelativeToData(folder);
    std::optional<std::string> path;
    if (!relFolder) {
        error = "folder outside the data folder: " + folder;
    } else {
        path = engine::SafePath::Join(engine::Application::persistentDataPath(),
                                      relFolder->empty() ? name : *relFolder + "/" + name);
        if (!path) error = "refused file name: " + name;
    }
    if (path) {
        try {
            std::error_code ec;
            // This test and the next feed only the log. The error_code forms keep a failing lookup
            // from throwing and so from stopping the write.
            if (!std::filesystem::is_directory(folder, ec)) {
                engine::Log::Info("aaaaa3 文件夹不存在，创建文件夹:" + folder);
            }
            if (std::filesystem::exists(*path, ec)) engine::Log::Info("aaaaa4 文件存在,p:" + folder);
            else engine::Log::Info("aaaaa4 文件不存在，创建文件夹" + *path);
            // The old file stays whole until the new one is complete.
            ReplaceFileContent(*path, bytes);
            return true;
        } catch (const std::exception& e) {
            error = e.what();
        }
    }
    // An exception from the analytics is swallowed so that the log line, the error trace and the
    // false result still follow.
    try {
        nlohmann::ordered_json p = nlohmann::ordered_json::object();
        p["parameter_1"] = "File_LoadManager_Fun_CreateFile_Line_1338";
        p["parameter_2"] = error;
        sdk::SdkServices::ProductAnalytics().Track("UpdateError", p);
    } catch (const std::exception&) {
    }
    engine::Log::Error("263行 e.ToString():" + error);
    UPTraceApiHelper::HotUpdate_Error("File_LoadManager_Fun_CreateFile_Line_1364", name, error);
    return false;
}

void LoadManager::DeleteFile(const std::string& folder, const std::string& name) {
    std::error_code ec;
    // With the error code, a missing file or a failed deletion passes without an exception or a
    // log line.
    std::filesystem::remove(folder + "/" + name, ec);
}

// Unpacks on a worker while this routine waits frame by frame. The bytes are taken by value, since
// the routine pauses before using them and the request may be gone by then.
engine::Routine LoadManager::LoadLuaScriptZip(std::string bytes, std::function<void()> completion) {
    co_await engine::Seconds(0.2f);
    const std::string root = engine::Application::persistentDataPath();
    const std::string zip = root + "/LuaScript.zip";
    const std::string target = root + "/LuaScript";
    engine::Log::Info("persistentDataPath:" + target + "   dest_path:" + zip + "  bytes:" + std::to_string(bytes.size()));
    struct Result {
        bool done = false;
        bool ok = false;
        std::string error;
    };
    // The worker writes to result; outcome is filled by the second callback and is the only one
    // polled here. Shared ownership keeps both alive for the callbacks even if this routine ends
    // first.
    auto result = std::make_shared<Result>();
    auto outcome = std::make_shared<Result>();
    engine::Workers::Run(
        [result, bytes = std::move(bytes), zip, target] {
            // No entry is protected, so existing scripts in the target folder may be overwritten.
            result->ok = LoadStringAssets(bytes, {}, zip, target, &result->error);
            engine::Log::Info("====================");
            engine::Log::Info(std::string("343行 b:") + (result->ok ? "True" : "False"));
        },
        [result, outcome] {
            *outcome = *result;
            // Must come after the copy: done is never set in result, so the copy brings false
            // along and would undo it.
            outcome->done = true;
        });
    // Polled without a capturing wait condition: the outcome's owners stay plain.
    while (!outcome->done) co_await engine::NextFrame;
    // Leaves without calling completion, so the queue stays at this item and the status line keeps
    // showing the failure.
    if (!outcome->ok) {
        SetStatus("LuaScript.zip decompression failed");
        UPTraceApiHelper::HotUpdate_Error("File_LoadManager_Fun_LoadLuaScriptZip_Line_677", "LuaScript.zip",
                                             outcome->error);
        co_return;
    }
    if (completion) completion();
}

// Ends one item and starts the next. When the index reaches the queue's size, the start-up moves
// on: to the tables on the first pass, or straight to SecondPassResume when the game is already
// initialised.
void LoadManager::OneThingsHasDownload() {
    ++downloadIndex;
    // Raises the bar's target a little per item. From 0.78 it reaches about 0.86 after four items
    // and then waits, however long the queue is, until the end sets 0.9.
    if (targetPorgressPrecent < 0.86f) targetPorgressPrecent += 0.02f;
    // After the last item this only refreshes the small label, to "12/12" for twelve items, and
    // returns at its range test.
    BegainDownLoadABForIndex();
    if (downloadIndex == static_cast<int>(loadQuene.size())) {
        AddUpdateStepString("LoadManager_Line1221 OneThingsHasDownload() loadQuene.Count:" +
                            std::to_string(loadQuene.size()) + FlagsText() + InitText());
        UPTraceApiHelper::HotUpdate_Over();
        targetPorgressPrecent = 0.9f;
        if (!GameManager::hasInitGame) {
            InitCsvTables();
        } else {
            targetPorgressPrecent = 1.0f;
            SecondPassResume();
        }
    }
}

// The finished item's entry is saved first, because OneThingsHasDownload raises downloadIndex and
// the lookup would then find the next item. An item without an entry saves nothing but still
// counts as finished.
void LoadManager::OneFloatSystemDownload() {
    if (downloadIndex >= 0 && downloadIndex < static_cast<int>(loadQuene.size())) {
        const auto& entry = loadQuene[static_cast<std::size_t>(downloadIndex)].jobject;
        if (!entry.is_null()) FloatSystemControl::SaveJsonWithJobj(entry);
    }
    OneThingsHasDownload();
}

}  // namespace bingo
