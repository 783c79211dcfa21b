// CheckpointClick: a map level node of the hall map ("GamePointModel..."). It shows the level's picture
// badges, shrinks and sinks near the edges of the map's visible strip, and on a tap checks the level's
// package through the download hub, then enters the Ready scene (package current) or waits for a second
// tap (after a download). The hub's callbacks hold the node by weak handle. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "net/Package.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class Button;
class ScrollRect;
class Text;
}  // namespace engine

namespace bingo {

class BigMapModel;

class CheckpointClick : public engine::Cloneable<CheckpointClick> {
public:
    static constexpr std::int32_t kRefreshHallMapPicProgress = 1005;
    static constexpr std::int32_t kRefreshHallMapIsDownload = 1013;
    // The visible strip: width and the edge band where nodes shrink.
    static constexpr float kStripWidth = 900.0f;
    static constexpr float kEdgeBand = 120.0f;

    engine::Ref<engine::GameObject> comingSoonImg;
    engine::Ref<engine::Button> iconBtn;
    engine::Ref<engine::Button> clickBtn;
    engine::Ref<engine::GameObject> progressModel;
    engine::Ref<engine::Button> downLoadBtn;
    engine::Ref<engine::GameObject> RightTopProgressModel;
    engine::Ref<engine::Text> RightTopProgressText;
    engine::Ref<engine::GameObject> RightBottomProgressModel;
    engine::Ref<engine::Text> RightBottomProgressText;
    engine::Ref<engine::GameObject> finishProgressObj;
    engine::Ref<engine::GameObject> bottomPicHolidayObj;
    engine::Ref<engine::Text> bottomPicHolidayProgressText;
    engine::Ref<engine::ScrollRect> parentScrollRect;
    std::shared_ptr<bingo::BigMapModel> BigMapModel;
    std::int32_t gameId = 0;
    std::string RootAssetName, SceneAssetName, SceneName;
    bool theLevelAllowToJoinGame = true;
    bool halloweenProgressAllowJoinGame = true;
    engine::Vector3 localDefPos{};
    std::int32_t HalloweenProgerss = 0;
    bool HiddenRightTopPictureProgress = false;

    void BtnClick();
    void downLoadBtnClick() { BtnClick(); }
    void AddIcon();
    void RefreshHallMapPicProgress(const PackagePtr& pack);
    void GetHalloweenProgress(const PackagePtr& pack);
    void ShowComingSoonState();
    void DownLoadEnd();
    void DownLoadFail();
    void EndWithOutDownLoad();

    // The edge rule of one frame for a node at x a of the strip (content x + node x).
    void ApplyEdgeScale(float a);

    // The hub's and the scripts' ways to reach a node: its level id, none when the object has no node.
    static std::optional<std::int32_t> GameIdOf(engine::GameObject* node);

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    std::string ScenePath() const;
    void RefreshHallMapIsDownload(const PackagePtr&) {}
    bool registered_ = false;
};

}  // namespace bingo
