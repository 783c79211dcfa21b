// Script entry points of the UI toolkit (the tween effect catalogue, panel slides, fade, screen fit and
// the shared helpers), the extra audio operations of the application object and the popup queue. Effects
// that are routines take the component to run on as their last argument; without one they run on the
// application object.
#include "lua/LuaClass.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Animator.h"
#include "engine/ui/AudioSource.h"
#include "engine/ui/Text.h"
#include "hall/MidCanvasControl.h"
#include "startup/GameManager.h"
#include "ui/CoverSceneEffectCanvasControl.h"
#include "ui/GameBGMusic.h"
#include "ui/GameSceneInOut.h"
#include "ui/GlobalHelp.h"
#include "ui/InOutControl.h"
#include "ui/ScreenFit.h"
#include "ui/UIFade.h"
#include "ui/utilAni.h"

#include <optional>

namespace bingo {

namespace {

using engine::Component;
using engine::Transform;
using engine::Vector3;

// Runs a compiled routine for a script on the given component, else on the application object.
void RunFor(Component* owner, engine::Routine routine, const char* what) {
    // The fallback is looked up at each call, so it follows whichever application object exists at
    // that moment.
    if (!owner) owner = GameManager::Instance.get();
    if (!owner) {
        // With neither a given component nor the application object, the routine is dropped: an
        // error is logged and the script carries on without an exception. The name passed as what
        // shows which effect was lost.
        engine::Log::Error(std::string("utilAni.") + what + ": 没有可运行协程的组件");
        return;
    }
    // The routine is moved into the component, which runs it from here on; this function returns
    // at once and does not wait for the effect to end.
    owner->StartRoutine(std::move(routine));
}

}  // namespace

BINGO_LUA_BINDING(UiToolkit) {
    // A handle on a tween sequence, as returned by Create and accepted by the flight effects
    // below. Kill takes an optional flag: s:Kill() passes false, the same as s:Kill(false).
    lua::Class<engine::Sequence>("Sequence")
        .Method("Play", [](engine::Sequence& s) { s.Play(); })
        .Method("Pause", [](engine::Sequence& s) { s.Pause(); })
        .Method("Restart", [](engine::Sequence& s) { s.Restart(); })
        .Method("Kill", [](engine::Sequence& s, std::optional<bool> complete) { s.Kill(complete.value_or(false)); })
        .Method("IsActive", [](const engine::Sequence& s) { return s.IsActive(); })
        .Method("IsPlaying", [](const engine::Sequence& s) { return s.IsPlaying(); })
        .StaticFunction("Create", []() -> engine::Sequence { return engine::Tweens::CreateSequence(); });

    // Two kinds of effect are registered. Those wrapped in RunFor are routines: they take the
    // owner as an extra last argument and return nothing to the script. Those bound directly run
    // as plain calls and hand back whatever the function returns, as the _Seq forms do. A new
    // effect that returns a Routine needs the RunFor wrapper, or nothing would start it.
    lua::Class<utilAni>("utilAni")
        .StaticField("btnClickTime", &utilAni::btnClickTime)
        .StaticFunction("JellyEffectY", &utilAni::JellyEffectY)
        .StaticFunction("ImageInEffect_Y",
                        [](Transform* tf, float wait, Vector3 s, Component* owner) {
                            // The routine is created first and then handed over, so the owner
                            // plays no part in building the effect, only in running it.
                            RunFor(owner, utilAni::ImageInEffect_Y(tf, wait, s), "ImageInEffect_Y");
                        })
        .StaticFunction("ImageInEffect1",
                        [](Transform* tf, float wait, Vector3 s, float r1, float r2, Component* owner) {
                            // The two extra numbers sit between the vector and the owner; the
                            // owner stays last, as for each routine effect here.
                            RunFor(owner, utilAni::ImageInEffect1(tf, wait, s, r1, r2), "ImageInEffect1");
                        })
        .StaticFunction("ImageInEffectWithOutAlpha",
                        [](Transform* tf, float wait, Vector3 s, Component* owner) {
                            // The version that runs on a component. The _Seq function registered
                            // next is a direct call and takes no owner argument from this wrapper.
                            RunFor(owner, utilAni::ImageInEffectWithOutAlpha(tf, wait, s), "ImageInEffectWithOutAlpha");
                        })
        .StaticFunction("ImageInEffectWithOutAlpha_Seq", &utilAni::ImageInEffectWithOutAlpha_Seq)
        .StaticFunction("ImageInEffect2",
                        [](Transform* tf, float wait, Vector3 s, Component* owner) {
                            // Shares its argument list with ImageInEffect_Y, so a script can swap
                            // one for the other by name alone.
                            RunFor(owner, utilAni::ImageInEffect2(tf, wait, s), "ImageInEffect2");
                        })
        .StaticFunction("ImageInEffect2_Seq", &utilAni::ImageInEffect2_Seq)
        .StaticFunction("ButtonClickEffect", &utilAni::ButtonClickEffect)
        .StaticFunction("ButtonEffect1", &utilAni::ButtonEffect1)
        .StaticFunction("ImageSpecialEffect1", &utilAni::ImageSpecialEffect1)
        .StaticFunction("UIInEffect", &utilAni::UIInEffect)
        .StaticFunction("UIInEffect2",
                        [](Transform* tf, float wait, Vector3 s, Component* owner) {
                            // Only this second form is a routine; UIInEffect above is bound
                            // directly and has no owner added to its arguments.
                            RunFor(owner, utilAni::UIInEffect2(tf, wait, s), "UIInEffect2");
                        })
        .StaticFunction("UIOutEffect", &utilAni::UIOutEffect)
        .StaticFunction("MainInAni", &utilAni::MainInAni)
        .StaticFunction("MainOutAni", &utilAni::MainOutAni)
        .StaticFunction("num_rollWithMainSeq", &utilAni::num_rollWithMainSeq)
        .StaticFunction("num_roll",
                        [](int first, int second, engine::Text* text, const std::string& head, const std::string& end) {
                            // The wrapper fixes the call at these five arguments and returns the
                            // result of num_roll to the script.
                            return utilAni::num_roll(first, second, text, head, end);
                        })
        .StaticFunction("Bezier", &utilAni::Bezier)
        .StaticFunction("CommonFlyAni",
                        [](Transform* tf, Vector3 a, Vector3 b, float time, std::optional<engine::Sequence> seq,
                           float height, float peak, float end, int dirState, float rotate, bool relative) {
                            // The sequence is optional: when the script passes none, a
                            // default-constructed Sequence takes its place. The arguments after it
                            // are positional, so a script that wants to set height without a
                            // sequence must pass nil in between.
                            return utilAni::CommonFlyAni(tf, a, b, time, seq.value_or(engine::Sequence()), height, peak,
                                                         end, dirState, rotate, relative);
                        })
        .StaticFunction("EnergyFly",
                        [](Transform* tf, Vector3 a, Vector3 b, float time, std::optional<engine::Sequence> seq,
                           float height, float peak, float end) {
                            // Handles a missing sequence as CommonFlyAni does, but the list ends
                            // at the end value: direction, rotation and the relative flag are not
                            // accepted here.
                            return utilAni::EnergyFly(tf, a, b, time, seq.value_or(engine::Sequence()), height, peak, end);
                        })
        .StaticFunction("GetVerticalDir", &utilAni::GetVerticalDir);

    lua::Class<Animators>("Animators")
        .Base<Component>()
        .Field("animator", &Animators::animator)
        .Method("DestroyAnimator", &Animators::DestroyAnimator)
        .Method("Switchover", &Animators::Switchover);

    // The static fields are the C++ variables themselves, shared by compiled code and scripts, so
    // they are not per-object settings.
    lua::Class<GlobalHelp>("GlobalHelp")
        .StaticField("bSecondEnter", &GlobalHelp::bSecondEnter)
        .StaticField("greyColor", &GlobalHelp::greyColor)
        .StaticField("whiteA", &GlobalHelp::whiteA)
        .StaticField("itemImgPostion", &GlobalHelp::itemImgPostion)
        .StaticField("ItemNum", &GlobalHelp::ItemNum)
        .StaticFunction("WaitSeconds",
                        [](float seconds, std::function<void()> callBack, Component* owner) {
                            // The callback is moved into the routine, which keeps it alive for the
                            // length of the wait. The wait runs on the given owner, or on the
                            // application object when the owner is left out.
                            RunFor(owner, GlobalHelp::WaitSeconds(seconds, std::move(callBack)), "WaitSeconds");
                        })
        .StaticFunction("GetPathPoint", &GlobalHelp::GetPathPoint)
        .StaticFunction("GetAdapterScale", &GlobalHelp::GetAdapterScale);

    lua::Class<GameSceneInOut>("GameSceneInOut")
        .Base<Component>()
        .Field("distance", &GameSceneInOut::distance)
        .Field("speed", &GameSceneInOut::speed)
        .Field("time", &GameSceneInOut::time)
        .Method("InAni", &GameSceneInOut::InAni)
        .Method("OutAni", &GameSceneInOut::OutAni);
    // The direction is offered as a number and only for reading; distance, speed, time and the two
    // positions are bound as fields.
    lua::Class<InOutControl>("InOutControl")
        .Base<Component>()
        .Property("_InOutDirection", [](const InOutControl& c) { return static_cast<int>(c._InOutDirection); })
        .Field("moveDistance", &InOutControl::moveDistance)
        .Field("moveSpeed", &InOutControl::moveSpeed)
        .Field("defaultPos", &InOutControl::defaultPos)
        .Field("outPos", &InOutControl::outPos)
        .Field("time", &InOutControl::time)
        .Method("InAni", &InOutControl::InAni)
        .Method("OutAni", &InOutControl::OutAni);
    // The speed and the alpha are fields beside the two calls, so a script can adjust them before
    // it calls UIShow or UIHide.
    lua::Class<UIFade>("UIFade")
        .Base<Component>()
        .Field("fadeSpeed", &UIFade::fadeSpeed)
        .Field("alpha", &UIFade::alpha)
        .Method("UIShow", &UIFade::UIShow)
        .Method("UIHide", &UIFade::UIHide);
    // hasChange and oldScale expose the component's own record of the scaling, so a script that
    // writes them alters state which the two methods share.
    lua::Class<AutoScale>("AutoScale")
        .Base<Component>()
        .Field("hasChange", &AutoScale::hasChange)
        .Field("oldScale", &AutoScale::oldScale)
        .Method("ChangeScale", &AutoScale::ChangeScale)
        .Method("RefreshAutoScale", &AutoScale::RefreshAutoScale);
    lua::Class<CanvasMatchControl>("CanvasMatchControl").Base<Component>().Method("MatchCanvas", &CanvasMatchControl::MatchCanvas);
    lua::Class<LiuHaiAuto>("LiuHaiAuto")
        .Base<Component>()
        .Field("hasChange", &LiuHaiAuto::hasChange)
        .Method("MoveRight", &LiuHaiAuto::MoveRight);
    // The instance is read at the time of access and not when the binding is registered, so a
    // script sees the current object, or null when there is none.
    lua::Class<CoverSceneEffectCanvasControl>("CoverSceneEffectCanvasControl")
        .Base<Component>()
        .StaticProperty("Instance", [] { return CoverSceneEffectCanvasControl::Instance.get(); });
    lua::Class<GameBGMusic>("GameBGMusic")
        .Base<Component>()
        .Field("audio", &GameBGMusic::audio)
        .Method("Settings", &GameBGMusic::Settings);

    // PlayEffect has an empty body: it accepts a value of whatever kind and does nothing, so
    // scripts that call it run on without a sound and without an error.
    lua::Class<GameManager>("GameManager")
        .Method("PlayNewAudio", &GameManager::PlayNewAudio)
        .Method("PlayAudioWithLocalPath", &GameManager::PlayAudioWithLocalPath)
        .Method("PlayAudioFromABPath", &GameManager::PlayAudioFromABPath)
        .Method("PlayClickAudio", &GameManager::PlayClickAudio)
        .Method("PlayEffect", [](GameManager&, const lua::LuaRef&) {});

    // One entry of the popup queue. abName is an enumeration in C++ and is given as a number
    // through a getter alone; the other members are bound as fields.
    lua::Class<PushModel>("PushModel")
        .Property("abName", [](const PushModel& m) { return static_cast<int>(m.abName); })
        .Field("localPath", &PushModel::localPath)
        .Field("prefabName", &PushModel::prefabName)
        .Field("msgId", &PushModel::msgId)
        .Field("showBlackBgAlph", &PushModel::showBlackBgAlph)
        .Field("type", &PushModel::type)
        .Field("clearBgBeforeShow", &PushModel::clearBgBeforeShow)
        .Field("IsShowClickAudio", &PushModel::IsShowClickAudio);
    // The pop-up queue with its dark background. AddPush takes ten positional arguments, so a
    // script must keep their order, above all among the three flags.
    lua::Class<MidCanvasControl>("MidCanvasControl")
        .Field("blackBg", &MidCanvasControl::blackBg)
        .Field("versionText", &MidCanvasControl::versionText)
        .Method("AddPush",
                [](MidCanvasControl& m, int abname, const std::string& localPath, const std::string& prefabName,
                   std::int32_t msgId, PackagePtr pack, std::function<void()> doSth, bool insertToFirst,
                   bool showBlackBgAlph, std::int32_t type, bool isClearBgBeforeShow) {
                    // The number is cast to ABName, the counterpart of the number PushModel.abName
                    // reads. The package and the follow-up function are moved into the queue's
                    // call and not copied.
                    return m.AddPush(static_cast<ABName>(abname), localPath, prefabName, msgId, std::move(pack),
                                     std::move(doSth), insertToFirst, showBlackBgAlph, type, isClearBgBeforeShow);
                })
        .Method("Show", &MidCanvasControl::Show)
        .Method("Stop", &MidCanvasControl::Stop)
        .Method("GetBlackBg", &MidCanvasControl::GetBlackBg)
        .Method("HiddenBlackBg", &MidCanvasControl::HiddenBlackBg);
}

}  // namespace bingo
