// One panel sliding in and out.
#include "ui/InOutControl.h"

#include "engine/assets/ComponentTypes.h"
#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"
#include "net/PackCommand.h"
#include "base/Player.h"

namespace bingo {

// Moves a panel between a resting position and an outside position, both worked out once in Start
// from the placed position, the direction and the distance. Awake subscribes UIIn and UIOut, which
// ignore the package and forward to InAni and OutAni; OnDestroy takes the subscriptions off again.
// Both animations read the positions and the time that Start sets.
[[maybe_unused]] const bool kInOutControlType = engine::ComponentTypes::Define<InOutControl>("InOutControl", [](auto& t) {
    t.Enum("_InOutDirection",
           {{"Left", InOutDirection::Left}, {"Right", InOutDirection::Right}, {"Top", InOutDirection::Top},
            {"Bottom", InOutDirection::Bottom}},
           &InOutControl::_InOutDirection);
    t.Member("moveDistance", &InOutControl::moveDistance);
    t.Member("moveSpeed", &InOutControl::moveSpeed);
});

void InOutControl::Awake() {
    NetEventHandler::AddNetEvent(PackCommand::CC_UIOut, PackageEventHandler::Bind(this, &InOutControl::UIOut));
    NetEventHandler::AddNetEvent(PackCommand::CC_UIIn, PackageEventHandler::Bind(this, &InOutControl::UIIn));
    registered_ = true;
}

void InOutControl::OnDestroy() {
    // Without a completed Awake there is no subscription to take off.
    if (!registered_) return;
    NetEventHandler::RomoveNetEvent(PackCommand::CC_UIOut, PackageEventHandler::Bind(this, &InOutControl::UIOut));
    NetEventHandler::RomoveNetEvent(PackCommand::CC_UIIn, PackageEventHandler::Bind(this, &InOutControl::UIIn));
    registered_ = false;
}

void InOutControl::Start() {
    if (moveSpeed > 0) {
        // A distance of 90 at speed 45 gives 2 s in, and so 1 s out.
        time = moveDistance / moveSpeed;
    } else {
        engine::Log::Error("InOutControl: " + gameObject()->name() + " moveSpeed 不大于 0，直接移动");
        time = 0;
    }
    // Must be read before the panel is moved below, or the outside position would become the
    // resting one. With x 100, direction Left and moveDistance 250, outPos.x is -150.
    defaultPos = transform()->localPosition();
    outPos = defaultPos;
    switch (_InOutDirection) {
        case InOutDirection::Left: outPos.x -= moveDistance; break;
        case InOutDirection::Right: outPos.x += moveDistance; break;
        case InOutDirection::Top: outPos.y += moveDistance; break;
        case InOutDirection::Bottom: outPos.y -= moveDistance; break;
    }
    // Placed outside at once, so the first slide-in starts from there.
    transform()->SetLocalPosition(outPos);
    if (Player::currentScene == PlayerCurrentScene::PlayerAtGameScene) StartRoutine(WaitAndInAni());
    else InAni();
}

engine::Routine InOutControl::WaitAndInAni() {
    co_await engine::Seconds(3.0f);
    InAni();
}

void InOutControl::InAni() {
    engine::Tweens::LocalMove(transform(), defaultPos, time).SetEase(engine::Ease::InOutBack);
}

void InOutControl::OutAni() {
    engine::Tweens::LocalMove(transform(), outPos, time * 0.5f).SetEase(engine::Ease::InOutBack);
}

void InOutControl::UIIn(const PackagePtr&) { InAni(); }
void InOutControl::UIOut(const PackagePtr&) { OutAni(); }

}  // namespace bingo
