// The bottom game button: the tap, the digest comparison of the scene package and its download.
#include "hall/BottomGameItemClick.h"

#include "base/Paths.h"
#include "base/Player.h"
#include "content/LoadAssetBundle2.h"
#include "engine/assets/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/web/WebRequest.h"
#include "hall/LuaHotfix.h"
#include "hall/ProgressViews.h"
#include "lua/PackageVersionFile.h"
#include "ui/AppAudio.h"

namespace bingo {

namespace {

// A tap on the button becomes one chain of work guarded by busy_: fetch the server's version file,
// compare digests, rebuild the package folder if they differ, then load the Ready scene. Both the
// unchanged and the downloaded path finish through the same end callback, which reaches
// DownLoadEnd. The chosen game passes to the next scene through Player's static fields, not
// through arguments. A run that stops early has to clear busy_ itself, or the button stays deaf to
// taps.
constexpr std::uint64_t kMaxVersionFileBytes = 1u << 20;

// Turns a failed write into a log line and false, so the callers can release busy_ instead of
// letting an exception leave a routine or a callback.
bool WriteVersion(const std::string& folder, const std::string& name, const std::string& bytes) {
    try {
        Paths::CreateFile(folder, name, std::string_view(bytes), true);
        return true;
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("BottomGameItemClick 写入文件失败:") + folder + "/" + name + "  " + e.what());
        return false;
    }
}

}  // namespace

// busy_ is left out on purpose and starts as false: a copy made in the middle of a download has no
// routine of its own that would ever clear it.
BottomGameItemClick::BottomGameItemClick(const BottomGameItemClick& other)
    : Cloneable(other),
      progressModel(other.progressModel),
      progressImg(other.progressImg),
      progressText(other.progressText),
      gameId(other.gameId),
      RootAssetName(other.RootAssetName),
      SceneAssetName(other.SceneAssetName),
      SceneName(other.SceneName),
      isNeedUpdate(other.isNeedUpdate) {}

void BottomGameItemClick::RemapReferences(const engine::CloneMap& map) {
    progressModel = map.Map(progressModel);
    progressImg = map.Map(progressImg);
    progressText = map.Map(progressText);
}

// The names are the keys used in view templates, so renaming one breaks the templates that use it.
// The run state, isNeedUpdate and busy_, is not exposed.
void BottomGameItemClick::RegisterViewType() {
    engine::ComponentTypes::Define<BottomGameItemClick>("BottomGameItemClick", [](auto& t) {
        t.template Reference<engine::GameObject>("progressModel", &BottomGameItemClick::progressModel);
        t.template Reference<engine::Image>("progressImg", &BottomGameItemClick::progressImg);
        t.template Reference<engine::Text>("progressText", &BottomGameItemClick::progressText);
        t.template Member<int>("gameId", &BottomGameItemClick::gameId);
        t.template Member<std::string>("RootAssetName", &BottomGameItemClick::RootAssetName);
        t.template Member<std::string>("SceneAssetName", &BottomGameItemClick::SceneAssetName);
        t.template Member<std::string>("SceneName", &BottomGameItemClick::SceneName);
    });
}

std::string BottomGameItemClick::PackageFolder(int id) { return "BottomGame/GameSceneAsset/Game" + std::to_string(id); }

void BottomGameItemClick::Start() {
    if (auto* button = gameObject()->GetComponent<engine::Button>()) {
        // The listener holds a Ref and checks it on each tap, so it does nothing once this
        // component is gone.
        engine::Ref<BottomGameItemClick> self(this);
        button->onClick.AddListener([self] {
            if (auto* b = self.get()) b->BottonGameBtnClick();
        });
    }
}

void BottomGameItemClick::OnDisable() {
    // Its routines stop with the object: a later tap starts again.
    busy_ = false;
}

void BottomGameItemClick::BottonGameBtnClick() {
    if (busy_) return;
    if (AppAudio* audio = AppAudio::Get()) audio->PlayHallAudio(1, "Click_effect", false, 1.0f);
    // Written before the comparison, so these two fields name the tapped game even if the run
    // fails later. The bundle path follows only in DownLoadEnd.
    Player::gameId = gameId;
    Player::gameSceneName = SceneName;
    const std::string folder = PackageFolder(gameId);
    busy_ = true;
    engine::Ref<BottomGameItemClick> self(this);
    StartRoutine(CheckGameUpdate(ProgressViews::ResourceBaseUrl() + "/" + folder, PackageVersionFile::kName,
                                 Paths::GetPersistentDataPathWithOutFile(folder), RootAssetName, SceneAssetName,
                                 [self] {
                                     if (auto* b = self.get()) b->DownLoadEnd();
                                 }));
}

