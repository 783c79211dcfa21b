// UIPlayerInfo: the hall's window about the player, opened from the left top bar. It owns the opening
// and closing choreography; the window's content is the view's or the scripts'. Main thread only.
#pragma once

#include "engine/core/Engine.h"

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "hall/HallPopupParts.h"

namespace engine {
class Button;
class Image;
class Transform;
}  // namespace engine

namespace bingo {

class UIPlayerInfo : public PopupCloneable<UIPlayerInfo> {
public:
    engine::Ref<engine::Button> closeBtn;
    engine::Ref<engine::Transform> info;
    engine::Ref<engine::Image> bgImg;
    engine::Vector3 initScale = engine::Vector3::one();

    UIPlayerInfo() { RegisterOperations(); }
    UIPlayerInfo(const UIPlayerInfo&) = default;

    // Activates the popup, which plays the opening.
    void ShowIn();
    // Plays the out-effect (FinishUIOut at its end), fades the background and sends "MainShowIn" up at once.
    void onClickCloseBtn();
    void FinishUIOut();

    void RegisterOperations();
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void Awake() override;
    void OnEnable() override;

private:
    FirstTime firstEnable_;
};

}  // namespace bingo
