// ScheduledTaps: parsing "PATH@SECONDS", the frame hook and the press at an object's centre.
#include "engine/input/ScheduledTaps.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"

#include <charconv>
#include <cmath>

namespace engine {
namespace {

// Keeps a list of timed taps and, from a hook in the input phase, turns each due one into a
// pointer move, a button press and a release in Input's queue. Parse builds the specs, Install
// stores them and starts the clock, and RunDue looks up the object and drops the tap once pressed.
// The raycast in Press serves only the log line; the events are queued whatever it hits.
struct Tap {
    TapSpec spec;
    bool waitingLogged = false;
};

struct State {
    std::vector<Tap> taps;
    // 0 means that no hook is registered; Install and ResetStatics both rely on this.
    std::uint64_t hook = 0;
    double start = 0;
};

State& S() {
    static State state;
    // A static initialiser runs once, so the reset hook is added at the first use of the state.
    // The comma expression merely gives the bool a value.
    static const bool kResetHook = (Engine::AddResetHook([] { ScheduledTaps::ResetStatics(); }), true);
    (void)kResetHook;
    return state;
}

void Press(const Tap& tap, GameObject* go) {
    const Vector2 point = ScheduledTaps::ScreenPointOf(go);
    std::string hit = "nothing";
    if (EventSystem* events = EventSystem::current()) {
        const RaycastResult top = events->RaycastTop(point);
        if (top.isValid()) hit = "\"" + top.gameObject->name() + "\"";
    } else {
        hit = "nothing (no event system)";
    }
    Log::Info("tap \"" + tap.spec.path + "\" at (" + std::to_string(point.x) + ", " + std::to_string(point.y) +
              "): the press hits " + hit);
    // The move goes first so that the button goes down at the new point. Down and up are queued
    // together, and Input::NewFrame spreads them over two frames.
    Input::SetMousePosition(point);
    Input::MouseDown(0);
    Input::MouseUp(0);
}

void RunDue() {
    State& s = S();
    const double now = Time::unscaledTime() - s.start;
    for (auto it = s.taps.begin(); it != s.taps.end();) {
        // The list is in the order of installation, not of time, so a tap that isn't due must not
        // end the search.
        if (it->spec.seconds > now) {
            ++it;
            continue;
        }
        GameObject* go = GameObject::Find(it->spec.path);
        if (!go || !go->activeInHierarchy()) {
            if (!it->waitingLogged) {
                it->waitingLogged = true;
                Log::Info("tap \"" + it->spec.path + "\": waiting for the object to be shown");
            }
            // A tap waiting for its object doesn't hold up the taps after it.
            ++it;
            continue;
        }
        Press(*it, go);
        it = s.taps.erase(it);
        break;  // one press a frame, so that each press gets its own down and up
    }
}

}  // namespace

std::optional<TapSpec> ScheduledTaps::Parse(const std::string& text, std::string* error) {
    auto fail = [error](std::string why) -> std::optional<TapSpec> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    TapSpec spec;
    const auto at = text.rfind('@');
    spec.path = at == std::string::npos ? text : text.substr(0, at);
    if (spec.path.empty()) return fail("--tap needs an object path, not \"" + text + "\"");
    if (at != std::string::npos) {
        const std::string t = text.substr(at + 1);
        double seconds = -1;
        auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), seconds);
        // from_chars stops at the first character it can't use, so the ptr test is what refuses
        // "2s". It also accepts "inf" and "nan", hence isfinite.
        if (t.empty() || ec != std::errc() || ptr != t.data() + t.size() || !std::isfinite(seconds) || seconds < 0) {
            return fail("--tap time must be a number of seconds of at least 0, not \"" + t + "\"");
        }
        spec.seconds = seconds;
    }
    return spec;
}

void ScheduledTaps::Install(std::vector<TapSpec> taps) {
    State& s = S();
    for (auto& t : taps) s.taps.push_back({std::move(t), false});
    // A later call adds its taps but keeps the first start time, so their seconds count from the
    // first Install until a reset.
    if (s.hook == 0) {
        s.start = Time::unscaledTime();
        s.hook = Engine::AddFrameHook(FramePhase::Input, [] { RunDue(); }, "scheduled taps", -150);
    }
    // Without this, the first press could add Input's hook from inside a running frame hook.
    Input::Install();
}

std::size_t ScheduledTaps::Pending() { return S().taps.size(); }

Vector2 ScheduledTaps::ScreenPointOf(const GameObject* go) {
    if (const auto* rect = dynamic_cast<const RectTransform*>(go->transform())) {
        const auto corners = rect->GetWorldCorners();
        // The midpoint of two opposite corners: (0,0) and (100,40) give (50,20). It is the centre
        // for a rotated rectangle as well.
        const Vector3 centre{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2, 0};
        return RectTransformUtility::WorldToScreenPoint(centre);
    }
    const Vector3 p = go->transform()->position();
    return {p.x, p.y};
}

void ScheduledTaps::ResetStatics() {
    State& s = S();
    if (s.hook != 0) Engine::RemoveFrameHook(s.hook);
    s.hook = 0;
    s.taps.clear();
    s.start = 0;
}

}  // namespace engine
