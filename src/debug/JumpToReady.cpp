// The test jump into the Ready scene.
#include "debug/JumpToReady.h"

#include "base/Player.h"
#include "engine/core/SceneManager.h"
#include "hall/DownLoadManager.h"
#include "hall/MidCanvasControl.h"

namespace bingo {

// Wires the button to JumpBtnClick and marks the player as being in the hall, the state that click
// requires before it loads a scene. The handler holds a Ref rather than this, so a click after the
// component is gone does nothing.
void JumpToReady::Start() {
    engine::Ref<JumpToReady> self = this;
    if (auto* button = JumpBtn.get())
        button->onClick.AddListener([self] {
            if (auto* p = self.get()) p->JumpBtnClick();
        });
    Player::currentScene = PlayerCurrentScene::PlayerAtHallScene;
}

void JumpToReady::JumpBtnClick() {
    Player::gameId = 1;
    Player::gameSceneName = "Game1";
    Player::isFromHallToReady = true;
    // The fields above are set even when this returns. After a completed jump currentScene is
    // Ready, so a second click stops here.
    if (Player::currentScene != PlayerCurrentScene::PlayerAtHallScene) return;
    if (auto* downloads = DownLoadManager::Instance.get()) downloads->SaveDownloadObj();
    if (auto* mid = MidCanvasControl::Instance.get()) mid->DestroyAllAndHidden();
    engine::SceneManager::LoadScene("Ready");
    Player::currentScene = PlayerCurrentScene::PlayerAtReadyScene;
}

}  // namespace bingo
