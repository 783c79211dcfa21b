// Script entry points of the tutorial: the masks and their click filter, the speech bubbles, the
// highlights, the roots of each scene and the persistent tutorial canvas.
#include "lua/LuaClass.h"

#include "engine/core/Component.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "hall/CircleGuidanceController.h"
#include "hall/GUID.h"
#include "hall/GUID_Rect.h"
#include "hall/GUID_Talk.h"
#include "hall/Guide.h"
#include "hall/GuideCanvasControl.h"
#include "hall/GuidanceEventPenetrate.h"
#include "hall/RectGuidanceController.h"

#include <functional>

namespace bingo {
namespace {

using engine::Component;

// The fields every bubble shares; callBack_finish reads as whether one is set.
template <class T>
lua::Class<T>& BubbleFields(lua::Class<T>& c) {
    // T must derive from GuideTalkBubble, whose members are named here once for the three bubble
    // classes. A script assigns a function to callBack_finish but reads back a bool, so a value
    // read earlier cannot serve to restore the old callback. WaitFinish is called on a T inside
    // the lambda, so a version declared in T is the one found, and whatever it returns is dropped.
    // The registration comes back by reference so that the caller can go on chaining.
    return c.template Base<Component>()
        .Field("tf_ren", &GuideTalkBubble::tf_ren)
        .Field("tf_pao", &GuideTalkBubble::tf_pao)
        .Field("talkText", &GuideTalkBubble::talkText)
        .Field("init_ren_pos", &GuideTalkBubble::init_ren_pos)
        .Property("callBack_finish", [](const T& b) { return static_cast<bool>(b.callBack_finish); },
                  [](T& b, std::function<void()> fn) { b.callBack_finish = std::move(fn); })
        .Method("WaitFinish", [](T& b) { b.WaitFinish(); });
}
// For bubbles that derive from GuideClickBubble. GUID_Talk goes through BubbleFields alone and so
// gets no clickButton, canClose or Hide.
template <class T>
lua::Class<T>& ClickFields(lua::Class<T>& c) {
    // BubbleFields runs first and already names Component as the base, so Base is not repeated
    // here.
    return BubbleFields(c)
        .Field("clickButton", &GuideClickBubble::clickButton)
        .Field("canClose", &GuideClickBubble::canClose)
        .Method("Hide", [](T& b) { b.Hide(); });
}
// The controller is looked up in T itself, so each highlight can bring a controller of its own
// type, while hand comes from the common GuideHighlight.
template <class T>
lua::Class<T>& HighlightFields(lua::Class<T>& c) {
    // Show is not among the shared methods; each highlight adds its own after this call.
    return c.template Base<Component>()
        .Field("controller", &T::controller)
        .Field("hand", &GuideHighlight::hand)
        .Method("ShowHand", [](T& h) { h.ShowHand(); })
        .Method("Hide", [](T& h) { h.Hide(); })
        .Method("Init", [](T& h) { h.Init(); });
}

}  // namespace

// The script names are strings written beside the member pointers. The compiler checks the pointer
// but not the string, so a C++ member can be renamed as long as its string stays, odd spelling
// included; a changed string breaks the scripts that use it.
BINGO_LUA_BINDING(Guide) {
    lua::Class<GuidanceEventPenetrate>("GuidanceEventPenetrate")
        .Base<Component>()
        .Field("_targetImage", &GuidanceEventPenetrate::_targetImage)
        .Method("SetTargetImage", &GuidanceEventPenetrate::SetTargetImage)
        .Method("IsRaycastLocationValid", [](const GuidanceEventPenetrate& f, engine::Vector2 p, engine::Camera* cam) {
            // The lambda's signature settles what a script passes: the point by value, then a
            // camera pointer that is handed on unchanged.
            return f.IsRaycastLocationValid(p, cam);
        });
    // One radius and one velocity serve the circle, where the rectangle below has a value for each
    // axis. Init is bound for this controller and not for the rectangle's.
    lua::Class<CircleGuidanceController>("CircleGuidanceController")
        .Base<Component>()
        .Field("Target", &CircleGuidanceController::Target)
        .Field("_radius", &CircleGuidanceController::_radius)
        .Field("_currentRadius", &CircleGuidanceController::_currentRadius)
        .Field("_shrinkTime", &CircleGuidanceController::_shrinkTime)
        .Field("_eventPenetrate", &CircleGuidanceController::_eventPenetrate)
        .Field("offset_value", &CircleGuidanceController::offset_value)
        .Field("_shrinkVelocity", &CircleGuidanceController::_shrinkVelocity)
        .Method("SetInfo", &CircleGuidanceController::SetInfo)
        .Method("Init", &CircleGuidanceController::Init)
        .Method("WorldToCanvasPos", &CircleGuidanceController::WorldToCanvasPos);
    // X and Y are separate fields throughout, so a script that changes the target or current
    // offset has to set both axes itself.
    lua::Class<RectGuidanceController>("RectGuidanceController")
        .Base<Component>()
        .Field("Target", &RectGuidanceController::Target)
        .Field("_targetOffsetX", &RectGuidanceController::_targetOffsetX)
        .Field("_targetOffsetY", &RectGuidanceController::_targetOffsetY)
        .Field("_currentOffsetX", &RectGuidanceController::_currentOffsetX)
        .Field("_currentOffsetY", &RectGuidanceController::_currentOffsetY)
        .Field("_shrinkTime", &RectGuidanceController::_shrinkTime)
        .Field("_eventPenetrate", &RectGuidanceController::_eventPenetrate)
        .Field("_shrinkVelocityX", &RectGuidanceController::_shrinkVelocityX)
        .Field("_shrinkVelocityY", &RectGuidanceController::_shrinkVelocityY)
        .Method("SetInfo", &RectGuidanceController::SetInfo)
        .Method("WorldToCanvasPos", &RectGuidanceController::WorldToCanvasPos);
    // The method is spelled WordToCanvasPos, without the l that both controllers above have; a
    // script must use the spelling of the class it holds.
    lua::Class<Guide>("Guide")
        .Base<Component>()
        .Field("target", &Guide::target)
        .Field("diameter", &Guide::diameter)
        .Field("current", &Guide::current)
        .Field("screenW", &Guide::screenW)
        .Field("screenH", &Guide::screenH)
        .Field("widScale", &Guide::widScale)
        .Field("yVelocity", &Guide::yVelocity)
        .Method("WordToCanvasPos", &Guide::WordToCanvasPos);

    // The registration needs a named variable because BubbleFields takes a non-const reference, to
    // which a temporary cannot bind.
    lua::Class<GUID_Talk> talk("GUID_Talk");
    // The shared members are registered first, then those of this class are chained on the
    // returned reference.
    BubbleFields(talk)
        .Method("ShowText", &GUID_Talk::ShowText)
        .Method("ShowPlayBtnText", &GUID_Talk::ShowPlayBtnText)
        .Method("CreateRenWu", &GUID_Talk::CreateRenWu)
        .Method("Init", &GUID_Talk::Init);
    lua::Class<GUID_Garden_Talk> garden("GUID_Garden_Talk");
    // Init and CreateRenWu are bound from the class itself and not by the helpers. GUID_Ready_Talk
    // below gets no CreateRenWu, so script code meant for every bubble cannot count on it.
    ClickFields(garden)
        .Method("ShowGardenText", &GUID_Garden_Talk::ShowGardenText)
        .Method("CreateRenWu", &GUID_Garden_Talk::CreateRenWu)
        .Method("Init", &GUID_Garden_Talk::Init);
    lua::Class<GUID_Ready_Talk> ready("GUID_Ready_Talk");
    // Of the three bubbles this one alone has a controller field and ShowRect bound.
    ClickFields(ready)
        .Field("controller", &GUID_Ready_Talk::controller)
        .Method("ShowText", &GUID_Ready_Talk::ShowText)
        .Method("ShowRect", &GUID_Ready_Talk::ShowRect)
        .Method("Init", &GUID_Ready_Talk::Init);

    lua::Class<GUID_Rect> rect("GUID_Rect");
    // The address of Show has to name a single function; a second overload would make it ambiguous
    // here and call for a cast or a lambda. OnlyShowHand is bound for the rectangle and not for
    // the circle.
    HighlightFields(rect).Method("Show", &GUID_Rect::Show).Method("OnlyShowHand", &GUID_Rect::OnlyShowHand);
    lua::Class<GUID_Circle> circle("GUID_Circle");
    HighlightFields(circle).Method("Show", &GUID_Circle::Show);

    // The lambda reads instans at each access, so a script gets the object current at that moment
    // and not one captured at registration. No setter is given, so a script cannot replace the
    // instance through this property.
    lua::Class<GUID>("GUID")
        .Base<Component>()
        .StaticProperty("instans", [] { return GUID::instans.get(); })
        .Field("talkGuid", &GUID::talkGuid)
        .Field("rectGuid", &GUID::rectGuid)
        .Field("circleGuid", &GUID::circleGuid);
    // This instans is a static of its own, apart from the one in GUID, so a script has to pick the
    // root that belongs to its scene.
    lua::Class<GUID_Garden>("GUID_Garden")
        .Base<Component>()
        .StaticProperty("instans", [] { return GUID_Garden::instans.get(); })
        .Field("talkGardenGuid", &GUID_Garden::talkGardenGuid)
        .Field("rectGuid", &GUID_Garden::rectGuid)
        .Field("circleGuid", &GUID_Garden::circleGuid)
        .Field("gUID_Ready_Talk", &GUID_Garden::gUID_Ready_Talk);
    // GUID_Garden has a gUID_Ready_Talk field too. Each root holds its own, and setting one leaves
    // the other as it is.
    lua::Class<ReadyGuide>("ReadyGuide")
        .Base<Component>()
        .StaticProperty("instans", [] { return ReadyGuide::instans.get(); })
        .Field("SelectCardBtnGuide", &ReadyGuide::SelectCardBtnGuide)
        .Field("StartGameBtnGuide", &ReadyGuide::StartGameBtnGuide)
        .Field("gUID_Ready_Talk", &ReadyGuide::gUID_Ready_Talk);

    // The positions are numbered 0, 1, 2, 4 and 5, so a script that builds the field name from a
    // counter has to step from 2 to 4. The static is called Instance here but instans in the three
    // scene roots above.
    lua::Class<GuideCanvasControl>("GuideCanvasControl")
        .Base<Component>()
        .StaticProperty("Instance", [] { return GuideCanvasControl::Instance.get(); })
        .Field("blackBg", &GuideCanvasControl::blackBg)
        .Field("NPCModel", &GuideCanvasControl::NPCModel)
        .Field("NPCSayKuangImage", &GuideCanvasControl::NPCSayKuangImage)
        .Field("SayText", &GuideCanvasControl::SayText)
        .Field("NPCPos0", &GuideCanvasControl::NPCPos0)
        .Field("NPCPos1", &GuideCanvasControl::NPCPos1)
        .Field("NPCPos2", &GuideCanvasControl::NPCPos2)
        .Field("NPCPos4", &GuideCanvasControl::NPCPos4)
        .Field("NPCPos5", &GuideCanvasControl::NPCPos5)
        .Field("isReadyToClickNext", &GuideCanvasControl::isReadyToClickNext)
        .Method("GetBlackBg", &GuideCanvasControl::GetBlackBg)
        .Method("SetTarget", &GuideCanvasControl::SetTarget)
        .Method("GetTarget", &GuideCanvasControl::GetTarget)
        .Method("HiddenAndResetNpcModelPos", &GuideCanvasControl::HiddenAndResetNpcModelPos);
}

}  // namespace bingo
