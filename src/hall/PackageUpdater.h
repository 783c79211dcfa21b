// What the activity and mini-game package updaters share: each is at the same time the one manager of its
// kind (static state) and its own progress view. A version check queues a newer package; the queue is
// downloaded one package at a time with its dependencies; each queued package keeps the callbacks of the
// request that queued it; a time-out of 600 s without progress reports the failure; parking moves the view
// under the mid canvas. Derived: CheckActiveManager, CheckMiNiGameManager. Main thread only.
#pragma once

#include "content/CheckPointType.h"
#include "content/MyLoadQuene.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class Image;
class Text;
class Transform;
}  // namespace engine

namespace bingo {

class PackageUpdaterBase : public engine::Component {
public:
    using dlg_downloadProgress = std::function<void(float progress, bool hasDowloadError)>;

    engine::Ref<engine::Image> progressImg;
    engine::Ref<engine::Text> progressText;
    float beganDownloadTimer = 600;
    float downliadTimeOut = 600;
    std::int32_t downloadIndex = 0;
    std::string versionName = "HotfixMain.lua.txt";
    engine::Ref<engine::Transform> parentTransform;
    engine::Vector2 loaclPos{};

protected:
    // The per-class statics, reached through the derived class.
    struct Shared {
        CheckPointType checkPointType = CheckPointType::CompareVersionCodeFromServer;
        std::vector<MyLoadQuene> loadQuene;
        bool isBeganDownload = false;
        std::int32_t isHaveSthNeedUpdateCount = 0;
        std::function<void()> DownLoadEnd;
        std::function<void(std::int32_t)> DownLoadEndWithSysId;
        std::function<void()> DownLoadFail;
        dlg_downloadProgress dlg_downloadProgressDetegate;
        float totalPregress = 0;
        bool hasDowloadError = false;
        std::string assetPath;
        bool isNeedUpdate = false;
        bool isJumpScene = false;
        float lastProgress = -1;  // the last reported value: the time-out restarts when it moves
        std::int32_t priorityId = 0;  // a clearing request's id: its package goes first
        bool priorityPending = false;
    };
    virtual Shared& shared() = 0;
    virtual const char* logTag() const = 0;
    // The completion step of the running item: what the derived class does before the queue goes on.
    virtual void OnItemSaved(MyLoadQuene& item) = 0;
    // A failed file: the derived class's reaction after text and observer.
    virtual void OnItemError() = 0;

    void Start() override;
    void Update() override;

    // Queue and download.
    void QueueItem(MyLoadQuene item);
    void BegainDownLoadForIndexImpl();
    void OneThingsHasDownloadImpl();
    engine::Routine DownloadLuaAndTableImpl(std::string host, std::string assetName, std::string savePath,
                                            std::function<void()> action);
    void ShowView();
    void ResetView();
    // Stops the running package download (version checks go on) and keeps its item for later.
    void StopRunningDownload();
    void ParkView();
    // Parks 2 s after a failure report; stopTimeout also ends the time-out (the activity view's park).
    engine::Routine ParkAfter(float seconds, bool stopTimeout);
    bool DownloadRunning() const { return downloadRun_.running(); }

    engine::RoutineHandle downloadRun_;
};

}  // namespace bingo
