// Helper's fonts of the current language, and the pop-open and press tweens of popups and buttons.
#include "startup/Helper.h"

#include "config/GameSetting.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Font.h"
#include "content/BundleAssets.h"

namespace bingo {

namespace {

// Sits on the object of the running guarded bounce: when the object is destroyed its tweens die silently,
// so the guard gives the application-wide flag back itself.
class PressGuard : public engine::Component {
public:
    // Number of the bounce last started on this object. A guard stays on its object after its
    // bounce, so when that object is destroyed later an old number tells that the flag now belongs
    // to another bounce.
    std::uint64_t bounce = 0;
    std::unique_ptr<engine::Component> Clone() const override { return nullptr; }
    void OnDestroy() override;
};

std::uint64_t currentGuardedBounce = 0;

// Reached from completion, kill and destruction alike, several times for one bounce if need be. A
// number that is no longer the newest changes nothing, so a late end can't release the flag during
// a newer bounce.
void EndGuardedBounce(std::uint64_t bounce) {
    if (bounce == currentGuardedBounce) Helper::isReadToClickBig = true;
}

void PressGuard::OnDestroy() { EndGuardedBounce(bounce); }

// Moves x and y away from zero, so a mirrored object grows too: (1, 1, 1) becomes (1.2, 1.2, 1)
// and (-1, 1, 1) becomes (-1.2, 1.2, 1).
engine::Vector3 Pressed(engine::Vector3 s) {
    return {s.x + (s.x < 0 ? -0.2f : 0.2f), s.y + (s.y < 0 ? -0.2f : 0.2f), s.z};
}

// Up in 0.1 s, then back to the remembered scale in 0.1 s, bounce-out.
engine::Sequence Bounce(engine::Transform* t) {
    const engine::Vector3 scale = t->localScale();
    engine::Sequence seq = engine::Tweens::CreateSequence();
    seq.Append(engine::Tweens::Scale(t, Pressed(scale), 0.1f).SetEase(engine::Ease::OutBounce, 2.2f, 0.0f));
    seq.Append(engine::Tweens::Scale(t, scale, 0.1f).SetEase(engine::Ease::OutBounce, 2.2f, 0.0f));
    seq.SetTarget(t);
    return seq;
}

// Overwrites the scale at once, so a caller that wants the former scale as endScale has to read it
// before the call, as both overloads below do.
engine::Tween OpenTween(engine::GameObject* go, float endScale) {
    if (!go) return {};
    engine::Transform* t = go->transform();
    t->SetLocalScale({0.3f, 0.3f, 0.3f});
    return engine::Tweens::Scale(t, endScale, 0.7f).SetEase(engine::Ease::OutElastic, 1.7f, 0.0f);
}

}  // namespace

std::shared_ptr<engine::Font> Helper::LoadFont(const std::string& fontName) {
    if (!GameSetting::languageModel) return nullptr;
    return engine::AssetCast<engine::Font>(
        BundleAssets::Load(GameSetting::FontBundlePath(GameSetting::languageModel->Name), fontName, "Font"));
}

void Helper::UIOpenTweener(engine::GameObject* go) { UIOpenTweenerWithReturn(go); }

engine::Tween Helper::UIOpenTweenerWithReturn(engine::GameObject* go) {
    return OpenTween(go, go ? go->transform()->localScale().x : 1.0f);
}

engine::Tween Helper::UIOpenTweenerWithReturn(engine::GameObject* go, bool useOldScale) {
    return OpenTween(go, go && useOldScale ? go->transform()->localScale().x : 1.0f);
}

void Helper::ButtonClickTweener(engine::GameObject* go) {
    if (!go) return;
    const float now = engine::Time::realtimeSinceStartup();
    if (now - lastClick < kPressDebounceSeconds) return;
    // A refused press doesn't restart the wait: of presses at 10.0, 10.2 and 10.4 s the first and
    // third bounce.
    lastClick = now;
    Bounce(go->transform());
}

void Helper::ButtonClickTweenerWithSeq(engine::GameObject* go) {
    if (!go) return;
    const float now = engine::Time::realtimeSinceStartup();
    if (!isReadToClickBig || now - lastClick2 < kPressDebounceSeconds) return;
    lastClick2 = now;
    const std::uint64_t bounce = ++currentGuardedBounce;
    PressGuard* guard = go->GetComponent<PressGuard>();
    if (!guard) guard = go->AddComponent<PressGuard>();
    guard->bounce = bounce;
    isReadToClickBig = false;
    // The callbacks hold just the number, neither this helper nor the object, so they may run
    // after both are gone.
    Bounce(go->transform()).OnComplete([bounce] { EndGuardedBounce(bounce); }).OnKill([bounce] {
        EndGuardedBounce(bounce);
    });
}

}  // namespace bingo
