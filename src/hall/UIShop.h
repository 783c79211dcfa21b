// The hall's two shop screens, the item shop UIItemShop and the ticket shop UITicketShop: one screen whose
// decorations rise into place, whose panel blocks and offer buttons build up one after another with
// sounds, and whose close button takes it down again and slides the hall bars back in ("MainShowIn" up the
// hierarchy). The two differ only in their table of steps (UIShop::Steps); the offers themselves are the
// view's or the scripts'. Main thread only.
#pragma once

#include "engine/core/Engine.h"

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "hall/HallPopupParts.h"

#include <array>

namespace engine {
class Button;
class Image;
class Transform;
}  // namespace engine

namespace bingo {

class UIShop : public engine::Component {
public:
    engine::Ref<engine::Button> btn_close;
    engine::Ref<engine::Transform> img1;
    engine::Ref<engine::Transform> img2;
    engine::Ref<engine::Transform> img3;
    engine::Ref<engine::Transform> info;  // children 0 to 3: the blocks
    engine::Ref<engine::Transform> allinfo;
    engine::Ref<engine::Transform> btn1;
    engine::Ref<engine::Transform> btn2;
    engine::Ref<engine::Transform> btn3;
    engine::Ref<engine::Image> bgImg;
    engine::Vector3 init_img1_pos{};
    engine::Vector3 init_img2_pos{};
    engine::Vector3 init_img3_pos{};
    engine::Vector3 init_info_scale = engine::Vector3::one();

    static constexpr float kDecorationDrop = 180;

    // Activates the shop, which builds it up.
    void UIShowIn();
    // "close_click", the take-down and "MainShowIn" up the hierarchy.
    void onClickClose();
    void UIShowOut();
    // The offer buttons' click sound.
    void OnClickAudio();
    void FinishIn1() { FinishIn(1); }
    void FinishIn2() { FinishIn(2); }
    void FinishIn3() { FinishIn(3); }
    void FinishIn4();
    void Out1() { PlayPopupSound(1, "block_out"); }
    void Out2() { PlayPopupSound(1, "block_out"); }
    void Out3() { PlayPopupSound(1, "block_out"); }

    void RemapReferences(const engine::CloneMap& map) override;

protected:
    UIShop() = default;
    UIShop(const UIShop&) = default;

    struct Steps {
        // The offer button (0 based) that shows and pops with block 1, 2 and 3; -1: none.
        std::array<int, 3> buttonWithBlock;
        int lastButton;  // shows and pops at once in FinishIn4, with the close button
        float outTimeScale;
        std::array<float, 4> outDelays;
    };
    virtual const Steps& steps() const = 0;
    // The offer buttons in order, null past the shop's own.
    virtual std::array<engine::Transform*, 4> offerButtons() const;
    // Shared by both shops' names of the take-down's end.
    void FinishOut();
    void RegisterShopOperations(const char* finishOutName);

    void Awake() override;
    void OnEnable() override;

private:
    void FinishIn(int block);
    void ShowAndPop(engine::Transform* button, float wait);
    engine::Transform* Block(int index) const;
    FirstTime firstEnable_;
};

class UIItemShop : public PopupCloneable<UIItemShop, UIShop> {
public:
    UIItemShop() { RegisterOperations(); }
    UIItemShop(const UIItemShop&) = default;

    void FinishCallBack3() { FinishOut(); }
    void RegisterOperations() { RegisterShopOperations("FinishCallBack3"); }

protected:
    const Steps& steps() const override;
};

class UITicketShop : public PopupCloneable<UITicketShop, UIShop> {
public:
    engine::Ref<engine::Transform> btn4;

    UITicketShop() { RegisterOperations(); }
    UITicketShop(const UITicketShop&) = default;

    void FinishOutCallBack3() { FinishOut(); }
    void RegisterOperations() { RegisterShopOperations("FinishOutCallBack3"); }
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    const Steps& steps() const override;
    std::array<engine::Transform*, 4> offerButtons() const override;
};

}  // namespace bingo
