// CheckMiNiGameManager: the mini-game package updater and its own progress view "MiNiGameProgressModel",
// the activity updater's twin. The scripts ask per mini game and get an answer (1 queued, 0 current, -1 the
// version file could not be fetched); a saved package stores "MiniGameSystem_" + id = 1. A tap on the view's
// "progressBg" after a failed file restarts the queue, unless a download still runs. Main thread only.
#pragma once

#include "engine/core/Engine.h"
#include "hall/PackageUpdater.h"

#include <memory>

namespace bingo {

struct MiNiGameModel;

class CheckMiNiGameManager : public PackageUpdaterBase {
public:
    using IdResult = std::function<void(std::int32_t id, std::int32_t result)>;

    static inline engine::Ref<CheckMiNiGameManager> Instance;
    static inline Shared state;

    std::shared_ptr<MiNiGameModel> miNiGameModel;

    void ClickAndDownLoadActive(std::int32_t miniGameId, engine::Transform* trans, engine::Vector2 localPos,
                                IdResult callBack, bool isAddToRecommend, bool clearDownLoadQuene);
    bool IsQueneHasTheId(std::int32_t miniGameId, bool isAddToRecommend) const;
    void CheckMiniGame(std::int32_t miniGameId, IdResult callBack, bool isShowProgress);
    engine::Routine CheckMiniGameUpdate(std::string url, std::string versionFileName, std::string localPath,
                                        std::string assetMainfiestName, std::string assetName,
                                        std::function<void()> action, IdResult checkIsNeedUpdateEnd,
                                        std::int32_t miniGameId, bool isShowProgress);
    // Answers only (1 newer, 0 current, -1 not fetched); queues nothing.
    engine::Routine CheckMiniGameUpdate_OnlyGetIsNeedUpdate_IEnumerator(std::string url, std::string versionFileName,
                                                                       std::string localPath, std::int32_t miniGameId,
                                                                       IdResult callBack);
    void BegainDownLoadForIndex() { BegainDownLoadForIndexImpl(); }
    void OneThingsHasDownload() { OneThingsHasDownloadImpl(); }
    // A plain file of the queue; the routine for the caller to run.
    engine::Routine DownloadLuaAndTable(std::string host, std::string assetName, std::string savePath,
                                        std::function<void()> action) {
        return DownloadLuaAndTableImpl(std::move(host), std::move(assetName), std::move(savePath), std::move(action));
    }
    void SetDownLoadFailFun(std::function<void()> fail) { state.DownLoadFail = std::move(fail); }
    // Parks and clears the callbacks; a running download keeps counting towards the time-out.
    void BackToDefalutPos() { ParkView(); }
    void StopAllCoroutine();
    // The tap on "progressBg".
    void Retry();

    static void ResetStatics();

protected:
    Shared& shared() override { return state; }
    const char* logTag() const override { return "CheckMiNiGameManager"; }
    void OnItemSaved(MyLoadQuene& item) override;
    void OnItemError() override {}
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};
ENGINE_RESET_HOOK(CheckMiNiGameManager);

}  // namespace bingo
