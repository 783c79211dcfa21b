// CountDownToBegain: the controller of the "Ready" scene. It resets the round's shared state when the
// scene opens, reads the game server's room answers (501, 511, 504) and the play information (111) into
// Player and the application object, loads the game scene bundle and switches to the game scene, and shows
// the level-up banner and the rating prompt for the scripts. Main thread only.
#pragma once

#include "engine/assets/AssetBundle.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"
#include "net/Package.h"

#include <cstdint>

namespace bingo {

class CountDownToBegain : public engine::Cloneable<CountDownToBegain> {
public:
    CountDownToBegain();

    std::int32_t totalTimeToBegain = 0;
    bool hasPushScene = false;
    engine::AssetBundlePtr sceneAB;
    std::int32_t eachBallTime = 5;
    std::int32_t waitTime = 45;
    engine::Ref<engine::GameObject> PetNumForLevelUpObj;
    engine::Ref<engine::Text> PetNumLevelText;
    engine::Ref<engine::Text> PetNumCardNumText;

    // Readers of outside messages. Each checks every field and count against the bytes the message
    // holds before it changes anything: a message that does not fit is refused whole with one error log.
    void GetPlayInfo(const PackagePtr& pack);            // 111
    void Command_RoomReq(const PackagePtr& pack);        // 501; pushes 1018 when read
    void ReconnectToGetInfoRet(const PackagePtr& pack);  // 511
    void StartNewRoundOfGames(const PackagePtr& pack);   // 504; the package is not read

    void InitUI();
    std::int32_t getCurrentBallNum() const;
    static std::int32_t GetSecondsFromCompareTime(const engine::DateTime& oldTime, const engine::DateTime& newTime);
    void ShowUserPetNum();
    void ShowEvaluateModel();
    void ShowPointUnlockModel() {}
    // The game scene load: the bundle of Player.gameSceneABLocalPath under the data folder, then the
    // scene Player.gameSceneName. A refused path or a failed load is logged and only clears hasPushScene.
    engine::Routine LoadScene();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Routine PushUserInfoLater();
    engine::Routine HideBannerLater();
    bool registered_ = false;
};

}  // namespace bingo
