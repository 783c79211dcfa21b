// Script bindings of the application object, the texts, the waiting overlay and the popup queue.
#include "startup/GameManager.h"
#include "startup/GameManager.h"
#include "config/csvBigMapModel.h"
#include "config/csvIpModel.h"
#include "engine/platform/Secret.h"
#include "config/csvSystemUIBtnModel.h"
#include "config/GameSetting.h"
#include "content/ABManager.h"
#include "engine/assets/Resources.h"
#include "engine/assets/ViewTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Application.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/SafePath.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Material.h"
#include "engine/ui/Text.h"
#include "engine/web/WebRequest.h"
#include "startup/AppHooks.h"
#include "ui/UiHooks.h"
#include "ui/NetToSever.h"
#include "config/csvquorvale_language_base.h"
#include "lua/LuaClass.h"
#include "lua/LuaEnv.h"
#include "lua/LuaScripts.h"
#include "base/BuildSettings.h"
#include "net/NetEventHandler.h"
#include "base/Player.h"
#include "services/sdk/SdkRecorder.h"
#include "content/BundleAssets.h"
#include "startup/Helper.h"
#include "hall/MidCanvasControl.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace bingo {

// Script entry points of the application object, the texts, the waiting overlay and the popup queue. The
// broker password is bound only as an opaque Secret copy, which a connection-settings password accepts and
// which prints as "***".
BINGO_LUA_BINDING(GameManagerApp) {
    // Static fields hold application-wide state and can be used without an object, while the
    // fields and methods bound further down need the object that Instance returns. Instance passes
    // on a raw pointer taken at the time of the read, so scripts should fetch it again rather than
    // rely on an old one. GameNetStatu crosses as the number of its enumerator, so reordering that
    // enum would change what scripts compare against. Close yields a routine, which the binding
    // starts on the manager itself, so a script calls it like a plain method.
    lua::Class<GameManager>("GameManager")
        .Base<engine::Component>()
        .StaticProperty("Instance", [] { return GameManager::Instance.get(); })
        .StaticField("HostUrl", &GameManager::HostUrl)
        .StaticField("hasInitGame", &GameManager::hasInitGame)
        .StaticField("NetHasDisreconnecFromEngine", &GameManager::NetHasDisreconnecFromEngine)
        .StaticField("hallHolidayId", &GameManager::hallHolidayId)
        .StaticField("IsEidtModel", &GameManager::IsEidtModel)
        .StaticField("IsShowTestEditBtns", &GameManager::IsShowTestEditBtns)
        .StaticField("hallEntryIdArr", &GameManager::hallEntryIdArr)
        .StaticField("hallLimitedTimeActiveDic", &GameManager::hallLimitedTimeActiveDic)
        .StaticField("ApkBuildVersionCode", &GameManager::ApkBuildVersionCode)
        .StaticField("chatLoginName", &GameManager::chatLoginName)
        .StaticProperty("chatLoginPwd", [] { return std::make_shared<engine::Secret>(GameManager::chatLoginPwd); })
        .StaticField("IsOpenAutoGameRecord", &GameManager::IsOpenAutoGameRecord)
        .StaticField("AddBallTime_ForRecordTest", &GameManager::AddBallTime_ForRecordTest)
        .StaticField("IsOpen_RecordCommonAwardCardInfo", &GameManager::IsOpen_RecordCommonAwardCardInfo)
        .StaticField("iOS_AppStoreId", &GameManager::iOS_AppStoreId)
        .StaticField("HasSmallVersionHotUpdate", &GameManager::HasSmallVersionHotUpdate)
        .StaticField("isFirebaseInitialized", &GameManager::isFirebaseInitialized)
        .StaticField("DynamicLinkArr", &GameManager::DynamicLinkArr)
        .StaticField("HasDynamicLinkArrAllSendOver", &GameManager::HasDynamicLinkArrAllSendOver)
        .StaticProperty("GameNetStatu", [] { return static_cast<int>(GameManager::GameNetStatu); })
        .StaticFunction("ApplicationQuit", &GameManager::ApplicationQuit)
        .StaticFunction("GetAdvertisingID", &GameManager::GetAdvertisingID)
        .StaticFunction("HiddenEachDontDestoryCanvasBlackBgAndDestoryAllChild",
                        &GameManager::HiddenEachDontDestoryCanvasBlackBgAndDestoryAllChild)
        .Field("readyCounyDownNum", &GameManager::readyCounyDownNum)
        .Field("gameStatu", &GameManager::gameStatu)
        .Field("gameHasStartTime", &GameManager::gameHasStartTime)
        .Field("cardNum", &GameManager::cardNum)
        .Field("ballArr", &GameManager::ballArr)
        .Field("userListArr", &GameManager::userListArr)
        .Field("lastBingoNum", &GameManager::lastBingoNum)
        .Field("peopleNum", &GameManager::peopleNum)
        .Field("loadShowTips", &GameManager::loadShowTips)
        .Field("serverVersionStr", &GameManager::serverVersionStr)
        .Field("localVersionStr", &GameManager::localVersionStr)
        .Field("hasPushGameScene", &GameManager::hasPushGameScene)
        .Field("hasGetDataFor401", &GameManager::hasGetDataFor401)
        .Field("isTestFriendModel", &GameManager::isTestFriendModel)
        .Method("RefreshPlayerInfo", &GameManager::RefreshPlayerInfo)
        .Method("GetHTTPRequestShortLink",
                [](GameManager& gm, const std::string& longDynamicLink,
                   std::optional<std::function<void(bool, const std::string&)>> callBack) {
                    // The callback may be left out. In that case value_or supplies an empty
                    // std::function, so GetHTTPRequestShortLink has to accept one that cannot be
                    // called.
                    gm.GetHTTPRequestShortLink(longDynamicLink, callBack.value_or(nullptr));
                })
        .Method("BackToHall", &GameManager::BackToHall)
        .Method("TouristFaceBookLoginClick", &GameManager::TouristFaceBookLoginClick)
        .Method("LoadGameScene", &GameManager::LoadGameScene)
        .Method("ShowPrefabClick",
                [](GameManager& gm, int abName, const std::string& path, const std::string& asset) {
                    // Scripts name the bundle by number. The cast passes the number on as it
                    // stands, so the caller must use one that ABName defines, and renumbering that
                    // enum would change which bundle existing scripts mean.
                    gm.ShowPrefabClick(static_cast<ABName>(abName), path, asset);
                })
        .Method("ShowPet", &GameManager::ShowPet)
        .Method("WaitAndDoSthWithStartCoroutine", &GameManager::WaitAndDoSthWithStartCoroutine)
        .Method("GetHallEntryModelCountDownTimeWithId", &GameManager::GetHallEntryModelCountDownTimeWithId)
        .Method("GetNumWhichGamePointGetAllPic", &GameManager::GetNumWhichGamePointGetAllPic)
        .Method("GetSelfUserInfoDic", &GameManager::GetSelfUserInfoDic)
        .Method("OpenMusic", &GameManager::OpenMusic)
        .Method("CloseMusic", &GameManager::CloseMusic)
        .Method("StopMusic",
                [](GameManager& gm, const lua::LuaRef& arg) {
                    // By channel number, or by the start of the clip names.
                    lua_State* L = arg.state();
                    // The exact Lua type decides, with no conversion between numbers and texts: 3
                    // is a channel, while "3" is a music name. A reference without a state, nil or
                    // any other type is refused here, before anything is put on the stack.
                    if (!L || (arg.type() != LUA_TNUMBER && arg.type() != LUA_TSTRING))
                        throw lua::LuaArgError("StopMusic: a channel or a music name is needed");
                    // The reference keeps its value outside the stack, so it is pushed to be
                    // readable at index -1. Each branch below must pop it exactly once.
                    arg.Push(L);
                    // StopMusic is overloaded for a number and a text, and one script name has to
                    // serve both, so the overload is picked at run time.
                    if (arg.type() == LUA_TNUMBER) {
                        const int channel = lua::Read<int>(L, -1);
                        // The pop comes before the call, so the stack is already balanced if
                        // StopMusic throws or runs script code of its own.
                        lua_pop(L, 1);
                        gm.StopMusic(channel);
                    } else {
                        // The text is copied into a std::string before the pop, so the name does
                        // not depend on memory that Lua owns.
                        const std::string name = lua::Read<std::string>(L, -1);
                        lua_pop(L, 1);
                        gm.StopMusic(name);
                    }
                })
        .Method("PlayHallAudio", &GameManager::PlayHallAudio)
        .Method("PlayAudio", &GameManager::PlayAudio)
        .Method("PlayAudioFromAssetBundle", &GameManager::PlayAudioFromAssetBundle)
        .Method("InitGame", &GameManager::InitGame)
        .Method("ShowIconAnimationWithBigMapModel", &GameManager::ShowIconAnimationWithBigMapModel)
        .Method("Close", [](GameManager& g) { g.StartRoutine(g.Close()); });

    // Only static functions are bound, so the loaded texts are shared by all scripts, and a Clear
    // or ReadFromCSV from one script affects the others. ReadFromCSV is wrapped in a lambda that
    // returns nothing to the script.
    lua::Class<csvquorvale_language_base>("csvquorvale_language_base")
        .StaticFunction("GetTextWithTextId",
                        [](int textId, std::optional<bool> autoLine) {
                            // A missing second argument counts as false, so GetTextWithTextId(12)
                            // and GetTextWithTextId(12, false) do the same.
                            return csvquorvale_language_base::GetTextWithTextId(textId, autoLine.value_or(false));
                        })
        .StaticFunction("ReadFromCSV", [](const std::string& path) { csvquorvale_language_base::ReadFromCSV(path); })
        .StaticFunction("Clear", &csvquorvale_language_base::Clear);
    // LanguageId and LanguageName test the model pointer at every read, so scripts may ask before
    // a language model is set; they then get 0 and an empty text. Both have getters only, so a
    // script cannot switch language by assigning to them.
    lua::Class<GameSetting>("GameSetting")
        .StaticField("HasInitLuanguage", &GameSetting::HasInitLuanguage)
        .StaticFunction("InitLuanguage", &GameSetting::InitLuanguage)
        .StaticProperty("LanguageId", [] { return GameSetting::languageModel ? GameSetting::languageModel->Id : 0; })
        .StaticProperty("LanguageName",
                        [] { return GameSetting::languageModel ? GameSetting::languageModel->Name : std::string(); });

    // The overlay is reached through Instance, and its Begin and End calls each take an optional
    // sign. The lambdas are needed because both methods have a version with a text and one
    // without, and a plain member pointer would be ambiguous.
    lua::Class<NetToSever>("NetToSever")
        .Base<engine::Component>()
        .StaticProperty("Instance", [] { return NetToSever::Instance.get(); })
        .Method("BeginNetToSever",
                [](NetToSever& o, std::optional<std::string> sign) {
                    // Leaving the sign out calls the version without arguments, so any default is
                    // decided there and not in the binding. An empty text still counts as a given
                    // sign and goes to the other version. EndNetToSever chooses in the same way.
                    sign ? o.BeginNetToSever(*sign) : o.BeginNetToSever();
                })
        .Method("EndNetToSever",
                [](NetToSever& o, std::optional<std::string> sign) { sign ? o.EndNetToSever(*sign) : o.EndNetToSever(); })
        .Method("ShowProgressUI", &NetToSever::ShowProgressUI)
        .Method("HiddenProgressUI", &NetToSever::HiddenProgressUI);

    // Scripts drive the popup queue through these methods and see only its length, not the array
    // itself. PushCount is worked out from pushPrefabArr at each read, so it follows every change,
    // and the size is cast to int to reach Lua as an ordinary integer. Like the other component
    // classes here, it declares engine::Component as its base.
    lua::Class<MidCanvasControl>("MidCanvasControl")
        .Base<engine::Component>()
        .StaticProperty("Instance", [] { return MidCanvasControl::Instance.get(); })
        .Method("ShowPush", &MidCanvasControl::ShowPush)
        .Method("CloseAndShowNext", &MidCanvasControl::CloseAndShowNext)
        .Method("DestroyAllAndHidden", &MidCanvasControl::DestroyAllAndHidden)
        .Method("SortPushPrefabArr", &MidCanvasControl::SortPushPrefabArr)
        .Property("PushCount", [](const MidCanvasControl& m) { return static_cast<int>(m.pushPrefabArr.size()); });
}

}  // namespace bingo
