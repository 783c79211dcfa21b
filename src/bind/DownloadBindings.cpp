// Script bindings of the content downloads: the download hub and its keyed views, the level view, the
// activity and mini-game package updaters, the per-game hot-fix checker and the bottom game buttons. A
// callback field reads as nil (the scripts only set it). Operations that are routines start on their own
// component (the hub, the updater, the level view).
#include "lua/LuaClass.h"
#include "lua/LuaJson.h"

#include "config/csvBigMapModel.h"
#include "config/csvBottomGameBtnModel.h"
#include "config/csvMod_minigame.h"
#include "config/csvSystemUIBtnModel.h"
#include "content/CheckPointType.h"
#include "content/MyLoadQuene.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "hall/BottomGameItemClick.h"
#include "hall/CheckActiveManager.h"
#include "hall/CheckMiNiGameManager.h"
#include "hall/CheckPointManager.h"
#include "hall/DownLoadManager.h"
#include "hall/LuaHotfix.h"
#include "net/Package.h"

#include <optional>
#include <string>
#include <vector>

namespace bingo {

namespace {

// A float-system record list as the scripts give it: any JSON-like value; an array gives one record each.
struct RecordList {
    // Held as JSON rather than as a Lua reference, so the records don't depend on the Lua table
    // after the call.
    lua::ScriptJsonValue value;
};

// Turns the script's value into the list the C++ side takes, keeping "no list" apart from "an
// empty list". Nothing or null gives nullopt, an empty array gives an empty vector, an array of
// two gives two records, and a single object gives a vector with that one object.
std::optional<std::vector<nlohmann::ordered_json>> Records(const std::optional<RecordList>& list) {
    // The optional must be tested before the value inside it is looked at. A value that converted
    // to JSON null counts as no list as well, so it doesn't become one null record.
    if (!list || list->value.is_null()) return std::nullopt;
    std::vector<nlohmann::ordered_json> out;
    // The array test decides between many records and one. Elements are copied without a look at
    // their kind, so a null or a number inside the array stays a record of its own.
    if (list->value.is_array()) {
        for (const auto& e : list->value) out.push_back(e);
    } else {
        // Anything that is not an array is taken whole: {id = 5} as an object becomes one record,
        // and its fields are not split into several.
        out.push_back(list->value);
    }
    return out;
}

// Reading a callback gives nil.
template <class T, class F>
auto Callback(F T::*member) {
    // Builds the getter and setter for a callback member as a pair. Property takes the two
    // separately, so the registrations below call this twice and use first from one pair and
    // second from the other. That works because the getter holds nothing and the setter holds just
    // the member pointer. The callback's type is deduced from the member, so callbacks with
    // different signatures share this one helper.
    return std::make_pair([](const T&) { return nullptr; }, [member](T& c, F f) { c.*member = std::move(f); });
}

}  // namespace

}  // namespace bingo

namespace bingo::lua {

// Tells the binding layer how a RecordList crosses between Lua and C++. It has to be declared
// before the Downloads binding, whose lambdas take and return optional<RecordList>; using the
// primary template first and specializing it later would be ill-formed.
template <>
struct Stack<bingo::RecordList> {
    static constexpr bool kValue = true;
    // The reverse of Read: the JSON value is rebuilt as a Lua value, which is how a script gets
    // the records of jObjectArr.
    static void Push(lua_State* L, const bingo::RecordList& v) { PushJsonToLua(L, v.value); }
    // Each Lua value passes the type test, because a record list may be an array, a single object
    // or a plain value. Sorting these out is left to Records, so a wrong kind of argument is not
    // refused at this point.
    static bool Is(lua_State*, int) { return true; }
    // The whole value is converted at the time of the call. Later changes to the script's table
    // don't reach the records already taken.
    static bingo::RecordList Read(lua_State* L, int idx) { return {LuaToJson(L, idx, HostObjects::Fields)}; }
};

}  // namespace bingo::lua

