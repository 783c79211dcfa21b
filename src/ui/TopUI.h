// TopUI: the persistent overlay above every scene with the error toast (server error replies 400 and
// messages of other parts) and the disconnect panel, and the per-frame watch of the device's network.
#pragma once

#include "engine/core/Engine.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"
#include "base/DisconnUIType.h"
#include "net/Package.h"
#include "ui/UIDisconnect.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class CanvasGroup;
class Text;
}  // namespace engine

namespace bingo {

// Main thread only. Every scene object field may be absent: the operations then skip that part (the
// network state is kept all the same).
class TopUI : public engine::Cloneable<TopUI> {
public:
    static constexpr float kGameSceneGraceSeconds = 20.0f;
    static constexpr float kToastHoldSeconds = 1.0f;
    static constexpr float kToastFadeSeconds = 4.0f;
    static constexpr float kToastRise = 100.0f;
    static constexpr const char* kReconnectButtonName = "Btn_reconn";
    static constexpr int kTitleTextId = 70022;
    static constexpr int kMainTextId = 70023;
    static constexpr int kReconnectTextId = 70024;
    static constexpr int kQuitTextId = 70027;
    static constexpr int kSortingOrder = 1000;

    static inline engine::Ref<TopUI> Instance;

    engine::Ref<engine::Text> error_text;
    engine::Ref<engine::GameObject> UIError;
    engine::Ref<UIDisconnect> disconnUI;
    engine::Ref<engine::GameObject> quiteBtn;
    engine::Ref<engine::GameObject> reconnBtn;
    engine::Ref<engine::GameObject> MidBtnPos;
    engine::Ref<engine::GameObject> RightBtnPos;
    bool isCheckNetInGameScene = false;
    bool isStartGameNetTimer = false;
    float gameTimer = 0;
    bool IsShowRecUI = true;
    engine::Sequence ErrorTextSeq;
    engine::Ref<engine::CanvasGroup> Error_CanvasGroup;

    TopUI() = default;
    TopUI(const TopUI& other);

    // Builds the overlay from code: a canvas with the toast (hidden) and the disconnect panel (hidden) with
    // its texts, buttons and button anchors. Returns the new component (a second one destroys itself).
    static TopUI* Create();

    // Handler of 400: ends the untagged wait, reads the one string field and shows it, a decimal number
    // turned into the localised text of that id. A string that does not fit the message is a logged error.
    void ErrorPackage(const PackagePtr& pack);
    // Shows the text in the toast, restarting its animation: visible for 1 s, then a 4 s fade while it
    // rises 100 units; hidden when the fade completes.
    void ShowMessage(const std::string& error);
    // Shows the panel unless CheckIsShowRecUI says no, and reports "NetDisconnect".
    void ShowDisconnect();
    bool CheckIsShowRecUI();
    void SetDisconnectType(DisconnUIType type);
    // Hides the panel.
    void HideDisconnect();
    bool IsDisconnectShown() const;
    void RemapReferences(const engine::CloneMap& map) override;
    // The four panel texts from the localisation table.
    void AutoLanguage();

    // Game-scene switches of the scripts.
    void InitGameSceneNetThings();
    void CheckGameNet();
    void StartGameSceneNetTimer();

    // The decimal integer of a server error text (optional sign, surrounding blanks), none otherwise.
    static std::optional<std::int32_t> ParseTextId(std::string_view text);
    // The text of a reachability state in the "NetDisconnect" event.
    static std::string ReachabilityName();
    static void ResetStatics() { Instance = nullptr; }

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void NetWatch();
    void InstallHooks();
    void RemoveHooks();

    bool registered_ = false;
};
ENGINE_RESET_HOOK(TopUI);

}  // namespace bingo
