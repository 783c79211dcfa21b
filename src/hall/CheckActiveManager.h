// CheckActiveManager: the activity package updater and its own progress view "ActiveProgressModel". On
// request it compares an activity's package version file with the server's, queues a newer package, downloads
// the queue one package at a time and reports each package to the callbacks of the request that queued it.
// One instance, created by the application object's once-a-second pass; it survives scene changes.
// Main thread only.
#pragma once

#include "engine/core/Engine.h"
#include "hall/PackageUpdater.h"
#include "net/Package.h"

#include <memory>

namespace bingo {

struct SystemUIBtnModel;

class CheckActiveManager : public PackageUpdaterBase {
public:
    static inline engine::Ref<CheckActiveManager> Instance;
    static inline Shared state;  // the statics, under their names in the bindings

    std::shared_ptr<SystemUIBtnModel> systemUIBtnModel;

    // Ignored while the id is queued (unless for a recommendation). trans, when given, becomes the view's
    // parent. With clearDownLoadQuene the running package download stops and the requested package goes
    // first once queued; the stopped packages keep their place after it.
    void ClickAndDownLoadActive(std::int32_t systemUIId, engine::Transform* trans, engine::Vector2 localPos,
                                bool isAddToRecommend, bool clearDownLoadQuene);
    bool IsQueneHasTheId(std::int32_t systemUIId, bool isAddToRecommend) const;
    void CheckActivePoint(std::int32_t systemUIId, bool isAddToRecommend);
    engine::Routine CheckActiveUpdate(std::string url, std::string versionFileName, std::string localPath,
                                      std::string assetMainfiestName, std::string assetName,
                                      std::function<void()> action, std::function<void(std::int32_t)> actionWithSysId,
                                      bool isAddToRecommend, std::int32_t systemUIId);
    void BegainDownLoadForIndex() { BegainDownLoadForIndexImpl(); }
    void OneThingsHasDownload() { OneThingsHasDownloadImpl(); }
    // A plain file of the queue; the routine for the caller to run.
    engine::Routine DownloadLuaAndTable(std::string host, std::string assetName, std::string savePath,
                                        std::function<void()> action) {
        return DownloadLuaAndTableImpl(std::move(host), std::move(assetName), std::move(savePath), std::move(action));
    }
    void SetDownLoadFailFun(std::function<void()> fail) { state.DownLoadFail = std::move(fail); }
    void BackToDefalutPos() { ParkView(); state.isBeganDownload = false; }
    // Stops every routine (version checks and the download); the queue stays.
    void StopAllCoroutine();
    void Command_NetOpen(const PackagePtr& pack);
    void Command_RoomReq(const PackagePtr& pack);

    // The activity's package folder under the base of its show bundle: (folder, N).
    static std::pair<std::string, int> PackageOf(const SystemUIBtnModel& row);

    static void ResetStatics();

protected:
    Shared& shared() override { return state; }
    const char* logTag() const override { return "CheckActiveManager"; }
    void OnItemSaved(MyLoadQuene& item) override;
    void OnItemError() override;
    void Awake() override;
    void OnDestroy() override;

private:
    static void AddRecommendPopup(const SystemUIBtnModel& row, bool afterDownload);
};
ENGINE_RESET_HOOK(CheckActiveManager);

}  // namespace bingo
