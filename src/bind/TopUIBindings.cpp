// Script bindings of the top overlay: the error toast, the disconnect panel and its game-scene switches,
// the panel's reconnect and quit, and the reconnect view.
#include "lua/LuaClass.h"

#include "engine/core/Component.h"
#include "ui/ReconnecView.h"
#include "ui/TopUI.h"
#include "ui/UIDisconnect.h"

namespace bingo {

BINGO_LUA_BINDING(TopUI) {
    using engine::Component;
    lua::Class<TopUI>("TopUI")
        .Base<Component>()
        .StaticProperty("Instance", [] { return TopUI::Instance.get(); })
        .Property("disconnUI", [](const TopUI& c) { return c.disconnUI.get(); })
        .Field("isCheckNetInGameScene", &TopUI::isCheckNetInGameScene)
        .Field("isStartGameNetTimer", &TopUI::isStartGameNetTimer)
        .Field("gameTimer", &TopUI::gameTimer)
        .Field("IsShowRecUI", &TopUI::IsShowRecUI)
        .Method("ShowMessage", &TopUI::ShowMessage)
        .Method("ShowDisconnect", &TopUI::ShowDisconnect)
        .Method("CheckIsShowRecUI", &TopUI::CheckIsShowRecUI)
        // The layout by its number; a number that is no layout changes nothing.
        .Method("SetDisconnectType", [](TopUI& c, int type) { c.SetDisconnectType(static_cast<DisconnUIType>(type)); })
        .Method("InitGameSceneNetThings", &TopUI::InitGameSceneNetThings)
        .Method("CheckGameNet", &TopUI::CheckGameNet)
        .Method("StartGameSceneNetTimer", &TopUI::StartGameSceneNetTimer);
    lua::Class<UIDisconnect>("UIDisconnect")
        .Base<Component>()
        .Method("OnReconnect", &UIDisconnect::OnReconnect)
        .Method("OnQuit", &UIDisconnect::OnQuit);
    lua::Class<ReconnecView>("ReconnecView").Base<Component>();
}

}  // namespace bingo
