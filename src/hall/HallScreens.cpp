// The tutorial and popup entries of the hall screens, pointed at their widgets, and calls by component type
// name.
#include "hall/HallScreens.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "hall/GUID.h"
#include "hall/GUID_Rect.h"
#include "hall/GUID_Talk.h"
#include "hall/GuideCanvasControl.h"
#include "hall/UIAward.h"
#include "hall/UIWelcome.h"

#include <set>

namespace bingo {

namespace {
// Connects the hall screens to the tutorial, welcome and award widgets through replaceable
// function entries, and finds or runs components by type name. InstallEntries fills the entries
// with lambdas that look up the current widget at each call, and ResetStatics empties them again.
// This set, shared by the logging calls, remembers which missing names were already reported.
std::set<std::string>& Logged() {
    static std::set<std::string> names;
    return names;
}
}  // namespace

// insert().second is true just for a new name, so ten calls with "GUID.talkGuid" write one
// warning.
void HallScreens::LogMissing(const std::string& name) {
    if (Logged().insert(name).second) engine::Log::Warning("HallScreens: " + name + " 不可用");
}

// The probe is tested for being set, not called; running the entry stays with the caller.
bool HallScreens::Available(const std::function<void()>& probe, const std::string& name) {
    if (probe) return true;
    LogMissing(name);
    return false;
}

engine::Component* HallScreens::FindByTypeName(engine::GameObject* go, std::string_view typeName) {
    if (!go || !go->alive()) return nullptr;
    for (const auto& c : go->components()) {
        if (c && c->alive() && c->TypeName() == typeName) return c.get();
    }
    return nullptr;
}

// A null or dead object ends up in the same error path as a missing component. Unlike LogMissing,
// each failure is logged.
bool HallScreens::RunOn(engine::GameObject* go, std::string_view typeName, std::string_view operation) {
    engine::Component* c = FindByTypeName(go, typeName);
    if (c && c->RunOperation(operation)) return true;
    // The ending tells the two failures apart: the component exists but did not run the operation,
    // or there is no such component.
    engine::Log::Error(std::string("HallScreens: ") + std::string(typeName) + "." + std::string(operation) +
                       (c ? " 没有这个操作" : " 不存在"));
    return false;
}

void HallScreens::InstallEntries() {
    GuideBlackBgActive = [] {
        GuideCanvasControl* canvas = GuideCanvasControl::Instance.get();
        return canvas && canvas->blackBg && canvas->blackBg->activeSelf();
    };
    // Without a bubble, finish is dropped uncalled, so a step that waits for it does not go on.
    TalkShowText = [](const std::string& text, std::function<void()> finish) {
        GUID* guide = GUID::instans.get();
        if (guide && guide->talkGuid) guide->talkGuid->ShowText(text, std::move(finish));
        else LogMissing("GUID.talkGuid");
    };
    // The bubble takes a 2D offset, so z is discarded; the null is the absent finish callback.
    TalkShowTextAt = [](engine::GameObject* target, engine::Vector3 offset, const std::string& text) {
        GUID* guide = GUID::instans.get();
        if (guide && guide->talkGuid) guide->talkGuid->ShowPlayBtnText(text, target, {offset.x, offset.y}, nullptr);
        else LogMissing("GUID.talkGuid");
    };
    // The target needs an Image of its own. A null target or one without an Image is logged under
    // the same name as a missing circle.
    CircleShow = [](engine::GameObject* target, engine::Vector3 handOffset, float radius, bool showHand) {
        GUID* guide = GUID::instans.get();
        engine::Image* image = target ? target->GetComponent<engine::Image>() : nullptr;
        if (guide && guide->circleGuid && image) guide->circleGuid->Show(image, handOffset, radius, showHand);
        else LogMissing("GUID.circleGuid");
    };
    // Silent when there is no circle, since nothing needs hiding then.
    CircleHide = [] {
        GUID* guide = GUID::instans.get();
        if (guide && guide->circleGuid) guide->circleGuid->Hide();
    };
    // Tells that the GUID instance exists, not that its bubble or circle is set.
    GuideAlive = [] { return bool(GUID::instans); };
    // A null component or one of another type fails the cast and is ignored without a log line.
    SetWelcomeTargets = [](engine::Component* c, engine::Transform* ticketTarget, engine::Text* ticketText,
                           engine::Transform* flyTarget, engine::Text* itemText) {
        auto* welcome = dynamic_cast<UIWelcome*>(c);
        if (!welcome) return;
        welcome->ticketTarget = ticketTarget;
        welcome->ticketText = ticketText;
        welcome->fly_target = flyTarget;
        welcome->itemText = itemText;
    };
    WelcomeShowIn = [](engine::Component* c) {
        if (auto* welcome = dynamic_cast<UIWelcome*>(c)) welcome->ShowIn();
    };
    AwardShowIn = [](engine::Component* c, engine::GameObject* opener) {
        if (auto* award = dynamic_cast<UIAward*>(c)) award->ShowIn(opener);
    };
}

// Clearing the logged names as well lets a missing widget be reported again after the reset.
void HallScreens::ResetStatics() {
    GuideBlackBgActive = nullptr;
    TalkShowText = nullptr;
    TalkShowTextAt = nullptr;
    CircleShow = nullptr;
    CircleHide = nullptr;
    GuideAlive = nullptr;
    SetWelcomeTargets = nullptr;
    WelcomeShowIn = nullptr;
    AwardShowIn = nullptr;
    Logged().clear();
}

}  // namespace bingo
