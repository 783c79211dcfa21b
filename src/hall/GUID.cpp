// The tutorial roots and the persistent tutorial canvas.
#include "hall/GUID.h"

#include "engine/assets/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "hall/GUID_Rect.h"
#include "hall/GUID_Talk.h"
#include "hall/Guide.h"
#include "hall/GuideCanvasControl.h"
#include "net/LobbyServices.h"

namespace bingo {
namespace {

// Registers the fields through which view templates wire up the three tutorial roots and the
// tutorial canvas, and implements their wake-up and cloning steps. The canvas is the larger part:
// Create builds it in code while it is inactive, and activating it lets Awake claim Instance and
// install the LobbyServices::SetGuideTarget hook. A target given to that hook passes through
// SetTarget to the Guide on blackBg, where GetTarget reads it back. OnDestroy undoes the claim,
// but only for the canvas that holds it.
[[maybe_unused]] const bool kGuid = engine::ComponentTypes::Define<GUID>("GUID", [](auto& t) {
    t.template Reference<GUID_Talk>("talkGuid", &GUID::talkGuid);
    t.template Reference<GUID_Rect>("rectGuid", &GUID::rectGuid);
    t.template Reference<GUID_Circle>("circleGuid", &GUID::circleGuid);
});
[[maybe_unused]] const bool kGarden = engine::ComponentTypes::Define<GUID_Garden>("GUID_Garden", [](auto& t) {
    t.template Reference<GUID_Garden_Talk>("talkGardenGuid", &GUID_Garden::talkGardenGuid);
    t.template Reference<GUID_Rect>("rectGuid", &GUID_Garden::rectGuid);
    t.template Reference<GUID_Circle>("circleGuid", &GUID_Garden::circleGuid);
    t.template Reference<GUID_Ready_Talk>("gUID_Ready_Talk", &GUID_Garden::gUID_Ready_Talk);
});
[[maybe_unused]] const bool kReady = engine::ComponentTypes::Define<ReadyGuide>("ReadyGuide", [](auto& t) {
    t.template Reference<GUID_Rect>("SelectCardBtnGuide", &ReadyGuide::SelectCardBtnGuide);
    t.template Reference<GUID_Rect>("StartGameBtnGuide", &ReadyGuide::StartGameBtnGuide);
    t.template Reference<GUID_Ready_Talk>("gUID_Ready_Talk", &ReadyGuide::gUID_Ready_Talk);
});
[[maybe_unused]] const bool kCanvas =
    engine::ComponentTypes::Define<GuideCanvasControl>("GuideCanvasControl", [](auto& t) {
        using Field = engine::Ref<engine::GameObject> GuideCanvasControl::*;
        // All nine fields have the same type, so a table of names and member pointers replaces
        // nine near-identical setters.
        const std::pair<const char*, Field> objects[] = {
            {"blackBg", &GuideCanvasControl::blackBg},   {"NPCModel", &GuideCanvasControl::NPCModel},
            {"NPCSayKuangImage", &GuideCanvasControl::NPCSayKuangImage}, {"SayText", &GuideCanvasControl::SayText},
            {"NPCPos0", &GuideCanvasControl::NPCPos0},   {"NPCPos1", &GuideCanvasControl::NPCPos1},
            {"NPCPos2", &GuideCanvasControl::NPCPos2},   {"NPCPos4", &GuideCanvasControl::NPCPos4},
            {"NPCPos5", &GuideCanvasControl::NPCPos5}};
        for (const auto& [name, field] : objects) {
            // The init-capture gives each setter its own copy of the member pointer, so it does
            // not depend on the loop variables.
            t.template Reference<engine::GameObject>(name, [field = field](GuideCanvasControl& c, engine::GameObject* go) { c.*field = go; });
        }
    });

}  // namespace

// A reference added to the class needs a line here too; without one a clone keeps the handle it
// was copied with.
void GUID::RemapReferences(const engine::CloneMap& map) {
    talkGuid = map.Map(talkGuid);
    rectGuid = map.Map(rectGuid);
    circleGuid = map.Map(circleGuid);
}

// The latest garden root to wake wins, whereas ReadyGuide keeps the first live one. The bubble
// also asks for its character on its first enable; CreateCharacter does nothing once tf_ren is
// set, so the second request adds no second character.
void GUID_Garden::Awake() {
    instans = this;
    if (talkGardenGuid) talkGardenGuid->CreateRenWu();
}

void GUID_Garden::RemapReferences(const engine::CloneMap& map) {
    talkGardenGuid = map.Map(talkGardenGuid);
    rectGuid = map.Map(rectGuid);
    circleGuid = map.Map(circleGuid);
    gUID_Ready_Talk = map.Map(gUID_Ready_Talk);
}

void ReadyGuide::RemapReferences(const engine::CloneMap& map) {
    SelectCardBtnGuide = map.Map(SelectCardBtnGuide);
    StartGameBtnGuide = map.Map(StartGameBtnGuide);
    gUID_Ready_Talk = map.Map(gUID_Ready_Talk);
}

// ---- the tutorial canvas -------------------------------------------------------------------------------

GuideCanvasControl* GuideCanvasControl::Create() {
    auto* canvas = engine::GameObject::CreateWith<engine::RectTransform>("GuideCanvas");
    canvas->SetActive(false);  // wakes with its parts in place
    canvas->AddComponent<engine::Canvas>()->SetSortingOrder(kSortingOrder);
    const auto child = [](const char* name, engine::GameObject* parent) {
        return engine::GameObject::CreateWith<engine::RectTransform>(name, parent->transform());
    };
    engine::GameObject* bg = child("blackBg", canvas);
    bg->AddComponent<engine::Image>();
    bg->AddComponent<Guide>();
    // Switched off on its own, so the dark layer stays hidden when the canvas is activated below.
    bg->SetActive(false);
    auto* control = canvas->AddComponent<GuideCanvasControl>();
    control->blackBg = bg;
    control->NPCModel = child("NPCModel", canvas);
    control->NPCSayKuangImage = child("NPCSayKuangImage", canvas);
    control->NPCSayKuangImage->AddComponent<engine::Image>();
    // A child of the speech frame, so hiding the frame hides the text with it.
    control->SayText = child("SayText", control->NPCSayKuangImage.get());
    control->SayText->AddComponent<engine::Text>();
    control->NPCPos0 = child("NPCPos0", canvas);
    control->NPCPos1 = child("NPCPos1", canvas);
    control->NPCPos2 = child("NPCPos2", canvas);
    control->NPCPos4 = child("NPCPos4", canvas);
    control->NPCPos5 = child("NPCPos5", canvas);
    canvas->SetActive(true);
    return control;
}

// One canvas lives across scenes. A later one destroys itself and returns before touching the
// hook, which keeps pointing at the first.
void GuideCanvasControl::Awake() {
    if (Instance && Instance.get() != this) {
        engine::Destroy(gameObject());
        return;
    }
    Instance = this;
    engine::DontDestroyOnLoad(gameObject());
    LobbyServices::SetGuideTarget = engine::WhileAlive(this, [this](engine::GameObject* target) { SetTarget(target); });
}

// Only the first enable makes the tutorial ready for a click; switching the canvas off and on
// later leaves isReadyToClickNext as it was.
void GuideCanvasControl::OnEnable() {
    if (enabledOnce_) return;
    enabledOnce_ = true;
    isReadyToClickNext = true;
}

// A duplicate rejected by Awake also ends here; without this check it would clear the handle and
// hook of the surviving canvas.
void GuideCanvasControl::OnDestroy() {
    if (Instance.get() != this) return;
    Instance = nullptr;
    LobbyServices::SetGuideTarget = nullptr;
}

// A null target is ignored, so the previous one stays and cannot be cleared this way.
void GuideCanvasControl::SetTarget(engine::GameObject* target) {
    if (!target) return;
    Guide* guide = blackBg ? blackBg->GetComponent<Guide>() : nullptr;
    if (!guide) {
        engine::Log::Warning("GuideCanvasControl.SetTarget: blackBg has no Guide");
        return;
    }
    guide->target = target;
}

// Null both when there is no Guide and when no target is set.
engine::GameObject* GuideCanvasControl::GetTarget() const {
    Guide* guide = blackBg ? blackBg->GetComponent<Guide>() : nullptr;
    return guide ? guide->target.get() : nullptr;
}

void GuideCanvasControl::HiddenAndResetNpcModelPos() {
    if (blackBg) blackBg->SetActive(false);
    // The character is moved back, not hidden. World positions are used, so the two objects need
    // not share a parent.
    if (NPCModel && NPCPos0) NPCModel->transform()->SetPosition(NPCPos0->transform()->position());
    if (NPCSayKuangImage) NPCSayKuangImage->SetActive(false);
    if (SayText) {
        if (auto* text = SayText->GetComponent<engine::Text>()) text->SetText("");
    }
}

void GuideCanvasControl::RemapReferences(const engine::CloneMap& map) {
    // Lists the same nine fields as the registration table; a new reference belongs in both.
    for (engine::Ref<engine::GameObject>* f : {&blackBg, &NPCModel, &NPCSayKuangImage, &SayText, &NPCPos0, &NPCPos1,
                                               &NPCPos2, &NPCPos4, &NPCPos5}) {
        *f = map.Map(*f);
    }
}

}  // namespace bingo
