// The end-of-round reward chest.
#include "room/BoxAniControl.h"

#include "base/Player.h"
#include "content/ABManager.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "net/Package.h"
#include "room/RoomEffects.h"
#include "ui/AppAudio.h"
#include "ui/utilAni.h"

namespace bingo {

namespace {

using engine::Ease;
using engine::GameObject;
using engine::Tweens;
using engine::Vector3;

// Plays the end-of-round reward as a chain of timed stages: StartAni, ShowBoxAni, ItemFly,
// ShowTicketAni, TicketFly and at last JumpSceneWhenGameOver. A stage starts its successor from a
// tween's completion or from After, so a broken link stops the rest of the show. Callbacks hold a
// Ref to the control because it may be destroyed while tweens run. The small lookup helpers pass
// null along, which lets a missing scene object cost its own effect and a log line.
constexpr const char* kItemFlyEffect = "effect/2020/11.13/item_fly";

// Logs a missing object by path and returns null. A null root is reported the same way, so nested
// lookups log once per failed step.
GameObject* Child(GameObject* root, const char* path) {
    GameObject* go = root ? root->FindChild(path) : nullptr;
    if (!go) engine::Log::Error(std::string("BoxAniControl: 没有 ") + (root ? root->name() + "/" : "") + path);
    return go;
}
engine::Transform* Tf(GameObject* go) { return go ? go->transform() : nullptr; }
engine::Image* Img(GameObject* go) { return go ? go->GetComponent<engine::Image>() : nullptr; }
engine::Text* Txt(GameObject* go) { return go ? go->GetComponent<engine::Text>() : nullptr; }
// Null when there are too few children, without a log line; index must not be negative.
GameObject* Nth(GameObject* go, int index) { return go && index < go->childCount() ? go->GetChild(index) : nullptr; }

void Sound(const char* name) {
    if (AppAudio* audio = AppAudio::Get()) audio->PlayNewAudio(1, name, false, 100);
}
void Show(GameObject* go, bool on) {
    if (go) go->SetActive(on);
}
void FadeTo(engine::Graphic* g, float alpha, float seconds) {
    if (g) Tweens::Fade(g, alpha, seconds).SetEase(Ease::Linear);
}

}  // namespace

void BoxAniControl::JumpSceneWhenGameOver() {
    engine::Log::Info("LoadScene  Ready   JumpScene");
    ABManager::DestoryGameResABWithGameId(Player::gameId);
    engine::SceneManager::LoadScene("Ready");
}

void BoxAniControl::Awake() {
    // The small starting scale is what the later tweens to 1 grow from.
    for (GameObject* go : {rootObj.get(), boxModel.get(), ticketModel.get()})
        if (go) go->transform()->SetLocalScale({0.3f, 0.3f, 0.3f});
    // Child 2 of the counter holds the number that OneItemFly reads back and raises by one per
    // arrival: from 1235, three arrivals give 1238.
    if (engine::Text* count = Txt(Nth(itemTargetObj.get(), 2))) count->SetText("1235");
}

void BoxAniControl::After(float seconds, std::function<void()> fn) {
    engine::Ref<BoxAniControl> self(this);
    Tweens::CreateSequence()
        .AppendInterval(seconds)
        .AppendCallback([self, fn] {
            // Tests the control just before the call, so functions given to After use self without
            // a test of their own. Tween completions nested inside them run later and need their
            // own.
            if (self) fn();
        })
        .SetTarget(gameObject());
}

void BoxAniControl::Rabbit(int state) {
    if (tuZiAni) tuZiAni->SetInteger("State", state);
}

engine::Routine BoxAniControl::my() {
    co_await engine::Seconds(10.0f);
    StartAni();
}

void BoxAniControl::StartAni() {
    Sound("reward_apper");
    Show(blackBgObj.get(), true);
    engine::Ref<BoxAniControl> self(this);
    Tweens::Scale(Tf(rootObj.get()), 1, 0.15f).SetEase(Ease::OutBack).OnComplete([self] {
        if (!self) return;
        GameObject* root = self->rootObj.get();
        GameObject* yuan = Child(root, "YuanImage");
        Tweens::Scale(Tf(yuan), 1, 1).SetEase(Ease::OutBack);
        Tweens::Scale(Tf(Child(root, "TuZi_RawImage")), 1, 1).SetEase(Ease::InOutBack);
        Tweens::Scale(Tf(Child(root, "BounsImage")), 1, 1).SetEase(Ease::InOutBack);
        RoomEffects::Show("effect/2020/11.13/bonus_fireworksnew", yuan);
        self->Rabbit(2);
        // Both waits start together: after one second the rabbit returns to state 0 and the chest
        // appears. Rabbit state 2 therefore lasts one second.
        self->After(1, [self] { self->Rabbit(0); });
        self->After(1, [self] { self->ShowBoxAni(); });
    });
}

void BoxAniControl::ShowBoxAni() {
    Sound("chest_open");
    FadeTo(Img(Child(rootObj.get(), "GuangImg")), 1, 0.5f);
    GameObject* closeModel = Child(boxModel.get(), "CloseBoxModel");
    GameObject* closeBox = Child(closeModel, "CloseBox");
    // Tilted before the tween is built, so that the rotation to 0 below has 35 degrees to swing
    // back through.
    if (closeBox) closeBox->transform()->SetLocalEulerAngles({0, 0, -35});
    Show(closeModel, true);
    engine::Ref<BoxAniControl> self(this);
    auto seq = Tweens::CreateSequence();
    seq.Insert(0, Tweens::Scale(Tf(boxModel.get()), 1, 0.3f).SetEase(Ease::OutCubic));
    seq.Insert(0, Tweens::Scale(Tf(closeBox), 1, 1).SetEase(Ease::OutElastic));
    seq.Insert(0, Tweens::LocalRotate(Tf(closeBox), {0, 0, 0}, 1).SetEase(Ease::OutElastic));
    seq.Insert(0, Tweens::Scale(Tf(Child(closeModel, "YuanImage")), 1, 2).SetEase(Ease::InOutBack));
    // The closed box settles during the first second, rests, and from 2 s shakes for 0.8 s while
    // being squashed.
    seq.Insert(2, Tweens::ShakePosition(Tf(closeBox), 0.8f, {10, 10, 10}, 10, 90, false, true));
    seq.Insert(2, Tweens::Scale(Tf(closeBox), Vector3{1.2f, 0.8f, 1}, 1.5f).SetEase(Ease::Linear));
    // 2.8 s is the end of the shake (2 + 0.8). The squash would last until 3.5 s, but the closed
    // model is hidden here.
    seq.InsertCallback(2.8f, [self] {
        if (!self) return;
        GameObject* openModel = Child(self->boxModel.get(), "OpenBoxModel");
        GameObject* openBox = Child(openModel, "OpenBox");
        // The open box starts at the scale the squash was heading for and springs back to 1 in one
        // second, so ItemFly begins about 3.8 s after the chest appeared.
        if (openBox) openBox->transform()->SetLocalScale({1.2f, 0.8f, 1});
        Show(Child(self->boxModel.get(), "CloseBoxModel"), false);
        Show(openModel, true);
        Sound("double_hint");
        Tweens::Scale(Tf(openBox), 1, 1).SetEase(Ease::OutElastic).OnComplete([self] {
            if (self) self->ItemFly();
        });
    });
    seq.SetTarget(gameObject());
}

// Fades the counter's own image, child 0 (the icon that items fly to) and child 2 (the number)
// together; a part without its graphic is skipped.
void BoxAniControl::ItemCounterFade(float alpha) {
    GameObject* counter = itemTargetObj.get();
    FadeTo(Img(counter), alpha, 0.5f);
    FadeTo(Img(Nth(counter, 0)), alpha, 0.5f);
    FadeTo(Txt(Nth(counter, 2)), alpha, 0.5f);
}

// Items leave at 0, 1.5 and 3 s with 2, 1 and 0 left in the chest. At 4.5 s the box shrinks for
// 0.8 s, the counter then fades, and the rabbit moves at 5.8 s; the ticket follows at 6.8 s. The
// waits are fixed and do not listen for an arrival, so changing a flight's length means checking
// them too.
void BoxAniControl::ItemFly() {
    ItemCounterFade(1);
    engine::Ref<BoxAniControl> self(this);
    OneItemFly(item_1.get(), kItemFlyEffect, 2);
    After(1.5f, [self] {
        self->OneItemFly(self->item_2.get(), kItemFlyEffect, 1);
        self->After(1.5f, [self] {
            self->OneItemFly(self->item_3.get(), kItemFlyEffect, 0);
            self->After(1.5f, [self] {
                GameObject* openModel = Child(self->boxModel.get(), "OpenBoxModel");
                Tweens::Scale(Tf(Child(openModel, "OpenBox")), 0.2f, 0.8f).SetEase(Ease::InBack).OnComplete([self] {
                    if (!self) return;
                    Show(Child(self->boxModel.get(), "OpenBoxModel"), false);
                    self->ItemCounterFade(0);
                    self->After(0.5f, [self] {
                        self->Rabbit(2);
                        self->After(1, [self] { self->Rabbit(0); });
                        self->After(1, [self] { self->ShowTicketAni(); });
                    });
                });
            });
        });
    });
}

// left is the number still in the chest after this item, shown as "x2", "x1" and "x0". The item is
// the scene's own object, moved to the chest's mouth, grown from 0.2 to 1, flown to the counter
// and then hidden.
void BoxAniControl::OneItemFly(GameObject* item, const std::string& effectPath, std::int32_t left) {
    if (!item) {
        engine::Log::Error("BoxAniControl: OneItemFly 没有物品");
        return;
    }
    GameObject* openModel = Child(boxModel.get(), "OpenBoxModel");
    GameObject* showPos = Child(openModel, "ItemShowPos");
    item->transform()->SetLocalScale({0.2f, 0.2f, 0.2f});
    if (showPos) item->transform()->SetPosition(showPos->transform()->position());
    if (AppAudio* audio = AppAudio::Get()) audio->PlayAudio(1, "arrive_pet", false);
    item->SetActive(true);
    engine::Ref<BoxAniControl> self(this);
    // The item needs its own Ref, as it can be destroyed separately from the control.
    engine::Ref<GameObject> flying(item);
    Tweens::Scale(item->transform(), 1, 0.3f).SetEase(Ease::OutElastic).OnComplete([self, flying, effectPath, left] {
        if (!self || !flying) return;
        GameObject* icon = Nth(self->itemTargetObj.get(), 0);
        // Without an icon the flight ends where it began; the sequence still runs, so the item is
        // still counted and hidden.
        const Vector3 end = icon ? icon->transform()->position() : flying->transform()->position();
        auto seq = Tweens::CreateSequence();
        // The half-second pause goes in first, and CommonFlyAni gets this sequence to build on;
        // its result replaces seq, so the callbacks below belong to the whole flight.
        seq.AppendInterval(0.5f);
        seq = utilAni::CommonFlyAni(flying->transform(), flying->transform()->position(), end, 1, seq, 0.35f, 1, 1, 1,
                                    -360, true);
        seq.OnStart([self, flying, effectPath, left] {
            if (!self) return;
            Sound("icon_fly");
            RoomEffects::Show(effectPath, flying.get());
            GameObject* openModel = Child(self->boxModel.get(), "OpenBoxModel");
            GameObject* num = Child(openModel, "YuanImage/NumText");
            if (engine::Text* text = Txt(num)) text->SetText("x" + std::to_string(left));
            if (num) num->transform()->SetLocalPosition({0, 0, 0});
            if (left == 0) {
                engine::Ref<GameObject> model(openModel);
                // For the last item the "x0" badge stays half a second and then fades for one
                // second. After vouches for the control and not for the model, hence the test
                // inside.
                self->After(0.5f, [model] {
                    if (!model) return;
                    FadeTo(Img(model->FindChild("YuanImage")), 0, 1);
                    FadeTo(Txt(model->FindChild("YuanImage/NumText")), 0, 1);
                });
            }
        });
        seq.OnComplete([self, flying] {
            if (!self) return;
            Sound("icon_arrive");
            if (engine::Text* count = Txt(Nth(self->itemTargetObj.get(), 2))) {
                auto value = ParseInt32(count->text());
                if (!value) {
                    engine::Log::Error("BoxAniControl: 物品数量 \"" + count->text() + "\" 不是整数，按 0 计");
                    // Text that is not a number counts as 0, so the counter then shows 1 and goes
                    // on from there.
                    value = 0;
                }
                count->SetText(std::to_string(*value + 1));
            }
            RoomEffects::Show("effect/2020/11.13/item_arrive", Nth(self->itemTargetObj.get(), 0));
            if (flying) flying->SetActive(false);
        });
        seq.SetTarget(self->gameObject());
    });
}

void BoxAniControl::ShowTicketAni() {
    FadeTo(Img(ticketTargeObj.get()), 1, 0.5f);
    Show(ticketModel.get(), true);
    GameObject* ticketImage = Child(ticketModel.get(), "TicketImage");
    // Same tilt as the closed box: set first, so the rotation to 0 has something to undo.
    if (ticketImage) ticketImage->transform()->SetLocalEulerAngles({0, 0, -35});
    engine::Ref<BoxAniControl> self(this);
    auto seq = Tweens::CreateSequence();
    seq.Insert(0, Tweens::Scale(Tf(ticketModel.get()), 1, 0.3f).SetEase(Ease::OutCubic));
    if (engine::Image* target = Img(ticketTargeObj.get())) seq.Insert(0, Tweens::Fade(target, 1, 0.5f));
    seq.Insert(0, Tweens::Scale(Tf(ticketImage), 1, 1).SetEase(Ease::OutElastic));
    seq.Insert(0, Tweens::LocalRotate(Tf(ticketImage), {0, 0, 0}, 1).SetEase(Ease::OutElastic));
    seq.Insert(0, Tweens::Scale(Tf(Child(ticketModel.get(), "YuanImage")), 1, 2).SetEase(Ease::InOutBack));
    // The longest part is the 2 s growth of YuanImage, so the tickets start flying 2 s after the
    // model appears.
    seq.OnComplete([self] {
        if (self) self->TicketFly();
    });
    seq.SetTarget(gameObject());
}

// Tickets leave at 0, 1.5 and 3 s. At 3.5 s the whole panel shrinks for one second, then the
// ticket target fades for half a second, and the scene changes at about 5 s.
void BoxAniControl::TicketFly() {
    Sound("chest_open");
    engine::Ref<BoxAniControl> self(this);
    OneTicketFly(2);
    After(1.5f, [self] {
        self->OneTicketFly(1);
        self->After(1.5f, [self] {
            self->OneTicketFly(0);
            self->After(0.5f, [self] {
                Tweens::Scale(Tf(self->rootObj.get()), 0.2f, 1).SetEase(Ease::InBack).OnComplete([self] {
                    if (!self) return;
                    engine::Image* target = Img(self->ticketTargeObj.get());
                    // The scene change hangs on the completion of this fade, so ticketTargeObj
                    // must carry an Image for the chain to reach it.
                    if (!target) return;
                    Tweens::Fade(target, 0, 0.5f).OnComplete([self] {
                        if (!self) return;
                        Sound("windowUi_in");
                        JumpSceneWhenGameOver();
                    });
                });
            });
        });
    });
}

// Unlike the items, a ticket is a fresh copy of itemTicketObj, so one template serves the three
// flights. A missing object is logged and skips the flight, while TicketFly's timing goes on.
void BoxAniControl::OneTicketFly(std::int32_t left) {
    if (!itemTicketObj || !ticketTargeObj || !ticketModel) {
        engine::Log::Error("BoxAniControl: OneTicketFly 缺少票的对象");
        return;
    }
    GameObject* copy = engine::Instantiate(itemTicketObj.get(), ticketTargeObj->transform());
    // The copy is parented to the target, so it is moved to the ticket model first; the flight
    // below reads its start from this position.
    copy->transform()->SetPosition(ticketModel->transform()->position());
    copy->SetActive(true);
    engine::Ref<BoxAniControl> self(this);
    engine::Ref<GameObject> flying(copy);
    auto seq = utilAni::CommonFlyAni(copy->transform(), copy->transform()->position(),
                                     ticketTargeObj->transform()->position(), 1, {}, 0.35f, 2.4f, 0.3f, 1, -360, true);
    // The flight starts at once: what its start does is done here.
    Sound("powerUp_fly");
    RoomEffects::Show("effect/2020/11.13/dice_fly", copy);
    GameObject* num = Child(ticketModel.get(), "YuanImage/NumText");
    if (engine::Text* text = Txt(num)) text->SetText("x" + std::to_string(left));
    if (num) num->transform()->SetLocalPosition({0, 0, 0});
    // The last ticket hides the model's first child and fades the badge right away, without the
    // half-second wait of the last item.
    if (left == 0) {
        Show(Nth(ticketModel.get(), 0), false);
        FadeTo(Img(Child(ticketModel.get(), "YuanImage")), 0, 1);
        FadeTo(Txt(num), 0, 1);
    }
    seq.OnComplete([self, flying] {
        if (!self) return;
        Sound("icon_arrive");
        // The copy is switched off and not destroyed; it stays under ticketTargeObj as long as
        // that object lives.
        if (flying) flying->SetActive(false);
        RoomEffects::Show("effect/2020/11.13/ticket_setup", self->ticketTargeObj.get());
    });
    seq.SetTarget(gameObject());
}

}  // namespace bingo
