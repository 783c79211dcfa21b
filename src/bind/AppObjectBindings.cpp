// Script bindings of the application object's members that only the scripts use: the hall entry rows
// they fill, their script cache for LuaBehaviourWWW, the round moments, the number rolls, the grey
// material, text widths, the own user record and the four message handlers; the stored content version; the pop-open and press
// tweens of Helper under both of their names; and the tween handle they return. Lists and maps are
// copies: a script reads them whole and assigns a whole new table.
#include "lua/LuaClass.h"

#include "config/csvSystemUIBtnModel.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "startup/GameManager.h"
#include "startup/GameUpdate.h"
#include "startup/Helper.h"

#include <optional>
#include <string>

namespace bingo {

namespace {

// The scene object of an argument that is a scene object or one of its components (a transform).
engine::GameObject* SceneObjectOf(engine::Object* o) {
    if (!o) return nullptr;
    if (auto* go = dynamic_cast<engine::GameObject*>(o)) return go;
    if (auto* c = dynamic_cast<engine::Component*>(o)) return c->gameObject();
    throw lua::LuaArgError("a GameObject or a Transform expected, got a " + o->name());
}

engine::FontStyle FontStyleOf(std::optional<int> style) {
    const int v = style.value_or(0);
    if (v < 0 || v > static_cast<int>(engine::FontStyle::BoldAndItalic))
        throw lua::LuaArgError("font style " + std::to_string(v) + " is not one of 0..3");
    return static_cast<engine::FontStyle>(v);
}

}  // namespace

BINGO_LUA_BINDING(AppObjectScripts) {
    lua::Class<GameManager>("GameManager")
        .StaticField("hallEntryModelArr", &GameManager::hallEntryModelArr)
        .StaticField("downLuaScriptDict", &GameManager::downLuaScriptDict)
        .Field("clickGameAndGetRoomTime", &GameManager::clickGameAndGetRoomTime)
        .Field("RoundSrartWaitTime", &GameManager::RoundSrartWaitTime)
        .Field("GameStartTime", &GameManager::GameStartTime)
        .Field("TenBallPassTime", &GameManager::TenBallPassTime)
        .Field("RoundEndTime", &GameManager::RoundEndTime)
        .Method("rank_num_roll", &GameManager::rank_num_roll)
        .Method("rank_num_rollWithMainSeq", &GameManager::rank_num_rollWithMainSeq)
        .Method("ImageGrey", &GameManager::ImageGrey)
        .Method("GetSelfUserInfoModel", &GameManager::GetSelfUserInfoModel)
        // The handlers of 129, 135, 169 and 213, for a package a script holds.
        .Method("UserInfoFromServer", &GameManager::UserInfoFromServer)
        .Method("BaseInfoUpdate", &GameManager::BaseInfoUpdate)
        .Method("ItemUpdate", &GameManager::ItemUpdate)
        .Method("GetLevelUpMessage", &GameManager::GetLevelUpMessage)
        .StaticFunction("GetStringWid",
                        [](const engine::Font* font, const std::string& text, int fontSize, std::optional<int> style) {
                            return GameManager::GetStringWid(font, text, fontSize, FontStyleOf(style));
                        });

    // The run-time fields of a hall entry row that the scripts set and the application object counts down.
    lua::Class<SystemUIBtnModel>("SystemUIBtnModel")
        .Field("countDownTime", &SystemUIBtnModel::countDownTime)
        .Field("dayNum", &SystemUIBtnModel::dayNum)
        .Field("endTime", &SystemUIBtnModel::endTime);

    lua::Class<GameUpdate>("GameUpdate").StaticFunction("GetLocalVersionStr", &GameUpdate::GetLocalVersionStr);

    lua::Class<engine::Tween>("Tween")
        .Method("IsActive", [](const engine::Tween& t) { return t.IsActive(); })
        .Method("IsPlaying", [](const engine::Tween& t) { return t.IsPlaying(); })
        .Method("IsComplete", [](const engine::Tween& t) { return t.IsComplete(); })
        .Method("Kill", [](engine::Tween& t, std::optional<bool> complete) { t.Kill(complete.value_or(false)); })
        .Method("Duration", [](const engine::Tween& t) { return t.Duration(); });
    lua::Class<engine::Sequence>("Sequence")
        .Method("Append", [](engine::Sequence& s, const engine::Tween& t) { s.Append(t); })
        .Method("Join", [](engine::Sequence& s, const engine::Tween& t) { s.Join(t); })
        .Method("AppendInterval", [](engine::Sequence& s, float seconds) { s.AppendInterval(seconds); });

    // The pop-open tween as UIOpenTweener (the code's name) and UIOpenDoTweener (the screens' name), the
    // press bounces on a Helper object: Helper():ButtonClickDoTweener(transform).
    lua::Class<Helper>("Helper")
        .Constructor<>()
        .StaticFunction("UIOpenTweener", [](engine::Object* o) { Helper::UIOpenTweener(SceneObjectOf(o)); })
        .StaticFunction("UIOpenTweenerWithReturn",
                        [](engine::Object* o, std::optional<bool> useOldScale) {
                            return useOldScale ? Helper::UIOpenTweenerWithReturn(SceneObjectOf(o), *useOldScale)
                                               : Helper::UIOpenTweenerWithReturn(SceneObjectOf(o));
                        })
        .StaticFunction("UIOpenDoTweenerWithReturn",
                        [](engine::Object* o) { return Helper::UIOpenTweenerWithReturn(SceneObjectOf(o)); })
        .Method("ButtonClickTweener", [](Helper& h, engine::Object* o) { h.ButtonClickTweener(SceneObjectOf(o)); })
        .Method("ButtonClickDoTweener", [](Helper& h, engine::Object* o) { h.ButtonClickTweener(SceneObjectOf(o)); })
        .Method("ButtonClickTweenerWithSeq",
                [](Helper& h, engine::Object* o) { h.ButtonClickTweenerWithSeq(SceneObjectOf(o)); })
        .StaticProperty("isReadToClickBig", [] { return Helper::isReadToClickBig; });
}

}  // namespace bingo
