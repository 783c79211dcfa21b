// DownLoadManager: the download hub, one persistent object. It holds the level queue (one running, one
// waiting), the keyed package queue with its failed list, the pet download and the activity run, moves the
// progress views between map nodes and the parking place under the mid canvas, and answers whether a bundle
// path is still being downloaded. SingleDownloadQuene is the keyed-download component of a progress view.
// Main thread only.
#pragma once

#include "content/MyLoadQuene.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "net/Package.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Image;
class Text;
class Transform;
}  // namespace engine

namespace bingo {

class CheckPointManager;
struct SystemUIBtnModel;

struct SingleDownloadModel {
    std::string downloadKey;
    engine::Vector2 localPos{};
    std::vector<std::string> localPathArr;
    std::optional<std::vector<nlohmann::ordered_json>> jObjectArr;
};

class SingleDownloadQuene : public engine::Component {
public:
    using dlg_downloadProgress = std::function<void(float progress, bool hasDowloadError)>;

    engine::Ref<engine::GameObject> ProgressBg;
    engine::Ref<engine::Image> progressImg;
    engine::Ref<engine::Text> progressText;
    dlg_downloadProgress dlg_downloadProgressDetegate;
    std::function<void(const std::string&)> DownLoadEnd;
    std::function<void(const std::string&)> DownLoadFail;
    int downloadIndex = 0;
    std::vector<MyLoadQuene> loadQuene;
    bool isBeganDownload = false;
    float filesTotalProgress = 0;
    float totalPregress = 0;
    bool hasDowloadError = false;
    std::string systemKey;
    float lastTotalPregress = 0;
    SingleDownloadModel singleDownloadModel_;
    std::function<void()> DownLoadEndCallBack;
    std::function<void()> DownLoadFailCallBack;
    int FailTime = 0;

    void SetModel(const std::string& downloadKey, engine::Vector2 localPos, std::vector<std::string> localPathArr,
                  std::optional<std::vector<nlohmann::ordered_json>> jObjectArr);
    // One attempt, resuming at downloadIndex. Each attempt reports at most one failure.
    void StartDownload(const std::string& systemKey_, const std::vector<std::string>& localPathArr,
                       std::function<void()> end, std::function<void()> fail);
    void BegainDownLoadForIndex();
    void OneThingsHasDownload();
    // Parks the view and drops DownLoadEnd and DownLoadFail.
    void BackToDefalutPos();
    // The tap on "progressBg": only after a failure.
    void Retry();
    // Back to its first bundle with nothing counted.
    void ResetForRetry();

    // The bundle path rule: a/b/c.abpack -> folder a/b, manifest b, file c.abpack; none for fewer than two
    // parts or a path the safe path helper refuses.
    struct BundlePath {
        std::string folder, manifest, file;
    };
    static std::optional<BundlePath> SplitBundlePath(const std::string& path);

protected:
    void Start() override;

private:
    void Failed();
    engine::Routine Attempt(MyLoadQuene item, int attempt);
    int attempt_ = 0;        // counts attempts; reports of an older attempt are ignored
    bool failedThisAttempt_ = false;
    engine::RoutineHandle run_;
};

class DownLoadManager : public engine::Component {
public:
    static inline engine::Ref<DownLoadManager> Instance;
    static inline std::vector<engine::Ref<CheckPointManager>> downloadArr2;
    static inline bool GameHasBeginDownLoad = false;
    static inline std::vector<engine::Ref<engine::GameObject>> objArr;
    static inline bool isRestartDownload = false;
    static inline std::vector<int> ActiveUpdate_InSystemUI;
    static inline std::map<std::string, engine::Ref<engine::GameObject>> systemDownload_ProgressDic;
    static inline std::vector<engine::Ref<SingleDownloadQuene>> downloadArr3;
    static inline std::vector<engine::Ref<SingleDownloadQuene>> downloadFailArr3;
    static inline bool HasBeginDownLoadSth = false;
    static inline std::vector<std::shared_ptr<SystemUIBtnModel>> ActiveArr;
    static inline bool ActiveArrHasDownLoadOver = false;

    bool isNeedToJumpToReady = false;
    engine::Ref<engine::GameObject> progressModel;  // the pet view
    bool HasBeganDownloadPet = false;

    // The view-template component types of the progress views (the level, keyed, activity and mini-game
    // components), so that "ProgressModel", "ActiveProgressModel" and "MiNiGameProgressModel" build them.
    static void RegisterViewTypes();
    // The hub as the start-up scene holds it: an object "DownLoadManager" kept for the run.
    static DownLoadManager* Create();

    void DownLoadGame(int gameId, engine::Transform* trans, engine::Vector2 localPos, bool isNeedToJumpToReady,
                      std::function<void()> DownLoadEnd, std::function<void()> DownLoadFail,
                      std::function<void()> EndWithOutDownLoad, int indexForTasksUI);
    bool IsAddToGameArr(int gameid) const;
    bool IsHaveJumpReadyCP() const;
    void DownLoadTheFirstOne();
    void Restart() { DownLoadTheFirstOne(); }
    void Command_NetOpen(const PackagePtr& pack);
    void SaveDownloadObj();
    void SaveDownloadObjInMidCanvasPush();
    // gameId of a map node; installed by the map node component (none: the object is no map node).
    static inline std::function<std::optional<int>(engine::GameObject*)> CheckpointGameId;
    void SetTheProgressViewToBigMapPoint(engine::GameObject* node);
    void SetTheProgressViewToBigMapPoint2(engine::GameObject* node, int gameId, int indexForTasksUI);
    void DeleteNullObj();
    void ClearObj();
    static bool IsAbPathInDownloadQuene(const std::string& abPath);
    static void Add_ActiveUpdate_InSystemUI(int systemUI_Id);
    static void Remove_ActiveUpdate_InSystemUI(int systemUI_Id);

    // Keyed packages.
    engine::GameObject* DownloadSthWithSingleQuene(const std::string& downloadKey, const std::vector<std::string>& localPathArr,
                                                   engine::GameObject* parentObj, engine::Vector2 localPos,
                                                   std::function<void(const std::string&)> DownloadOver,
                                                   std::optional<std::vector<nlohmann::ordered_json>> jobjectArr);
    void DownLoadTheFirstOneForSingleQuene();
    static std::vector<engine::Ref<SingleDownloadQuene>>& GetDownloadArr3() { return downloadArr3; }
    static std::vector<engine::Ref<SingleDownloadQuene>>& GetDownloadFailArr3() { return downloadFailArr3; }

    // Pets and the activity run.
    void DownLoadPetAB(int petRound, engine::Transform* trans, engine::Vector2 localPos, bool isOpenPetViewAfterDownload,
                       std::function<void()> DownLoadEnd, std::function<void()> DownLoadFail,
                       std::function<void()> EndWithOutDownLoad);
    void ShowPet();
    void BackToDefalutPos();
    engine::Routine GetTimeActiveAndDownLoadAll1();
    void GetTimeActiveAndDownLoadAll2();
    void DownLoadEndWithSysId(int sysId);

    static void ResetStatics();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine CheckGameUpdate(engine::Ref<CheckPointManager> view);
    void LevelEnded(CheckPointManager* view);
    void KeyedEnded(SingleDownloadQuene* entry);
    void KeyedFailed(SingleDownloadQuene* entry);
    engine::Routine DestroyLater(engine::Ref<engine::GameObject> go, float seconds);
    engine::Routine RunNamedLater(float seconds, std::function<void()> fn);
    void ReleaseFailedList();
};
ENGINE_RESET_HOOK(DownLoadManager);

}  // namespace bingo
