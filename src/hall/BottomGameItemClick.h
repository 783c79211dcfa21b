// BottomGameItemClick: a bottom-bar button that opens one game directly. A tap plays the click sound, records
// the game in the player's state, compares the game's scene package version file with the server's by MD5
// digest and, when they differ, downloads the scene bundle with its dependencies into a rebuilt local folder
// while the button's own progress view shows the progress; then it opens the Ready scene. A tap while the
// previous tap's comparison or download runs is ignored: both would work on the same folder. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <functional>
#include <string>

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace bingo {

class BottomGameItemClick : public engine::Cloneable<BottomGameItemClick> {
public:
    BottomGameItemClick() = default;
    // A copy keeps the game and its parts, never a running tap.
    BottomGameItemClick(const BottomGameItemClick& other);
    void RemapReferences(const engine::CloneMap& map) override;

    engine::Ref<engine::GameObject> progressModel;
    engine::Ref<engine::Image> progressImg;
    engine::Ref<engine::Text> progressText;
    int gameId = 0;
    std::string RootAssetName;
    std::string SceneAssetName;
    std::string SceneName;
    bool isNeedUpdate = false;

    // Its view-template component type "BottomGameItemClick".
    static void RegisterViewType();
    // "BottomGame/GameSceneAsset/Game" + id: the package folder, the same under the resource base URL and
    // the persistent data folder.
    static std::string PackageFolder(int gameId);

    void BottonGameBtnClick();
    void DownLoadEnd();
    void DownLoadFail();
    // A tap's comparison or download is running.
    bool busy() const { return busy_; }

protected:
    void Start() override;
    void OnDisable() override;

private:
    engine::Routine CheckGameUpdate(std::string url, std::string versionFileName, std::string localPath,
                                    std::string rootAssetName, std::string sceneAssetName,
                                    std::function<void()> end);
    engine::Routine FailLater(float seconds);
    void OnProgress(float v, bool failed);
    bool busy_ = false;
};

}  // namespace bingo
