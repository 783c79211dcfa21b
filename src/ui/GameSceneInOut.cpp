// The room screen's frame pieces sliding in and out.
#include "ui/GameSceneInOut.h"

#include "engine/assets/ComponentTypes.h"
#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"
#include "net/PackCommand.h"
#include "ui/GlobalHelp.h"

#include <optional>

namespace bingo {

// Room screen templates carry it with their pieces and markers by path.
[[maybe_unused]] const bool kGameSceneInOutType = engine::ComponentTypes::Define<GameSceneInOut>("GameSceneInOut", [](auto& t) {
    t.Reference("top", &GameSceneInOut::top);
    t.Reference("left", &GameSceneInOut::left);
    t.Reference("right", &GameSceneInOut::right);
    t.Reference("top_PosObj", &GameSceneInOut::top_PosObj);
    t.Reference("left_PosObj", &GameSceneInOut::left_PosObj);
    t.Reference("right_PosObj", &GameSceneInOut::right_PosObj);
    t.Member("distance", &GameSceneInOut::distance);
    t.Member("speed", &GameSceneInOut::speed);
});

namespace {

using engine::Vector3;

// The resting position of a piece: its marker's local position; none without a marker.
std::optional<Vector3> MarkerPos(const engine::Ref<engine::Transform>& marker) {
    if (auto* m = marker.get()) return m->localPosition();
    return std::nullopt;
}

void Move(const engine::Ref<engine::Transform>& piece, std::optional<Vector3> to, float duration) {
    // A missing piece or marker skips only that piece; the others still move.
    if (auto* t = piece.get(); t && to) engine::Tweens::LocalMove(t, *to, duration).SetEase(engine::Ease::InOutBack);
}

}  // namespace

void GameSceneInOut::Awake() {
    NetEventHandler::AddNetEvent(PackCommand::CC_UIOut, PackageEventHandler::Bind(this, &GameSceneInOut::UIOut));
    NetEventHandler::AddNetEvent(PackCommand::CC_UIIn, PackageEventHandler::Bind(this, &GameSceneInOut::UIIn));
    registered_ = true;
}

void GameSceneInOut::OnDestroy() {
    // The flag limits removal to an object whose Awake subscribed the handlers.
    if (!registered_) return;
    NetEventHandler::RomoveNetEvent(PackCommand::CC_UIOut, PackageEventHandler::Bind(this, &GameSceneInOut::UIOut));
    NetEventHandler::RomoveNetEvent(PackCommand::CC_UIIn, PackageEventHandler::Bind(this, &GameSceneInOut::UIIn));
    registered_ = false;
}

void GameSceneInOut::Start() {
    if (speed > 0) {
        // With distance 300 and speed 600 a slide in takes 0.5 s. The check above prevents
        // division by zero and negative durations.
        time = distance / speed;
    } else {
        engine::Log::Error("GameSceneInOut: " + gameObject()->name() + " speed 不大于 0，直接移动");
        time = 0;
    }
    // Pieces must be outside before the delayed slide in, or they would sit in view during the
    // wait.
    PlaceOut();
    StartRoutine(WaitAndInAni());
}

void GameSceneInOut::PlaceOut() {
    auto place = [](const engine::Ref<engine::Transform>& piece, std::optional<Vector3> at) {
        if (auto* t = piece.get(); t && at) t->SetLocalPosition(*at);
    };
    // Targets are computed from the markers, not from the pieces' current places, so repeated
    // slides do not drift and an interrupted one still has the right goal.
    auto up = MarkerPos(top_PosObj);
    auto l = MarkerPos(left_PosObj);
    auto r = MarkerPos(right_PosObj);
    // Each piece leaves towards its own side: a left marker at x -500 with distance 300 puts the
    // piece at -800.
    if (up) up->y += distance;
    if (l) l->x -= distance;
    if (r) r->x += distance;
    place(top, up);
    place(left, l);
    place(right, r);
}

engine::Routine GameSceneInOut::WaitAndInAni() {
    co_await engine::Seconds(3.0f);
    InAni();
}

void GameSceneInOut::InAni() {
    Move(top, MarkerPos(top_PosObj), time);
    auto l = MarkerPos(left_PosObj);
    // Shifts the left piece's resting place to the right in proportion to the aspect ratio: 120
    // units at 1.7777778, and 120 * 2 / 1.7777778 = 135 at 2.0. The outside positions do not
    // include this shift.
    if (l && GlobalHelp::IsLiuHai()) l->x += static_cast<float>(120.0 * GlobalHelp::ScreenAspect() / 1.7777778);
    Move(left, l, time);
    Move(right, MarkerPos(right_PosObj), time);
}

void GameSceneInOut::OutAni() {
    auto up = MarkerPos(top_PosObj);
    auto l = MarkerPos(left_PosObj);
    auto r = MarkerPos(right_PosObj);
    if (up) up->y += distance;
    if (l) l->x -= distance;
    if (r) r->x += distance;
    // Sliding out takes half as long as sliding in, so a time of 0.5 s becomes 0.25 s.
    Move(top, up, time * 0.5f);
    Move(left, l, time * 0.5f);
    Move(right, r, time * 0.5f);
}

void GameSceneInOut::UIIn(const PackagePtr&) { InAni(); }
void GameSceneInOut::UIOut(const PackagePtr&) { OutAni(); }

}  // namespace bingo