// The strings and the callback are taken by value because the routine suspends and goes on after
// the caller's temporaries are gone.
engine::Routine BottomGameItemClick::CheckGameUpdate(std::string url, std::string versionFileName,
                                                     std::string localPath, std::string rootAssetName,
                                                     std::string sceneAssetName, std::function<void()> end) {
    auto request = engine::WebRequest::Get(url + "/" + versionFileName);
    request->maxResponseBytes = kMaxVersionFileBytes;
    request->Send();
    co_await request;
    // A failed fetch ends the tap before the local folder is touched.
    if (!request->isDone() || request->isError()) {
        engine::Log::Info("CheckGameUpdate 版本文件对比出错");
        busy_ = false;
        co_return;
    }
    const std::string bytes = request->data();
    const auto local = LuaHotfix::GetFileMD5Hash(localPath + "/" + PackageVersionFile::kName);
    // The server's bytes go to a temporary name first, so the real version file still describes
    // the installed package while the two are compared.
    if (!WriteVersion(localPath, PackageVersionFile::kTempName, bytes)) {
        busy_ = false;
        co_return;
    }
    const auto server = LuaHotfix::GetFileMD5Hash(localPath + "/" + PackageVersionFile::kTempName);
    if (LuaHotfix::SameDigest(local, server)) {
        engine::Log::Info("无版本更新，直接执行本地脚本");
        Paths::DeleteFile(localPath, PackageVersionFile::kTempName);
        end();
        co_return;
    }
    isNeedUpdate = true;
    try {
        // Removes the old bundles together with both version files. If the download then breaks
        // off, no version file is left that could vouch for a half-filled folder.
        Paths::deleteDirs(localPath);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("BottomGameItemClick 删除旧版本失败:") + e.what());
        busy_ = false;
        co_return;
    }
    engine::Log::Info("有版本更新，先下载更新的版本");
    if (progressModel) progressModel->SetActive(true);
    engine::Ref<BottomGameItemClick> self(this);
    // Named before the co_await, so that the run owns its callbacks.
    LoadAssetBundle2::dlg_OnAssetBundleDownLoadOver onSaved = [self, localPath, bytes, end] {
        // The real version file only once the package is saved: a failed download is found outdated again.
        if (!WriteVersion(localPath, PackageVersionFile::kName, bytes)) {
            if (auto* b = self.get()) b->busy_ = false;
            return;
        }
        end();
    };
    LoadAssetBundle2::dlg_downloadProgress onProgress = [self](float v, bool failed, const std::optional<std::string>&) {
        if (auto* b = self.get()) b->OnProgress(v, failed);
    };
    std::function<void()> onGiveUp = [self] {
        if (auto* b = self.get()) b->busy_ = false;
    };
    // busy_ stays set through the download and is released by DownLoadEnd, a failed version write
    // or onGiveUp.
    co_await LoadAssetBundle2::Instance()->DownLoadAssetsWithDependencies2Local(
        url, rootAssetName, sceneAssetName, localPath, std::move(onSaved), std::move(onProgress), 0, {},
        std::move(onGiveUp));
}

// v is a percentage, while the image takes a fraction: 45 is shown as 0.45.
void BottomGameItemClick::OnProgress(float v, bool failed) {
    if (failed) {
        ProgressViews::Set(progressText.get(), progressImg.get(), ProgressViews::kFailed, v / 100.0f);
        StartRoutine(FailLater(2.0f));
        return;
    }
    ProgressViews::Set(progressText.get(), progressImg.get(), ProgressViews::Percent(v), v / 100.0f);
    // Only exactly 100 hides the view; at 99.5 it stays visible.
    if (v == 100.0f && progressModel) progressModel->SetActive(false);
}

// Keeps the failure text readable for a moment before the view is hidden.
engine::Routine BottomGameItemClick::FailLater(float seconds) {
    co_await engine::Seconds(seconds);
    DownLoadFail();
}

void BottomGameItemClick::DownLoadFail() {
    if (progressModel) progressModel->SetActive(false);
}

// For game 7 with the asset name "scene.abpack" the path becomes
// "BottomGame/GameSceneAsset/Game7/scene.abpack", relative to the data folder. It must be set
// before LoadScene, because the Ready scene is loaded here rather than the game's own SceneName.
void BottomGameItemClick::DownLoadEnd() {
    busy_ = false;
    Player::gameSceneABLocalPath = PackageFolder(gameId) + "/" + SceneAssetName;
    engine::SceneManager::LoadScene("Ready");
}

}  // namespace bingo
