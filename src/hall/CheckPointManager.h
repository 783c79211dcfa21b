// CheckPointManager: the level component of a progress view made by the download hub for one level request.
// It compares the level's package version file with the server's and, when the server's is newer, downloads
// the level's bundle package on the view (with restarts), writing the real version file only once every item
// is saved. It reports to the requester (DownLoadEnd, DownLoadFail) and to the hub (DownLoadEndForManager on
// completion, DownLoadFailForManager when the package failed for good). Main thread only.
#pragma once

#include "content/CheckPointType.h"
#include "content/MyLoadQuene.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "net/Package.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Image;
class Text;
class Transform;
}  // namespace engine

namespace bingo {

class BigMapModel;
struct SystemUIBtnModel;

class CheckPointManager : public engine::Component {
public:
    using dlg_downloadProgress = std::function<void(float total, bool error)>;

    CheckPointType checkPointType = CheckPointType::CompareVersionCodeFromServer;
    std::function<void(CheckPointManager*)> DownLoadEndForManager;
    std::function<void(CheckPointManager*)> DownLoadFailForManager;  // the package failed for good
    engine::Ref<engine::Image> progressImg;
    engine::Ref<engine::Text> progressText;
    bool hasCheckGameAndNeedUpdate = false;
    bool isNeedToJumpToReady = false;
    bool hasDowloadError = false;
    float totalPregress = 0;
    bool isBeganDownload = false;
    float beganDownloadTimer = 600;
    float downliadTimeOut = 600;
    engine::Ref<CheckPointManager> Instance;
    std::function<void()> DownLoadEnd;
    std::function<void()> DownLoadFail;
    std::function<void()> LastOneDownLoadFail;
    std::function<void()> EndWithOutDownLoad;
    bool isJumpScene = false;
    int indexForTasksUI = 0;
    std::shared_ptr<BigMapModel> bigMapModel;
    std::shared_ptr<SystemUIBtnModel> systemUIBtnModel;
    int downloadIndex = 0;
    float filesTotalProgress = 0;
    std::vector<std::uint8_t> tempVersionByte;
    std::string versionLocalPath;
    std::string versionName = "HotfixMain.lua.txt";
    engine::Ref<engine::Transform> parentTransform;
    engine::Vector2 loaclPos{};
    int gameid = 0;

    static inline dlg_downloadProgress dlg_downloadProgressDetegate;
    static inline std::string assetPath;
    static inline bool isNeedUpdate = false;
    static inline std::vector<MyLoadQuene> loadQuene;
    static inline std::map<std::string, std::string> hotfixList;

    void ClickGamePoint(int gameId, engine::Transform* trans, engine::Vector2 localPos,
                        std::function<void(CheckPointManager*)> endForManager);
    void CheckGamePoint(int gameId);
    void SetDownLoadFailFun(std::function<void()> fail);
    void ShowProgressModelWithParentTransform();
    void BackToDefalutPos();
    void DestoryObj();
    void BegainDownLoadForIndex();
    void OneThingsHasDownload();
    engine::Routine DownloadLuaAndTable(std::string host, std::string assetName, std::string savePath,
                                        std::function<void()> action);
    void ClickAndDownLoadActive(int systemUIId, engine::Transform* trans, engine::Vector2 localPos);
    void CheckActivePoint(int systemUIId);
    void Command_NetOpen(const PackagePtr& pack);
    void Command_RoomReq(const PackagePtr& pack);
    void StopAllCoroutine() {}

    static void ResetStatics();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ResetView();
    engine::Routine CompareVersion(std::string packageUrl, std::string localFolder, bool tagged);
    engine::Routine ParkAfter(float seconds);
    void OnProgress(float v, bool failed);
    void GiveUp();
    bool overlayBegun_ = false;  // the activity variant began the waiting overlay
};
ENGINE_RESET_HOOK(CheckPointManager);

}  // namespace bingo
