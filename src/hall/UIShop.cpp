// The item and ticket shops' build-up and take-down.
#include "hall/UIShop.h"

#include "engine/assets/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "ui/GlobalHelp.h"
#include "ui/utilAni.h"

namespace bingo {
namespace {

// Registers the two shop screens' fields by name and plays their build-up and take-down.
// Activating a shop triggers OnEnable, which resets the parts, starts the tweens and schedules
// FinishIn1 to FinishIn4 at fixed times; these reveal the blocks and offer buttons. Closing
// reverses the movement and deactivates the object after half a second. The derived classes supply
// steps() and offerButtons(), and the shared code reads its differences from them. Awake must save
// the resting positions before OnEnable moves anything.
template <class T>
void ShopFields(engine::ComponentTypes::Fields<T>& t) {
    t.template Reference<engine::Button>("btn_close", [](T& c, engine::Button* v) { c.btn_close = v; });
    using Part = engine::Ref<engine::Transform> UIShop::*;
    const std::pair<const char*, Part> parts[] = {{"img1", &UIShop::img1}, {"img2", &UIShop::img2},
                                                  {"img3", &UIShop::img3}, {"info", &UIShop::info},
                                                  {"allinfo", &UIShop::allinfo}, {"btn1", &UIShop::btn1},
                                                  {"btn2", &UIShop::btn2}, {"btn3", &UIShop::btn3}};
    for (const auto& [name, field] : parts) {
        t.template Reference<engine::Transform>(name, [field = field](T& c, engine::Transform* v) { c.*field = v; });
    }
    if constexpr (std::is_same_v<T, UITicketShop>) t.template Reference<engine::Transform>("btn4", &UITicketShop::btn4);
    t.template Reference<engine::Image>("bgImg", [](T& c, engine::Image* v) { c.bgImg = v; });
}

// The initializer runs during static initialization, so the type is registered without an explicit
// call; the bool exists just to hold the result.
[[maybe_unused]] const bool kItem =
    engine::ComponentTypes::Define<UIItemShop>("UIItemShop", [](auto& t) { ShopFields(t); });
[[maybe_unused]] const bool kTicket =
    engine::ComponentTypes::Define<UITicketShop>("UITicketShop", [](auto& t) { ShopFields(t); });

// The start of the rise and the end of the fall: 180 lower, so y 100 becomes -80.
engine::Vector3 Dropped(engine::Vector3 p) { return {p.x, p.y - UIShop::kDecorationDrop, p.z}; }

}  // namespace

// Block 1 brings no button, blocks 2 and 3 bring btn1 and btn2, and FinishIn4 adds btn3.
const UIShop::Steps& UIItemShop::steps() const {
    static const Steps s{{-1, 0, 1}, 2, 0.35f, {0.01f, 0.2f, 0.4f, 0.6f}};
    return s;
}

// Here button and block go together from the start: btn1 to btn3 come with blocks 1 to 3, and
// FinishIn4 adds btn4, index 3. That index needs the four-button override of offerButtons.
const UIShop::Steps& UITicketShop::steps() const {
    static const Steps s{{0, 1, 2}, 3, 0.8f, {0.0f, 0.2f, 0.4f, 0.6f}};
    return s;
}

std::array<engine::Transform*, 4> UIShop::offerButtons() const { return {btn1.get(), btn2.get(), btn3.get(), nullptr}; }

std::array<engine::Transform*, 4> UITicketShop::offerButtons() const {
    return {btn1.get(), btn2.get(), btn3.get(), btn4.get()};
}

// Makes the steps callable by name. The last step has a different name in each shop, so it is
// passed in.
void UIShop::RegisterShopOperations(const char* finishOutName) {
    const std::pair<const char*, void (UIShop::*)()> ops[] = {
        {"UIShowIn", &UIShop::UIShowIn},   {"onClickClose", &UIShop::onClickClose}, {"UIShowOut", &UIShop::UIShowOut},
        {"OnClickAudio", &UIShop::OnClickAudio}, {"FinishIn1", &UIShop::FinishIn1}, {"FinishIn2", &UIShop::FinishIn2},
        {"FinishIn3", &UIShop::FinishIn3}, {"FinishIn4", &UIShop::FinishIn4},      {"Out1", &UIShop::Out1},
        {"Out2", &UIShop::Out2},           {"Out3", &UIShop::Out3},                {finishOutName, &UIShop::FinishOut}};
    // op is copied into the lambda because the table is a local array that ends with this
    // function.
    for (const auto& [name, op] : ops) RegisterOperation(name, [this, op = op] { (this->*op)(); });
}

engine::Transform* UIShop::Block(int index) const { return ChildAt(info.get(), index); }

// Saves the resting layout once. Taken after OnEnable had lowered the decorations, these positions
// would be 180 too low.
void UIShop::Awake() {
    if (img1) init_img1_pos = img1->localPosition();
    if (img2) init_img2_pos = img2->localPosition();
    if (img3) init_img3_pos = img3->localPosition();
    if (info) init_info_scale = info->localScale();
}

// Brings the shop back to its starting state on each activation, since the previous take-down left
// blocks, decorations and background changed.
void UIShop::OnEnable() {
    // Listeners are added on the first activation alone; adding them again would make one click
    // run its handler several times.
    if (firstEnable_()) {
        if (btn_close) btn_close->onClick.AddListener(engine::WhileAlive(this, [this] { onClickClose(); }));
        for (engine::Transform* b : offerButtons()) {
            if (auto* button = PartOf<engine::Button>(b)) {
                button->onClick.AddListener(engine::WhileAlive(this, [this] { OnClickAudio(); }));
            }
        }
    }
    SetShown(btn_close, false);
    if (bgImg) bgImg->SetColor(GlobalHelp::greyColor);
    for (int i = 0; i < 4; ++i) {
        engine::Transform* block = Block(i);
        if (!block) continue;
        if (auto* image = PartOf<engine::Image>(block)) image->SetColor(engine::Color::white());
        block->SetLocalScale(engine::Vector3::one());
        // Block 0 stays visible from the start; FinishIn reveals 1 to 3.
        if (i > 0) SetShown(block, false);
    }
    for (engine::Transform* b : offerButtons()) SetShown(b, false);
    const std::pair<engine::Transform*, engine::Vector3> decorations[] = {
        {img1.get(), init_img1_pos}, {img2.get(), init_img2_pos}, {img3.get(), init_img3_pos}};
    for (const auto& [img, pos] : decorations) {
        if (!img) continue;
        img->SetLocalPosition(Dropped(pos));
        engine::Tweens::LocalMove(img, pos, 1.0f);
    }
    const float delays[] = {0.01f, 0.15f, 0.3f, 0.45f};
    for (int i = 0; i < 4; ++i) utilAni::UIInEffect(Block(i), engine::Vector3::one(), nullptr, 1, delays[i]);
    PlayPopupSound(1, "block_in");
    // Pairs with the delays above: block 1 starts its effect at 0.15 s and is shown at 0.2 s,
    // block 2 at 0.3 and 0.4 s, block 3 at 0.45 and 0.6 s.
    const std::pair<float, void (UIShop::*)()> timeline[] = {
        {0.2f, &UIShop::FinishIn1}, {0.4f, &UIShop::FinishIn2}, {0.6f, &UIShop::FinishIn3}, {0.8f, &UIShop::FinishIn4}};
    for (const auto& [wait, step] : timeline) {
        StartRoutine(GlobalHelp::WaitSeconds(wait, engine::WhileAlive(this, [this, step = step] { (this->*step)(); })));
    }
}

void UIShop::ShowAndPop(engine::Transform* button, float wait) {
    if (!button) return;
    SetShown(button, true);
    StartRoutine(utilAni::ImageInEffect1(button, wait, engine::Vector3::one(), 1, 1));
}

// block runs from 1 to 3 and is used in two ways: as it stands for the child of info, and less one
// for the step table. For the item shop, block 2 reads entry 1, which is button 0, btn1.
void UIShop::FinishIn(int block) {
    PlayPopupSound(1, "block_in");
    const int button = steps().buttonWithBlock[static_cast<std::size_t>(block - 1)];
    if (button >= 0) ShowAndPop(offerButtons()[static_cast<std::size_t>(button)], 0);
    SetShown(Block(block), true);
}

void UIShop::FinishIn4() {
    ShowAndPop(offerButtons()[static_cast<std::size_t>(steps().lastButton)], 0);
    // The close button is hidden until this step at 0.8 s, so the build-up cannot be closed by it
    // halfway.
    ShowAndPop(btn_close ? btn_close->transform() : nullptr, 0.4f);
}

void UIShop::UIShowIn() { gameObject()->SetActive(true); }

// The message goes out right after the take-down starts, so the hall bars come back while the shop
// is still leaving.
void UIShop::onClickClose() {
    PlayPopupSound(1, "close_click");
    UIShowOut();
    gameObject()->SendMessageUpwards("MainShowIn");
}

void UIShop::UIShowOut() {
    const std::pair<engine::Transform*, engine::Vector3> decorations[] = {
        {img1.get(), init_img1_pos}, {img2.get(), init_img2_pos}, {img3.get(), init_img3_pos}};
    for (const auto& [img, pos] : decorations) {
        if (img) engine::Tweens::LocalMove(img, Dropped(pos), 1.0f);
    }
    PlayPopupSound(1, "block_out");
    const Steps& s = steps();
    // The out-effects run on after the shop is deactivated; their sounds still play.
    void (UIShop::*const outs[])() = {&UIShop::Out1, &UIShop::Out2, &UIShop::Out3};
    for (int i = 0; i < 4; ++i) {
        std::function<void()> done;
        // The last block gets no callback, so three out sounds follow the one played above.
        if (i < 3) done = engine::WhileAlive(this, [this, out = outs[i]] { (this->*out)(); });
        utilAni::UIOutEffect(Block(i), engine::Vector3::one(), std::move(done), s.outTimeScale,
                             s.outDelays[static_cast<std::size_t>(i)]);
    }
    // FinishOut comes after 0.5 s although the last block's delay is 0.6 s and the decorations
    // move for 1 s; those effects finish on an inactive shop. If the shop is already inactive, no
    // routine is started.
    if (gameObject()->activeInHierarchy()) {
        StartRoutine(GlobalHelp::WaitSeconds(0.5f, engine::WhileAlive(this, [this] { FinishOut(); })));
    }
    if (bgImg) engine::Tweens::Fade(bgImg.get(), 0, 0.7f);
}

void UIShop::OnClickAudio() { PlayPopupSound(1, "littleButton_click"); }

void UIShop::FinishOut() { gameObject()->SetActive(false); }

void UIShop::RemapReferences(const engine::CloneMap& map) {
    btn_close = map.Map(btn_close);
    // The list holds addresses of the fields, so the assignment writes back into this shop.
    for (engine::Ref<engine::Transform>* f : {&img1, &img2, &img3, &info, &allinfo, &btn1, &btn2, &btn3}) *f = map.Map(*f);
    bgImg = map.Map(bgImg);
}

// The base class does not know btn4, so it is remapped here after the shared fields.
void UITicketShop::RemapReferences(const engine::CloneMap& map) {
    UIShop::RemapReferences(map);
    btn4 = map.Map(btn4);
}

}  // namespace bingo
