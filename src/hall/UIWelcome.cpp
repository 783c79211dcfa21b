// The welcome gift screen's timeline.
#include "hall/UIWelcome.h"

#include "config/csvquorvale_language_base.h"
#include "content/BundleAssets.h"
#include "engine/assets/ComponentTypes.h"
#include "engine/assets/Resources.h"
#include "engine/assets/ViewTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/image/RenderTexture.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "net/BaseMessage.h"
#include "net/MessageDispatcher.h"
#include "startup/GameManager.h"
#include "ui/GlobalHelp.h"
#include "ui/utilAni.h"

namespace bingo {
namespace {

using engine::Ease;
using engine::Tweens;
using engine::Vector3;

// Plays the welcome gift as a chain of timed steps, registered here by field name. OnEnable resets
// the parts and scales the panel in; then the figures appear, the box flies in and opens, the base
// widens, the items drop in and the OK button shows. Steps start one another through tween
// completions or After, and count carries the next item's index between them. onClickOk starts the
// second half, in which the items fly to their targets, the counters roll and FinishAll hides the
// screen and reports upwards.
[[maybe_unused]] const bool kType = engine::ComponentTypes::Define<UIWelcome>("UIWelcome", [](auto& t) {
    t.template Reference<engine::Image>("bgImg", &UIWelcome::bgImg);
    t.template Reference<engine::Button>("btn_ok", &UIWelcome::btn_ok);
    t.template Reference<engine::Transform>("allInfo", &UIWelcome::allInfo);
    t.template Reference<engine::Transform>("renwu", &UIWelcome::renwu);
    t.template Reference<engine::Transform>("tuzi", &UIWelcome::tuzi);
    t.template Reference<engine::Image>("tf_box", &UIWelcome::tf_box);
    t.template Reference<engine::Image>("tf_boxGai", &UIWelcome::tf_boxGai);
    t.template Reference<engine::RectTransform>("diban", &UIWelcome::diban);
    t.template Reference<engine::Transform>("top_info", &UIWelcome::top_info);
    ReferenceList(t, "itemList", &UIWelcome::itemList);
    ReferenceList(t, "itemTextList", &UIWelcome::itemTextList);
    t.template Reference<engine::Transform>("ticketTarget", &UIWelcome::ticketTarget);
    t.template Reference<engine::Transform>("fly_target", &UIWelcome::fly_target);
    t.template Reference<engine::GameObject>("item_effect", &UIWelcome::item_effect);
    t.template Reference<engine::Text>("ticketText", &UIWelcome::ticketText);
    t.template Reference<engine::Text>("itemText", &UIWelcome::itemText);
    t.template Reference<engine::GameObject>("TalkModel", &UIWelcome::TalkModel);
});

engine::CanvasGroup* GroupOf(engine::Transform* t) { return PartOf<engine::CanvasGroup>(t); }

// A copy of an actor from the actor bundle under parent; null (the loader logged why) when it is missing.
engine::GameObject* CreateActor(const char* asset, engine::Transform* parent) {
    if (!parent) return nullptr;
    auto view = BundleAssets::Load<engine::ViewTemplate>(UIWelcome::kActorBundle, asset);
    return view ? view->Instantiate(parent) : nullptr;
}

// The counter rolls from 0 to value over 3 s.
void Roll(engine::Text* text, int value) {
    if (!text) return;
    // The rolling is done by GameManager, so without one the final number is shown at once.
    if (GameManager* gm = GameManager::Instance.get()) {
        gm->rank_num_roll(0, value, text, "", "", 3.0f);
    } else {
        engine::Log::Warning("UIWelcome: 没有 GameManager, 数字直接显示");
        text->SetText(std::to_string(value));
    }
}

// Holds a Ref and not a bare pointer, because the screen may be destroyed during the frame it
// waits; the check after the wait covers that.
engine::Routine NextFrameButton(engine::Ref<UIWelcome> self) {
    co_await engine::NextFrame;
    if (self) self->ShowButton();
}

}  // namespace

// Gives the parameterless steps names so that they can be called by name.
void UIWelcome::RegisterOperations() {
    const std::pair<const char*, void (UIWelcome::*)()> ops[] = {
        {"ShowIn", &UIWelcome::ShowIn},           {"onClickOk", &UIWelcome::onClickOk},
        {"CallItemFly", &UIWelcome::CallItemFly}, {"paopaoOut", &UIWelcome::paopaoOut},
        {"CallMainShowIn", &UIWelcome::CallMainShowIn}, {"FinishAll", &UIWelcome::FinishAll},
        {"finishShowIn", &UIWelcome::finishShowIn}, {"beginBoxAni", &UIWelcome::beginBoxAni},
        {"beginBoxOpenAni", &UIWelcome::beginBoxOpenAni}, {"beginDiBanAni", &UIWelcome::beginDiBanAni},
        {"beginItemAni", &UIWelcome::beginItemAni}, {"BeginItem", &UIWelcome::BeginItem},
        {"ShowTalk", &UIWelcome::ShowTalk},       {"ShowButton", &UIWelcome::ShowButton}};
    // op is copied into the lambda, since the table ends with this function while the operation is
    // kept.
    for (const auto& [name, op] : ops) RegisterOperation(name, [this, op = op] { (this->*op)(); });
}

// The lists are filled from the view and may be shorter than kItems, so an index outside either
// limit gives null. Callers just have to test the result.
engine::Transform* UIWelcome::Item(int index) const {
    if (index < 0 || index >= kItems || index >= static_cast<int>(itemList.size())) return nullptr;
    return itemList[static_cast<std::size_t>(index)].get();
}

engine::Text* UIWelcome::Label(int index) const {
    if (index < 0 || index >= kItems || index >= static_cast<int>(itemTextList.size())) return nullptr;
    return itemTextList[static_cast<std::size_t>(index)].get();
}

// The delay counts from this call. On an inactive screen the step is dropped and not postponed,
// which also ends whatever chain hangs on it.
void UIWelcome::After(float seconds, void (UIWelcome::*fn)()) {
    if (!gameObject()->activeInHierarchy()) return;
    StartRoutine(GlobalHelp::WaitSeconds(seconds, engine::WhileAlive(this, [this, fn] { (this->*fn)(); })));
}

// Keeps the panel's designed scale, because OnEnable shrinks it to 0.3 of that and tweens back to
// it.
void UIWelcome::Awake() {
    if (allInfo) allInfo_scale = allInfo->localScale();
}

void UIWelcome::OnEnable() {
    // BeginItem takes its index from this counter, so a new run has to start at 0.
    count = 0;
    PlayPopupSound(1, "windowUi_in");
    SetShown(btn_ok, false);
    SetShown(tf_box, false);
    SetShown(renwu, false);
    SetShown(tuzi, false);
    SetShown(diban, false);
    for (const auto& item : itemList) SetShown(item, false);
    // The box starts at scale zero; beginBoxAni later gives it a size and fades it in.
    if (tf_box) {
        tf_box->SetColor(GlobalHelp::whiteA);
        tf_box->transform()->SetLocalScale(Vector3::zero());
    }
    for (const auto& label : itemTextList) {
        if (label) label->SetColor(GlobalHelp::whiteA);
    }
    // Slightly too large on purpose: finishShowIn settles it from 1.1 to 1.
    if (top_info) top_info->SetLocalScale(Vector3::one() * 1.1f);
    // The timeline starts when this tween completes. Without allInfo there is nothing to wait for,
    // so finishShowIn is called directly. From here the OK button takes about 0.15 + 1.3 + 0.8 +
    // 0.6 + 0.7 + 1.0 = 4.55 s to appear.
    if (allInfo) {
        allInfo->SetLocalScale(allInfo_scale * 0.3f);
        Tweens::Scale(allInfo.get(), allInfo_scale, 0.15f)
            .SetEase(Ease::OutCubic)
            .OnComplete(engine::WhileAlive(this, [this] { finishShowIn(); }));
    } else {
        finishShowIn();
    }
    // SetUp adds a listener and creates actors, so running it on each activation would double
    // both.
    if (firstEnable_()) SetUp();
}

void UIWelcome::SetUp() {
    if (btn_ok) {
        btn_ok->onClick.AddListener(engine::WhileAlive(this, [this] { onClickOk(); }));
        if (engine::GameObject* label = btn_ok->gameObject()->FindChild("Text")) {
            if (auto* text = label->GetComponent<engine::Text>()) {
                text->SetText(csvquorvale_language_base::GetTextWithTextId(53004, true));
            }
        }
    }
    PlayPopupSound(2, "welcome");
    // The texture is replaced only if it loads; otherwise the RawImage keeps what the view gave
    // it.
    if (auto* raw = PartOf<engine::RawImage>(tuzi)) {
        if (auto texture = engine::Resources::Load<engine::RenderTexture>(kRabbitTexture)) raw->texture = texture;
    }
    // Created under renwu, so the actor is shown and hidden together with it. The half turn about
    // y makes it face the other way.
    if (engine::GameObject* guide = CreateActor("zhenzhang", renwu.get())) {
        guide->transform()->SetLocalPosition({-153, 0, 0});
        guide->transform()->SetLocalEulerAngles({0, -180, 0});
    }
    // The parrot's parent is looked up from the grandparent and not among this screen's children.
    // Either level may be absent, and then the parrot is left out with a warning.
    engine::Transform* grandparent = transform()->parent() ? transform()->parent()->parent() : nullptr;
    engine::Transform* node = grandparent ? grandparent->Find("node") : nullptr;
    if (!node) {
        engine::Log::Warning("UIWelcome: 没有 node, 不放鹦鹉");
    } else if (engine::GameObject* parrot = CreateActor("yingwu_gaoxing", node)) {
        parrot->transform()->SetLocalPosition({0, -15, 33});
        parrot->transform()->SetLocalScale(Vector3::one() * 6.0f);
    }
}

// FinishAll sets bSecondEnter, so once the gift has run to its end this does nothing.
void UIWelcome::ShowIn() {
    if (GlobalHelp::bSecondEnter) return;
    gameObject()->SetActive(true);
}

void UIWelcome::finishShowIn() {
    if (top_info) Tweens::Scale(top_info.get(), 1.0f, 1.0f).SetEase(Ease::OutBack);
    for (engine::Transform* t : {renwu.get(), tuzi.get()}) {
        if (!t) continue;
        // Starts narrow and tall, and the elastic tween to 1 then makes the figure wobble into
        // shape.
        t->SetLocalScale({0.9f, 1.1f, 1});
        SetShown(t, true);
        Tweens::Scale(t, 1.0f, 1.5f).SetEase(Ease::OutElastic);
    }
    After(1.3f, &UIWelcome::beginBoxAni);
}

// The later steps hang on the completion of the path tween, so they need a tf_box. Path, turn and
// the two scale parts (0.35 + 0.45) last 0.8 s each, so the box lands, stops turning and reaches
// its normal size together.
void UIWelcome::beginBoxAni() {
    if (!tf_box) return;
    engine::Transform* box = tf_box->transform();
    SetShown(tf_box, true);
    box->SetLocalScale(Vector3::one() * 0.2f);
    Tweens::LocalPath(box, {{-665, 232, 0}, {-484, -355, 0}}, 0.8f, engine::PathType::CatmullRom, 10)
        .SetEase(Ease::OutQuart)
        .OnComplete(engine::WhileAlive(this, [this] {
            // Read again instead of using box from outside, because the reference may have emptied
            // during the flight.
            engine::Transform* b = tf_box ? tf_box->transform() : nullptr;
            if (gameObject()->activeInHierarchy()) StartRoutine(utilAni::ImageInEffect1(b, 0.1f, Vector3::one(), 1, 1));
            // Swaps two of the box's children on landing: child 2 goes and child 3 appears, 0.6 s
            // before the lid opens.
            SetShown(ChildAt(b, 2), false);
            SetShown(ChildAt(b, 3), true);
            After(0.6f, &UIWelcome::beginBoxOpenAni);
        }));
    engine::Sequence grow = Tweens::CreateSequence();
    grow.Append(Tweens::Scale(box, 1.5f, 0.35f).SetEase(Ease::OutQuart));
    grow.Append(Tweens::Scale(box, 1.0f, 0.45f).SetEase(Ease::InQuart));
    grow.SetTarget(box);
    // A turn by -360 degrees ends where it began, so FastBeyond360 is needed for the box to go all
    // the way round and not stand still.
    Tweens::LocalRotate(box, {0, 0, -360}, 0.8f, engine::RotateMode::FastBeyond360).SetEase(Ease::Linear);
    Tweens::Fade(tf_box.get(), 1, 0.32f);
}

// The lid rises 150 from wherever it is and fades within 0.5 s; the next step waits 0.7 s, so it
// is gone by then.
void UIWelcome::beginBoxOpenAni() {
    if (tf_boxGai) {
        engine::Transform* lid = tf_boxGai->transform();
        Tweens::LocalMoveY(lid, lid->localPosition().y + 150, 0.5f);
        Tweens::Fade(tf_boxGai.get(), 0, 0.5f);
    }
    After(0.7f, &UIWelcome::beginDiBanAni);
}

void UIWelcome::beginDiBanAni() {
    if (diban) {
        SetShown(diban, true);
        // Only the width grows, to 1060; the height is taken over from the present size. The items
        // do not wait for these 2.2 s.
        Tweens::Size(diban.get(), {1060, diban->sizeDelta().y}, 2.2f);
    }
    beginItemAni();
}

// Schedules one BeginItem per item, 0.3 s apart: item 0 at once, item 4 after 1.2 s. ShowTalk
// comes after 1 s, so the OK button can appear while later items are still dropping in.
void UIWelcome::beginItemAni() {
    PlayPopupSound(1, "member_action");
    for (std::size_t i = 0; i < itemList.size() && i < static_cast<std::size_t>(kItems); ++i) {
        After(static_cast<float>(i) * 0.3f, &UIWelcome::BeginItem);
    }
    After(1.0f, &UIWelcome::ShowTalk);
}

void UIWelcome::BeginItem() {
    // After passes no arguments, so the index comes from count. It is copied because count has
    // moved on by the time the tween completes.
    const int index = count;
    engine::Transform* item = Item(index);
    if (!item) return;
    ++count;
    SetShown(item, true);
    engine::CanvasGroup* group = GroupOf(item);
    if (group) group->SetAlpha(0);
    // The designed place is saved before the item is lifted by 100, and the tween brings it back
    // there.
    const Vector3 pos = item->localPosition();
    item->SetLocalPosition(pos + Vector3(0, 100, 0));
    Tweens::LocalMove(item, pos, 0.8f).SetEase(Ease::OutQuart).OnComplete(engine::WhileAlive(this, [this, index] {
        // Child 1 is squashed on landing and springs back; the label fades in at the same moment.
        if (engine::Transform* picture = ChildAt(Item(index), 1)) {
            picture->SetLocalScale({1.2f, 0.8f, 1});
            Tweens::Scale(picture, 1.0f, 2.4f).SetEase(Ease::OutElastic);
        }
        if (engine::Text* label = Label(index)) Tweens::Fade(label, 1, 0.8f).SetEase(Ease::OutQuart);
    }));
    if (group) Tweens::Fade(group, 1, 0.8f).SetEase(Ease::OutQuart);
}

void UIWelcome::ShowTalk() {
    // The talk model stays hidden: the step ends with the OK button, on the next frame.
    SetShown(TalkModel, false);
    if (!gameObject()->activeInHierarchy()) return;
    StartRoutine(NextFrameButton(this));
}

void UIWelcome::ShowButton() {
    if (!btn_ok) return;
    engine::Transform* button = btn_ok->transform();
    SetShown(btn_ok, true);
    button->SetLocalScale(Vector3::one() * 0.3f);
    // A quick growth to a tall shape in 0.2 s, then a 2 s spring to normal size. The button is
    // already shown, so it can be pressed during both.
    engine::Sequence seq = Tweens::CreateSequence();
    seq.Append(Tweens::Scale(button, {0.9f, 1.1f, 1}, 0.2f).SetEase(Ease::OutCubic));
    seq.Append(Tweens::Scale(button, 1.0f, 2.0f).SetEase(Ease::OutElastic));
    seq.SetTarget(button);
}

// Starts several strands at once: the base and the box fade away, the hall bars return after 0.1 s
// and the items fly. FinishAll ends them all 4 s later.
void UIWelcome::onClickOk() {
    // The counters go to 0 now, because the items' arrival rolls them up from there.
    if (ticketText) ticketText->SetText("0");
    if (itemText) itemText->SetText("0");
    PlayPopupSound(1, "littleButton_click");
    PlayPopupSound(1, "close_click");
    SetShown(renwu, false);
    SetShown(tuzi, false);
    // Hiding the button also keeps a second press from starting the flights again.
    SetShown(btn_ok, false);
    if (top_info) {
        // The base starts to narrow after 0.8 s and paopaoOut follows 0.9 s later with a 0.8 s
        // fade, so this strand is over after about 2.5 s, before FinishAll.
        Tweens::Scale(top_info.get(), 0.3f, 0.8f).SetEase(Ease::OutBack).OnComplete(engine::WhileAlive(this, [this] {
            if (diban) Tweens::Size(diban.get(), {150, diban->sizeDelta().y}, 1.5f).SetEase(Ease::Linear);
            After(0.9f, &UIWelcome::paopaoOut);
        }));
        if (engine::CanvasGroup* group = GroupOf(top_info.get())) Tweens::Fade(group, 0, 0.8f).SetEase(Ease::InQuart);
    }
    if (bgImg) Tweens::Fade(bgImg.get(), 0, 0.9f);
    After(0.1f, &UIWelcome::CallMainShowIn);
    CallItemFly();
}

void UIWelcome::paopaoOut() {
    if (auto* image = PartOf<engine::Image>(diban)) Tweens::Fade(image, 0, 0.8f).SetEase(Ease::InQuart);
    // A CanvasGroup is used for the box so that its children fade with it.
    if (engine::CanvasGroup* group = GroupOf(tf_box ? tf_box->transform() : nullptr)) {
        Tweens::Fade(group, 0, 0.8f).SetEase(Ease::InQuart);
    }
}

void UIWelcome::CallMainShowIn() { gameObject()->SendMessageUpwards("MainShowIn"); }

// The items leave in reverse order. With eight items, 7 and 6 start after 0.1 s, 5 after 0.3 s and
// 0 after 1.3 s. A flight takes 1.4 s, so the last arrives at 2.7 s, ahead of FinishAll at 4 s.
// The wait table must grow with kItems.
void UIWelcome::CallItemFly() {
    static constexpr float kWaits[kItems] = {0.1f, 0.1f, 0.3f, 0.5f, 0.7f, 0.9f, 1.1f, 1.3f};
    if (!gameObject()->activeInHierarchy()) return;
    for (int i = 0; i < kItems; ++i) StartRoutine(WaitSecondsTemp(kWaits[i], kItems - 1 - i));
    After(4.0f, &UIWelcome::FinishAll);
}

// Both arguments are taken by value, so they live in the coroutine frame until the wait is over.
engine::Routine UIWelcome::WaitSecondsTemp(float seconds, int index) {
    co_await engine::Seconds(seconds);
    FlyItem(index);
}

// An empty item slot is passed over silently. Without a target the item stays where it is, and
// neither its counter nor the message follows.
void UIWelcome::FlyItem(int index) {
    engine::Transform* item = Item(index);
    if (!item) return;
    PlayPopupSound(1, "powerUp_fly");
    // kTicketItem has a destination of its own; all other items share fly_target.
    engine::Transform* target = index == kTicketItem ? ticketTarget.get() : fly_target.get();
    if (!target) {
        engine::Log::Warning("UIWelcome: 没有飞行目标 " + std::to_string(index));
        return;
    }
    // The path is in world coordinates because item and target may have different parents.
    const auto path = GlobalHelp::GetPathPoint(item->position(), target->position(), 0.34f, -3);
    SetShown(ChildAt(item, 2), true);
    Tweens::Path(item, path, 1.4f, engine::PathType::CatmullRom, 10)
        .SetEase(Ease::InCubic)
        .OnComplete(engine::WhileAlive(this, [this, index, end = path.back()] {
            SetShown(Item(index), false);
            PlayPopupSound(1, "icon_arrive", 0.5f);
            if (item_effect && allInfo) {
                engine::GameObject* effect = engine::Instantiate(item_effect.get(), allInfo.get());
                if (effect) {
                    effect->transform()->SetPosition(end);
                    effect->SetActive(true);
                }
            }
            // Only two of the items have a counter; the message below is sent for each arrival all
            // the same.
            if (index == kTicketItem) Roll(ticketText.get(), kTickets);
            if (index == kCounterItem) Roll(itemText.get(), kItemCount);
            BaseMessage added(GameMessageType::Welcom_AddItem);
            MessageDispatcher::GetInstance()->DispatchEvent(added);
        }));
    engine::Sequence grow = Tweens::CreateSequence();
    // Growing for 0.84 s and shrinking for 0.56 s add up to the 1.4 s of the flight and the turn.
    grow.Append(Tweens::Scale(item, 1.5f, 0.84f).SetEase(Ease::OutQuart));
    grow.Append(Tweens::Scale(item, 1.0f, 0.56f).SetEase(Ease::OutQuart));
    grow.SetTarget(item);
    Tweens::LocalRotate(item, {0, 0, -360}, 1.4f, engine::RotateMode::FastBeyond360).SetEase(Ease::Linear);
    if (engine::Text* label = Label(index)) Tweens::Fade(label, 0, 0.3f);
}

// The flag is set before the message goes up, so whatever BeginMainGUID starts already finds the
// gift marked as done.
void UIWelcome::FinishAll() {
    gameObject()->SetActive(false);
    GlobalHelp::bSecondEnter = true;
    gameObject()->SendMessageUpwards("BeginMainGUID");
}

// Covers the single references and both lists, entry by entry. A new reference field has to be
// added, or a clone keeps the one copied from its source.
void UIWelcome::RemapReferences(const engine::CloneMap& map) {
    bgImg = map.Map(bgImg);
    btn_ok = map.Map(btn_ok);
    for (engine::Ref<engine::Transform>* f : {&allInfo, &renwu, &tuzi, &top_info, &ticketTarget, &fly_target}) *f = map.Map(*f);
    tf_box = map.Map(tf_box);
    tf_boxGai = map.Map(tf_boxGai);
    diban = map.Map(diban);
    for (auto& item : itemList) item = map.Map(item);
    for (auto& label : itemTextList) label = map.Map(label);
    item_effect = map.Map(item_effect);
    ticketText = map.Map(ticketText);
    itemText = map.Map(itemText);
    TalkModel = map.Map(TalkModel);
}

}  // namespace bingo
