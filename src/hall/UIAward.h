// UIAward: the award popup. A title fades in, a ticket and a coin icon pop up with their amounts before
// light rays, both fly into the matching icons of a top bar, which light up, and the popup fades away with
// the screen that opened it (`upperObj`), about 5.2 s after ShowIn. The amounts are the view's or the
// scripts'. Main thread only.
#pragma once

#include "engine/core/Engine.h"

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "hall/HallPopupParts.h"

namespace engine {
class Button;
class CanvasGroup;
class Image;
class Text;
class Transform;
}  // namespace engine

namespace bingo {

class UIAward : public PopupCloneable<UIAward> {
public:
    engine::Ref<engine::Transform> tf_menpiao;      // ticket icon; child 1 its trail
    engine::Ref<engine::Transform> tf_jinqian;      // coin icon; child 1 its trail
    engine::Ref<engine::Transform> tf_guang;        // light rays
    engine::Ref<engine::Transform> tf_top_menpiao;  // the ticket's target; child 0 its highlight
    engine::Ref<engine::Transform> tf_top_jinqian;  // the coin's target; child 0 its highlight
    engine::Ref<engine::Transform> tf_biaoti;       // title image
    engine::Ref<engine::Text> text_menpiao;
    engine::Ref<engine::Text> text_jinqian;
    engine::Ref<engine::CanvasGroup> topGroup;
    engine::Ref<engine::Button> btnCollect;
    engine::Ref<engine::Image> bgImg;
    engine::Ref<engine::GameObject> particleObj_open;
    engine::Vector3 init_menpiao_pos{};
    engine::Vector3 init_jinqian_pos{};
    engine::Ref<engine::GameObject> menpian_daoda_effect;
    engine::Ref<engine::GameObject> jinqian_daoda_effect;
    engine::Ref<engine::GameObject> upperObj;

    UIAward() { RegisterOperations(); }
    UIAward(const UIAward&) = default;

    // Activates the popup (a popup already on show goes on as it is) and then keeps go as upperObj.
    void ShowIn(engine::GameObject* go);
    void ShowTop();
    void ShowAward();
    void FlyAni();
    // Fades everything out and sends "MainShowIn" up at once; hides upperObj and the popup at the end.
    void CloseUI();

    void RegisterOperations();
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void Awake() override;
    void OnEnable() override;

private:
    void Fly(engine::Transform* icon, engine::Transform* target, std::function<void()> arrived);
};

}  // namespace bingo