namespace bingo {

// Two kinds of operation are bound here. Ordinary methods are bound by address or through a thin
// lambda that moves the callbacks on. Functions that return a routine are wrapped, because calling
// one just creates the routine; StartRoutine on the same object is what sets it going. A new
// routine bound by its address alone would not be started for the script.
BINGO_LUA_BINDING(Downloads) {
    using engine::Component;
    using engine::GameObject;
    using engine::Transform;
    using engine::Vector2;
    using Fn = std::function<void()>;

    // Scripts can construct this one and fill it field by field. The two callbacks, callback and
    // action, go through Callback, so a script can set them but reads nil, even straight after
    // setting one.
    lua::Class<MyLoadQuene>("MyLoadQuene")
        .Constructor<>()
        .Field("AssetHost", &MyLoadQuene::AssetHost)
        .Field("AssetsMainfiestName", &MyLoadQuene::AssetsMainfiestName)
        .Field("AssetName", &MyLoadQuene::AssetName)
        .Field("SaveLocalPath", &MyLoadQuene::SaveLocalPath)
        .Field("type", &MyLoadQuene::type)
        .Field("isAddToRecommend", &MyLoadQuene::isAddToRecommend)
        .Field("systemUIId", &MyLoadQuene::systemUIId)
        .Field("isUnload", &MyLoadQuene::isUnload)
        .Field("versionBytes", &MyLoadQuene::versionBytes)
        .Property("callback", Callback(&MyLoadQuene::callback).first, Callback(&MyLoadQuene::callback).second)
        .Property("action", Callback(&MyLoadQuene::action).first, Callback(&MyLoadQuene::action).second);

    // jObjectArr has a getter alone. A script that wants to supply records gives them to SetModel
    // or DownloadSthWithSingleQuene, which convert them with Records.
    lua::Class<SingleDownloadModel>("SingleDownloadModel")
        .Constructor<>()
        .Field("downloadKey", &SingleDownloadModel::downloadKey)
        .Field("localPos", &SingleDownloadModel::localPos)
        .Field("localPathArr", &SingleDownloadModel::localPathArr)
        .Property("jObjectArr", [](const SingleDownloadModel& m) -> std::optional<RecordList> {
            // A model without records reads as no value, which keeps it apart from a model with an
            // empty list, just as Records does in the other direction.
            if (!m.jObjectArr) return std::nullopt;
            // Starts as an explicit array. A default JSON value is null and would stay null if the
            // loop added nothing, so an empty list would look like a missing one.
            RecordList out{lua::ScriptJsonValue::array()};
            // Records are added in list order, so index 1 in the script is the first record here.
            for (const auto& e : *m.jObjectArr) out.value.push_back(e);
            return out;
        });

    using Q = SingleDownloadQuene;
    // loadQuene and singleDownloadModel_ have getters and no setters, while the progress counters
    // and flags are open fields that a script can overwrite during a download. SetModel takes the
    // key, position, paths and then the optional records; leaving the records out passes nullopt,
    // not an empty list.
    lua::Class<Q>("SingleDownloadQuene")
        .Base<Component>()
        .Field("ProgressBg", &Q::ProgressBg)
        .Field("progressImg", &Q::progressImg)
        .Field("progressText", &Q::progressText)
        .Property("dlg_downloadProgressDetegate", Callback(&Q::dlg_downloadProgressDetegate).first,
                  Callback(&Q::dlg_downloadProgressDetegate).second)
        .Property("DownLoadEnd", Callback(&Q::DownLoadEnd).first, Callback(&Q::DownLoadEnd).second)
        .Property("DownLoadFail", Callback(&Q::DownLoadFail).first, Callback(&Q::DownLoadFail).second)
        .Field("downloadIndex", &Q::downloadIndex)
        .Property("loadQuene", [](const Q& q) { return q.loadQuene; })
        .Field("isBeganDownload", &Q::isBeganDownload)
        .Field("filesTotalProgress", &Q::filesTotalProgress)
        .Field("totalPregress", &Q::totalPregress)
        .Field("hasDowloadError", &Q::hasDowloadError)
        .Field("systemKey", &Q::systemKey)
        .Field("lastTotalPregress", &Q::lastTotalPregress)
        .Property("singleDownloadModel_", [](const Q& q) { return q.singleDownloadModel_; })
        .Property("DownLoadEndCallBack", Callback(&Q::DownLoadEndCallBack).first, Callback(&Q::DownLoadEndCallBack).second)
        .Property("DownLoadFailCallBack", Callback(&Q::DownLoadFailCallBack).first,
                  Callback(&Q::DownLoadFailCallBack).second)
        .Field("FailTime", &Q::FailTime)
        .Method("SetModel",
                [](Q& q, const std::string& key, Vector2 pos, std::vector<std::string> paths,
                   std::optional<RecordList> records) { q.SetModel(key, pos, std::move(paths), Records(records)); })
        .Method("StartDownload",
                [](Q& q, const std::string& key, const std::vector<std::string>& paths, Fn end, Fn fail) {
                    // Takes the end callback before the fail callback. Both are owned by this
                    // lambda's parameters and moved on, so they must not be used here after the
                    // call.
                    q.StartDownload(key, paths, std::move(end), std::move(fail));
                })
        .Method("BegainDownLoadForIndex", &Q::BegainDownLoadForIndex)
        .Method("OneThingsHasDownload", &Q::OneThingsHasDownload)
        .Method("BackToDefalutPos", &Q::BackToDefalutPos);

    using D = DownLoadManager;
    // Most of the hub's lists are static, so they are shared by the class and not tied to one
    // component. Those bound with a getter alone can't be assigned by a script; those bound as
    // StaticField can. GetDownloadArr3 and GetDownloadFailArr3 return the same lists as the
    // properties downloadArr3 and downloadFailArr3. Of the two similar names,
    // GetTimeActiveAndDownLoadAll1 is a routine and is started on the hub, while
    // GetTimeActiveAndDownLoadAll2 is an ordinary method and is bound directly.
    lua::Class<D>("DownLoadManager")
        .Base<Component>()
        .StaticProperty("Instance", [] { return D::Instance.get(); })
        .StaticProperty("downloadArr2", [] { return D::downloadArr2; })
        .StaticField("GameHasBeginDownLoad", &D::GameHasBeginDownLoad)
        .StaticProperty("objArr", [] { return D::objArr; })
        .StaticField("isRestartDownload", &D::isRestartDownload)
        .StaticProperty("ActiveUpdate_InSystemUI", [] { return D::ActiveUpdate_InSystemUI; })
        .StaticProperty("systemDownload_ProgressDic", [] { return D::systemDownload_ProgressDic; })
        .StaticProperty("downloadArr3", [] { return D::downloadArr3; })
        .StaticProperty("downloadFailArr3", [] { return D::downloadFailArr3; })
        .StaticField("HasBeginDownLoadSth", &D::HasBeginDownLoadSth)
        .StaticProperty("ActiveArr", [] { return D::ActiveArr; })
        .StaticField("ActiveArrHasDownLoadOver", &D::ActiveArrHasDownLoadOver)
        .Field("isNeedToJumpToReady", &D::isNeedToJumpToReady)
        .Field("progressModel", &D::progressModel)
        .Field("HasBeganDownloadPet", &D::HasBeganDownloadPet)
        .Method("DownLoadGame",
                [](D& d, int gameId, Transform* trans, Vector2 pos, bool jump, Fn end, Fn fail, Fn without,
                   std::optional<int> index) {
                    // The three callbacks share one type, so their order is all that tells them
                    // apart: end, fail, then without. Swapping two would still compile. The last
                    // argument is optional, and a script that leaves it out gets index 0.
                    d.DownLoadGame(gameId, trans, pos, jump, std::move(end), std::move(fail), std::move(without),
                                   index.value_or(0));
                })
        .Method("IsAddToGameArr", &D::IsAddToGameArr)
        .Method("IsHaveJumpReadyCP", &D::IsHaveJumpReadyCP)
        .Method("DownLoadTheFirstOne", &D::DownLoadTheFirstOne)
        .Method("Restart", &D::Restart)
        .Method("Command_NetOpen", &D::Command_NetOpen)
        .Method("SaveDownloadObj", &D::SaveDownloadObj)
        .Method("SaveDownloadObjInMidCanvasPush", &D::SaveDownloadObjInMidCanvasPush)
        .Method("SetTheProgressViewToBigMapPoint", &D::SetTheProgressViewToBigMapPoint)
        .Method("SetTheProgressViewToBigMapPoint2", &D::SetTheProgressViewToBigMapPoint2)
        .Method("DeleteNullObj", &D::DeleteNullObj)
        .Method("ClearObj", &D::ClearObj)
        .StaticFunction("IsAbPathInDownloadQuene", [](const std::string& p) { return D::IsAbPathInDownloadQuene(p); })
        .StaticFunction("Add_ActiveUpdate_InSystemUI", [](int id) { D::Add_ActiveUpdate_InSystemUI(id); })
        .StaticFunction("Remove_ActiveUpdate_InSystemUI", [](int id) { D::Remove_ActiveUpdate_InSystemUI(id); })
        .Method("DownloadSthWithSingleQuene",
                [](D& d, const std::string& key, const std::vector<std::string>& paths, GameObject* parent,
                   Vector2 pos, std::function<void(const std::string&)> over, std::optional<RecordList> records) {
                    // The over callback takes a string, unlike the argumentless callbacks of
                    // DownLoadGame. The records are converted before the call, with nullopt for a
                    // missing list, and the hub's return value is handed back to the script.
                    return d.DownloadSthWithSingleQuene(key, paths, parent, pos, std::move(over), Records(records));
                })
        .Method("DownLoadTheFirstOneForSingleQuene", &D::DownLoadTheFirstOneForSingleQuene)
        .StaticFunction("GetDownloadArr3", [] { return D::downloadArr3; })
        .StaticFunction("GetDownloadFailArr3", [] { return D::downloadFailArr3; })
        .Method("DownLoadPetAB",
                [](D& d, int round, Transform* trans, Vector2 pos, bool open, Fn end, Fn fail, Fn without) {
                    // Same callback order as DownLoadGame: end, fail, without. There is no
                    // trailing index here, and the number that comes first is a round, not a game
                    // id.
                    d.DownLoadPetAB(round, trans, pos, open, std::move(end), std::move(fail), std::move(without));
                })
        .Method("ShowPet", &D::ShowPet)
        .Method("BackToDefalutPos", &D::BackToDefalutPos)
        .Method("GetTimeActiveAndDownLoadAll1", [](D& d) { d.StartRoutine(d.GetTimeActiveAndDownLoadAll1()); })
        .Method("GetTimeActiveAndDownLoadAll2", &D::GetTimeActiveAndDownLoadAll2)
        .Method("DownLoadEndWithSysId", &D::DownLoadEndWithSysId);

    using C = CheckPointManager;
    // Some members belong to one view and some to the class. The three callbacks DownLoadEnd,
    // LastOneDownLoadFail and EndWithOutDownLoad are set on an object, but
    // dlg_downloadProgressDetegate, assetPath, isNeedUpdate, loadQuene and hotfixList are static,
    // so setting one through any view changes it for all of them. The script form of
    // ClickGamePoint has three arguments and passes nullptr as the fourth.
    lua::Class<C>("CheckPointManager")
        .Base<Component>()
        .Field("checkPointType", &C::checkPointType)
        .Field("progressImg", &C::progressImg)
        .Field("progressText", &C::progressText)
        .Field("hasCheckGameAndNeedUpdate", &C::hasCheckGameAndNeedUpdate)
        .Field("isNeedToJumpToReady", &C::isNeedToJumpToReady)
        .Field("hasDowloadError", &C::hasDowloadError)
        .Field("totalPregress", &C::totalPregress)
        .Field("isBeganDownload", &C::isBeganDownload)
        .Field("beganDownloadTimer", &C::beganDownloadTimer)
        .Field("downliadTimeOut", &C::downliadTimeOut)
        .Property("DownLoadEnd", Callback(&C::DownLoadEnd).first, Callback(&C::DownLoadEnd).second)
        .Property("LastOneDownLoadFail", Callback(&C::LastOneDownLoadFail).first, Callback(&C::LastOneDownLoadFail).second)
        .Property("EndWithOutDownLoad", Callback(&C::EndWithOutDownLoad).first, Callback(&C::EndWithOutDownLoad).second)
        .Field("isJumpScene", &C::isJumpScene)
        .Field("indexForTasksUI", &C::indexForTasksUI)
        .Field("bigMapModel", &C::bigMapModel)
        .Field("systemUIBtnModel", &C::systemUIBtnModel)
        .Field("downloadIndex", &C::downloadIndex)
        .Field("filesTotalProgress", &C::filesTotalProgress)
        .Field("tempVersionByte", &C::tempVersionByte)
        .Field("versionLocalPath", &C::versionLocalPath)
        .Field("versionName", &C::versionName)
        .Field("parentTransform", &C::parentTransform)
        .Field("loaclPos", &C::loaclPos)
        .Field("gameid", &C::gameid)
        .StaticWriteOnly("dlg_downloadProgressDetegate",
                         [](C::dlg_downloadProgress f) { C::dlg_downloadProgressDetegate = std::move(f); })
        .StaticField("assetPath", &C::assetPath)
        .StaticField("isNeedUpdate", &C::isNeedUpdate)
        .StaticProperty("loadQuene", [] { return C::loadQuene; })
        .StaticField("hotfixList", &C::hotfixList)
        .Method("ClickGamePoint",
                [](C& c, int gameId, Transform* trans, Vector2 pos) { c.ClickGamePoint(gameId, trans, pos, nullptr); })
        .Method("CheckGamePoint", &C::CheckGamePoint)
        .Method("SetDownLoadFailFun", [](C& c, Fn fail) { c.SetDownLoadFailFun(std::move(fail)); })
        .Method("ShowProgressModelWithParentTransform", &C::ShowProgressModelWithParentTransform)
        .Method("BackToDefalutPos", &C::BackToDefalutPos)
        .Method("DestoryObj", &C::DestoryObj)
        .Method("BegainDownLoadForIndex", &C::BegainDownLoadForIndex)
        .Method("OneThingsHasDownload", &C::OneThingsHasDownload)
        .Method("DownloadLuaAndTable",
                [](C& c, const std::string& host, const std::string& name, const std::string& save, Fn action) {
                    // The routine starts on this view, and the script can't count on the files
                    // being there when the call returns. The function given as the last argument
                    // is moved into the routine as its action.
                    c.StartRoutine(c.DownloadLuaAndTable(host, name, save, std::move(action)));
                })
        .Method("ClickAndDownLoadActive", &C::ClickAndDownLoadActive)
        .Method("CheckActivePoint", &C::CheckActivePoint)
        .Method("Command_NetOpen", &C::Command_NetOpen)
        .Method("Command_RoomReq", &C::Command_RoomReq)
        .Method("StopAllCoroutine", &C::StopAllCoroutine);

    using A = CheckActiveManager;
    // The properties that read and write A::state are shared by the class, while those bound with
    // Field, such as downloadIndex and versionName, belong to one component. The state's members
    // are reached through a static object, not as static members of the class, hence the pairs of
    // lambdas instead of StaticField. The callbacks are registered as write-only, with no getter,
    // where the per-object callbacks elsewhere have one that gives nil.
    lua::Class<A>("CheckActiveManager")
        .Base<Component>()
        .StaticProperty("Instance", [] { return A::Instance.get(); })
        .StaticProperty("checkPointType", [] { return A::state.checkPointType; },
                        [](CheckPointType t) { A::state.checkPointType = t; })
        .StaticProperty("isBeganDownload", [] { return A::state.isBeganDownload; },
                        [](bool v) { A::state.isBeganDownload = v; })
        .StaticWriteOnly("DownLoadEnd", [](Fn f) { A::state.DownLoadEnd = std::move(f); })
        .StaticWriteOnly("DownLoadEndWithSysId",
                         [](std::function<void(std::int32_t)> f) { A::state.DownLoadEndWithSysId = std::move(f); })
        .StaticWriteOnly("dlg_downloadProgressDetegate",
                         [](A::dlg_downloadProgress f) { A::state.dlg_downloadProgressDetegate = std::move(f); })
        .StaticProperty("totalPregress", [] { return A::state.totalPregress; },
                        [](float v) { A::state.totalPregress = v; })
        .StaticProperty("hasDowloadError", [] { return A::state.hasDowloadError; },
                        [](bool v) { A::state.hasDowloadError = v; })
        .StaticProperty("assetPath", [] { return A::state.assetPath; },
                        [](const std::string& v) { A::state.assetPath = v; })
        .StaticProperty("isNeedUpdate", [] { return A::state.isNeedUpdate; }, [](bool v) { A::state.isNeedUpdate = v; })
        .StaticProperty("isJumpScene", [] { return A::state.isJumpScene; }, [](bool v) { A::state.isJumpScene = v; })
        .Field("progressImg", &A::progressImg)
        .Field("progressText", &A::progressText)
        .Field("beganDownloadTimer", &A::beganDownloadTimer)
        .Field("downliadTimeOut", &A::downliadTimeOut)
        .Field("systemUIBtnModel", &A::systemUIBtnModel)
        .Field("downloadIndex", &A::downloadIndex)
        .Field("versionName", &A::versionName)
        .Field("parentTransform", &A::parentTransform)
        .Field("loaclPos", &A::loaclPos)
        .Method("ClickAndDownLoadActive", &A::ClickAndDownLoadActive)
        .Method("IsQueneHasTheId", &A::IsQueneHasTheId)
        .Method("CheckActivePoint", &A::CheckActivePoint)
        .Method("CheckActiveUpdate",
                [](A& a, const std::string& url, const std::string& versionFileName, const std::string& localPath,
                   const std::string& manifest, const std::string& assetName, Fn action,
                   std::function<void(std::int32_t)> withSysId, bool recommend, std::int32_t id) {
                    // The two callbacks have different types: action takes nothing, withSysId
                    // takes a 32-bit id. After them come the recommend flag and then the id, an
                    // order that differs from CheckMiniGameUpdate below.
                    a.StartRoutine(a.CheckActiveUpdate(url, versionFileName, localPath, manifest, assetName,
                                                       std::move(action), std::move(withSysId), recommend, id));
                })
        .Method("BegainDownLoadForIndex", &A::BegainDownLoadForIndex)
        .Method("DownloadLuaAndTable",
                [](A& a, const std::string& host, const std::string& name, const std::string& save, Fn action) {
                    // Same arguments as the level view's DownloadLuaAndTable, but the routine
                    // starts on the activity updater, so it is tied to that component instead.
                    a.StartRoutine(a.DownloadLuaAndTable(host, name, save, std::move(action)));
                })
        .Method("OneThingsHasDownload", &A::OneThingsHasDownload)
        .Method("SetDownLoadFailFun", [](A& a, Fn f) { a.SetDownLoadFailFun(std::move(f)); })
        .Method("BackToDefalutPos", &A::BackToDefalutPos)
        .Method("StopAllCoroutine", &A::StopAllCoroutine)
        .Method("Command_NetOpen", &A::Command_NetOpen)
        .Method("Command_RoomReq", &A::Command_RoomReq);

    using M = CheckMiNiGameManager;
    using IdResult = M::IdResult;
    // Laid out like CheckActiveManager, but the getters and setters go to M::state. When a
    // property is added to one of the two, the lambdas must name the right class: a copied line
    // that still says A::state would compile and change the activity updater's values. The row in
    // use is miNiGameModel here, where the other class has systemUIBtnModel.
    lua::Class<M>("CheckMiNiGameManager")
        .Base<Component>()
        .StaticProperty("Instance", [] { return M::Instance.get(); })
        .StaticProperty("checkPointType", [] { return M::state.checkPointType; },
                        [](CheckPointType t) { M::state.checkPointType = t; })
        .StaticProperty("isBeganDownload", [] { return M::state.isBeganDownload; },
                        [](bool v) { M::state.isBeganDownload = v; })
        .StaticWriteOnly("DownLoadEnd", [](Fn f) { M::state.DownLoadEnd = std::move(f); })
        .StaticWriteOnly("DownLoadEndWithSysId",
                         [](std::function<void(std::int32_t)> f) { M::state.DownLoadEndWithSysId = std::move(f); })
        .StaticWriteOnly("dlg_downloadProgressDetegate",
                         [](M::dlg_downloadProgress f) { M::state.dlg_downloadProgressDetegate = std::move(f); })
        .StaticProperty("totalPregress", [] { return M::state.totalPregress; },
                        [](float v) { M::state.totalPregress = v; })
        .StaticProperty("hasDowloadError", [] { return M::state.hasDowloadError; },
                        [](bool v) { M::state.hasDowloadError = v; })
        .StaticProperty("assetPath", [] { return M::state.assetPath; },
                        [](const std::string& v) { M::state.assetPath = v; })
        .StaticProperty("isNeedUpdate", [] { return M::state.isNeedUpdate; }, [](bool v) { M::state.isNeedUpdate = v; })
        .StaticProperty("isJumpScene", [] { return M::state.isJumpScene; }, [](bool v) { M::state.isJumpScene = v; })
        .Field("progressImg", &M::progressImg)
        .Field("progressText", &M::progressText)
        .Field("beganDownloadTimer", &M::beganDownloadTimer)
        .Field("downliadTimeOut", &M::downliadTimeOut)
        .Field("miNiGameModel", &M::miNiGameModel)
        .Field("downloadIndex", &M::downloadIndex)
        .Field("versionName", &M::versionName)
        .Field("parentTransform", &M::parentTransform)
        .Field("loaclPos", &M::loaclPos)
        .Method("ClickAndDownLoadActive",
                [](M& m, std::int32_t id, Transform* trans, Vector2 pos, IdResult cb, bool recommend, bool clear) {
                    // Here the third argument is followed by a result callback, then by two flags,
                    // recommend before clear. Both flags are booleans, so a swap would not be
                    // noticed by the type check.
                    m.ClickAndDownLoadActive(id, trans, pos, std::move(cb), recommend, clear);
                })
        .Method("IsQueneHasTheId", &M::IsQueneHasTheId)
        .Method("CheckMiniGame",
                [](M& m, std::int32_t id, IdResult cb, bool show) { m.CheckMiniGame(id, std::move(cb), show); })
        .Method("CheckMiniGameUpdate",
                [](M& m, const std::string& url, const std::string& versionFileName, const std::string& localPath,
                   const std::string& manifest, const std::string& assetName, Fn action, IdResult cb,
                   std::int32_t id, bool show) {
                    // After the action and the result callback the id comes first and the flag
                    // last. CheckActiveUpdate takes the flag first and the id last, so an argument
                    // list can't be carried over from one to the other unchanged.
                    m.StartRoutine(m.CheckMiniGameUpdate(url, versionFileName, localPath, manifest, assetName,
                                                         std::move(action), std::move(cb), id, show));
                })
        .Method("CheckMiniGameUpdate_OnlyGetIsNeedUpdate_IEnumerator",
                [](M& m, const std::string& url, const std::string& versionFileName, const std::string& localPath,
                   std::int32_t id, IdResult cb) {
                    // A shorter list than CheckMiniGameUpdate: no manifest, asset name, action or
                    // flag. The id stands before the callback here, the reverse of the order used
                    // there.
                    m.StartRoutine(m.CheckMiniGameUpdate_OnlyGetIsNeedUpdate_IEnumerator(url, versionFileName,
                                                                                         localPath, id, std::move(cb)));
                })
        .Method("BegainDownLoadForIndex", &M::BegainDownLoadForIndex)
        .Method("DownloadLuaAndTable",
                [](M& m, const std::string& host, const std::string& name, const std::string& save, Fn action) {
                    // Started on the mini-game updater itself, with the script's function moved in
                    // as the action, as in the other two classes that offer this name.
                    m.StartRoutine(m.DownloadLuaAndTable(host, name, save, std::move(action)));
                })
        .Method("OneThingsHasDownload", &M::OneThingsHasDownload)
        .Method("SetDownLoadFailFun", [](M& m, Fn f) { m.SetDownLoadFailFun(std::move(f)); })
        .Method("BackToDefalutPos", &M::BackToDefalutPos)
        .Method("StopAllCoroutine", &M::StopAllCoroutine);

    // The global "LuaHotfix" is the checking object that a version chunk sees, never this class.
    lua::Class<LuaHotfix>("LuaHotfix")
        .NoGlobal()
        .Base<Component>()
        .Field("path", &LuaHotfix::path)
        .ReadOnlyField("assetPath", &LuaHotfix::assetPath)
        .ReadOnlyField("gameName", &LuaHotfix::gameName)
        .Field("hotfixLenght", &LuaHotfix::hotfixLenght)
        .Field("sceneABPath", &LuaHotfix::sceneABPath)
        .Field("hotfixList", &LuaHotfix::hotfixList)
        .Field("assetBundleList", &LuaHotfix::assetBundleList)
        .Field("isNeedUpdate", &LuaHotfix::isNeedUpdate)
        .Property("callBack", Callback(&LuaHotfix::callBack).first, Callback(&LuaHotfix::callBack).second)
        .Method("Load", [](LuaHotfix& h, Fn cb, const std::string& url) { h.Load(std::move(cb), url); })
        .Method("Remove", &LuaHotfix::Remove)
        .Method("GetAssetBundleUpdateList", [](const LuaHotfix& h) { return h.GetAssetBundleUpdateList(); })
        .Method("IsNeedUpdate", &LuaHotfix::IsNeedUpdate)
        .Method("GetFileMD5Hash", [](LuaHotfix&, const std::string& file) { return LuaHotfix::GetFileMD5Hash(file); });

    // The bottom game table's rows, which the hall's scripts give to the bottom game buttons.
    lua::Class<BottomGameBtnModel>("BottomGameBtnModel")
        .Field("Id", &BottomGameBtnModel::Id)
        .Field("BtnImageName", &BottomGameBtnModel::BtnImageName)
        .Field("RootAssetName", &BottomGameBtnModel::RootAssetName)
        .Field("SceneAssetName", &BottomGameBtnModel::SceneAssetName)
        .Field("SceneName", &BottomGameBtnModel::SceneName);
    // No constructor and no fields are registered: scripts call the static function on the class,
    // and the fields of a row are those of BottomGameBtnModel above.
    lua::Class<csvBottomGameBtnModel>("csvBottomGameBtnModel")
        .StaticFunction("GetBigMapData", &csvBottomGameBtnModel::GetBigMapData);

    using B = BottomGameItemClick;
    // DownLoadEnd and DownLoadFail are methods here, which a script calls. In SingleDownloadQuene
    // the same two names are callback properties that a script sets, so the usage differs from
    // class to class. A script can hand these methods on to a download as its end and fail
    // functions only by wrapping them with the button they belong to.
    lua::Class<B>("BottomGameItemClick")
        .Base<Component>()
        .Field("progressModel", &B::progressModel)
        .Field("progressImg", &B::progressImg)
        .Field("progressText", &B::progressText)
        .Field("gameId", &B::gameId)
        .Field("RootAssetName", &B::RootAssetName)
        .Field("SceneAssetName", &B::SceneAssetName)
        .Field("SceneName", &B::SceneName)
        .Field("isNeedUpdate", &B::isNeedUpdate)
        .Method("BottonGameBtnClick", &B::BottonGameBtnClick)
        .Method("DownLoadEnd", &B::DownLoadEnd)
        .Method("DownLoadFail", &B::DownLoadFail);
}

}  // namespace bingo
