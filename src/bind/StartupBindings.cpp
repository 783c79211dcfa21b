// Script bindings of the application object's statics and of Helper's file utilities.
#include "lua/LuaClass.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "startup/GameManager.h"
#include "startup/Helper.h"

namespace bingo {

// Only static functions are registered for the two classes, so scripts call them on the class and
// need no object. The lambdas fix the arguments a script passes, such as one text for the path
// functions, whatever else the host function may take.
BINGO_LUA_BINDING(StartupGameManager) {
    lua::Class<GameManager>("GameManager")
        .StaticFunction("GetGameVersion", &GameManager::GetGameVersion)
        .StaticFunction("GetPersistentDataPathWithOutFile",
                        [](const std::string& p) { return GameManager::GetPersistentDataPathWithOutFile(p); })
        .StaticFunction("GetPersistentDataPath",
                        [](const std::string& p) { return GameManager::GetPersistentDataPath(p); })
        .StaticFunction("GetPERSISTENT_PATH_DATABASE", &GameManager::GetPERSISTENT_PATH_DATABASE)
        .StaticFunction("GetStreamingAssetsPath",
                        [](const std::string& p) { return GameManager::GetStreamingAssetsPath(p); })
        .StaticFunction("GetPlatformName", &GameManager::GetPlatformName)
        .StaticFunction("GetLocalPathWithOutEndEngine",
                        [](const std::string& p, int n) { return GameManager::GetLocalPathWithOutEndEngine(p, n); });

    lua::Class<Helper>("Helper")
        .StaticFunction("GetAssetsPath", &Helper::GetAssetsPath)
        .StaticFunction("getLuaScript",
                        [](const std::string& path, std::optional<std::string> luaScriptPath) {
                            // A missing second argument reaches getLuaScript as an empty text, the
                            // same as when a script passes an empty one.
                            return Helper::getLuaScript(path, luaScriptPath.value_or(std::string()));
                        })
        .StaticFunction("GetMD5HashFromFile", &Helper::GetMD5HashFromFile)
        .StaticFunction("GetFileHash", &Helper::GetFileHash)
        .StaticFunction("GetFreeDiskSpace", &Helper::GetFreeDiskSpace)
        // The routine runs on the component the script gives, else on the application object.
        .StaticFunction("loadAssets",
                        [](const std::string& path, const std::string& sceneName, engine::Component* owner) {
                            // Looked up at the time of the call, not at registration, so the
                            // application object may have been created in between.
                            if (!owner) owner = GameManager::Instance.get();
                            // Reached without an owner only when the script gave none and no
                            // application object exists. The problem is logged and the call
                            // returns normally, so the script sees no error.
                            if (!owner) {
                                engine::Log::Error("Helper.loadAssets: 没有可运行协程的组件");
                                return;
                            }
                            // The routine belongs to the chosen component. Nothing is returned to
                            // the script, neither the routine nor a result.
                            owner->StartRoutine(Helper::loadAssets(path, sceneName));
                        })
        // A scene object or its transform.
        .StaticFunction("UIOpenDoTweener",
                        [](engine::Object* o) {
                            // Tries both accepted kinds: a GameObject passes the first cast, while
                            // a Transform fails it and supplies its gameObject in the next line. A
                            // null pointer fails both casts without harm.
                            auto* go = dynamic_cast<engine::GameObject*>(o);
                            if (auto* c = dynamic_cast<engine::Component*>(o)) go = c->gameObject();
                            // Only an object that leads to no GameObject throws. Nil is let
                            // through, and UIOpenTweener then receives a null pointer.
                            if (o && !go) throw lua::LuaArgError("UIOpenDoTweener: a GameObject or a Transform expected");
                            Helper::UIOpenTweener(go);
                        })
        .StaticFunction("UpFirst", [](const std::string& t) { return Helper::UpFirst(t); })
        .StaticFunction("SplitStringWithChangeLine",
                        [](const std::string& t) { return Helper::SplitStringWithChangeLine(t); });
}

}  // namespace bingo
