// Script bindings of the room: the game connection's room requests, the Ready scene's controller and
// panels, the game-scene listeners, the reward chest and the mini-game pieces. Operations that are
// routines start on their own component.
#include "lua/LuaClass.h"

#include "net/NetGame.h"
#include "room/BoxAniControl.h"
#include "room/CardChoose_2020.h"
#include "room/CountDownToBegain.h"
#include "room/GridControl.h"
#include "room/ReadyPanels.h"
#include "room/UpdateRoomInformation.h"
#include "room/UserFingerControl.h"

namespace bingo {

namespace {
using engine::Component;
using engine::GameObject;
using engine::Vector3;
}  // namespace

// The inherited connection operations, such as SendPacket and Close, come from NetBase, whose
// script table is filled by the NetConnections binding. What is bound here adds the room's own
// state and requests.
BINGO_LUA_BINDING(RoomGameNet) {
    // gameNetHasOpen and isBadNetAndClose are static: they outlive a single connection object and
    // are separate from the same-named flag of NetSocialContact. bConnect is read with load() and
    // has no setter, so a script can watch the connection state but not force it.
    // UpdatePeopleAndCard is wrapped to fix the form that takes no arguments.
    lua::Class<NetGame>("NetGame")
        .Base<NetBase>()
        .StaticProperty("Instance", [] { return NetGame::Instance.get(); })
        .StaticField("gameNetHasOpen", &NetGame::gameNetHasOpen)
        .StaticField("isBadNetAndClose", &NetGame::isBadNetAndClose)
        .Field("host", &NetGame::host)
        .Field("port", &NetGame::port)
        .Field("isStartRefreshRoom", &NetGame::isStartRefreshRoom)
        .Property("bConnect", [](const NetGame& n) { return n.bConnect.load(); })
        .Method("ConnectionServer", &NetGame::ConnectionServer)
        .Method("SendGetRoomMessageToServer", &NetGame::SendGetRoomMessageToServer)
        .Method("ChooseCardAndHardToServer",
                [](NetGame& n, int cardNum, int hardLevel) {
                    // The request carries 16-bit values while scripts pass plain integers, so both
                    // are narrowed here. Values from 0 to 65535 arrive unchanged; outside that
                    // range they wrap modulo 65536, so -1 becomes 65535 and 65537 becomes 1.
                    // Callers must keep to the range, as no error is raised.
                    n.ChooseCardAndHardToServer(static_cast<std::uint16_t>(cardNum), static_cast<std::uint16_t>(hardLevel));
                })
        .Method("UpdatePeopleAndCard", [](NetGame& n) { n.UpdatePeopleAndCard(); })
        .Method("StartRefreshRoomInformation", &NetGame::StartRefreshRoomInformation)
        .Method("StopRefreshRoomInformation", &NetGame::StopRefreshRoomInformation)
        .Method("SendToLuaWhenBingoNumZero", &NetGame::SendToLuaWhenBingoNumZero);
}

BINGO_LUA_BINDING(RoomReady) {
    // totalTimeToBegain can be set by scripts, while hasPushScene, eachBallTime and waitTime can
    // only be read, which leaves their upkeep to the component. LoadScene returns a routine, and
    // calling it alone would just create that routine, so the wrapper hands it to StartRoutine.
    // The script gets no result back and no sign of when the loading ends.
    lua::Class<CountDownToBegain>("CountDownToBegain")
        .Base<Component>()
        .Field("totalTimeToBegain", &CountDownToBegain::totalTimeToBegain)
        .ReadOnlyField("hasPushScene", &CountDownToBegain::hasPushScene)
        .ReadOnlyField("eachBallTime", &CountDownToBegain::eachBallTime)
        .ReadOnlyField("waitTime", &CountDownToBegain::waitTime)
        .Method("GetPlayInfo", &CountDownToBegain::GetPlayInfo)
        .Method("Command_RoomReq", &CountDownToBegain::Command_RoomReq)
        .Method("ReconnectToGetInfoRet", &CountDownToBegain::ReconnectToGetInfoRet)
        .Method("StartNewRoundOfGames", &CountDownToBegain::StartNewRoundOfGames)
        .Method("InitUI", &CountDownToBegain::InitUI)
        .Method("getCurrentBallNum", &CountDownToBegain::getCurrentBallNum)
        .StaticFunction("GetSecondsFromCompareTime", &CountDownToBegain::GetSecondsFromCompareTime)
        .Method("ShowUserPetNum", &CountDownToBegain::ShowUserPetNum)
        .Method("ShowEvaluateModel", &CountDownToBegain::ShowEvaluateModel)
        .Method("ShowPointUnlockModel", &CountDownToBegain::ShowPointUnlockModel)
        .Method("LoadScene", [](CountDownToBegain& c) { c.StartRoutine(c.LoadScene()); });

    // cardNum is read-only here and is a different value from the static Room.cardNum, which
    // scripts may write. hardLevelBtn_4 is exposed through get(), so a script can use the button
    // but cannot put another in its place; ClickMask, a plain field, can be replaced.
    lua::Class<CardChoose_2020>("CardChoose_2020")
        .Base<Component>()
        .ReadOnlyField("cardNum", &CardChoose_2020::cardNum)
        .Field("ClickMask", &CardChoose_2020::ClickMask)
        .Property("hardLevelBtn_4", [](const CardChoose_2020& c) { return c.hardLevelBtn_4.get(); })
        .Method("BtnClick", &CardChoose_2020::BtnClick)
        .Method("Click", &CardChoose_2020::Click)
        .Method("IsAllowChoose", &CardChoose_2020::IsAllowChoose);

    // The start field can be read but not assigned by scripts, so its changes are left to the C++
    // side.
    lua::Class<ReadyShowPetsForTwoChooseOne>("ReadyShowPetsForTwoChooseOne")
        .Base<Component>()
        .ReadOnlyField("start", &ReadyShowPetsForTwoChooseOne::start)
        .Method("ShowPet", &ReadyShowPetsForTwoChooseOne::ShowPet)
        .Method("CreateModel", &ReadyShowPetsForTwoChooseOne::CreateModel)
        .Method("AddAnimation", &ReadyShowPetsForTwoChooseOne::AddAnimation)
        .Method("CloseClick", &ReadyShowPetsForTwoChooseOne::CloseClick);
    lua::Class<ReadySceneShowPic>("ReadySceneShowPic")
        .Base<Component>()
        .Method("BtnClick", &ReadySceneShowPic::BtnClick)
        .Method("ShowBtnClick", &ReadySceneShowPic::ShowBtnClick);
    lua::Class<ShowPayOut>("ShowPayOut")
        .Base<Component>()
        .Method("ShowUI", &ShowPayOut::ShowUI)
        .Method("PayOutChange", &ShowPayOut::PayOutChange);
    lua::Class<ReadySceneClose>("ReadySceneClose")
        .Base<Component>()
        .Method("Click", &ReadySceneClose::Click)
        .Method("Do", [](ReadySceneClose& c) { c.StartRoutine(c.Do()); });
    lua::Class<BackToHall>("BackToHall").Base<Component>().Method("BtnClick", &BackToHall::BtnClick);
}

BINGO_LUA_BINDING(RoomGameScene) {
    lua::Class<CommonWayWinAni>("CommonWayWinAni")
        .Base<Component>()
        .Method("ShowReadyAnimation", &CommonWayWinAni::ShowReadyAnimation)
        .Method("ShowGoAnimation", &CommonWayWinAni::ShowGoAnimation);

    // Nothing here belongs to an instance: scripts read and write Room.bingoNum, Room.playerNum
    // and Room.cardNum on the class itself. The values are shared, so a script's write is what C++
    // code reading the same fields sees next.
    lua::Class<Room>("Room")
        .StaticField("bingoNum", &Room::bingoNum)
        .StaticField("playerNum", &Room::playerNum)
        .StaticField("cardNum", &Room::cardNum);

    // StartNewRoundOfGames is also bound on CountDownToBegain. They are separate methods on
    // separate components, so calling one does not stand in for the other. The two animation calls
    // take an optional callback, and the two icon calls start routines on this component.
    lua::Class<UpdateRoomInformation>("UpdateRoomInformation")
        .Base<Component>()
        .Method("UpdateGetRoomInformation", &UpdateRoomInformation::UpdateGetRoomInformation)
        .Method("RefreshBingosFromServer", &UpdateRoomInformation::RefreshBingosFromServer)
        .Method("StartGame", &UpdateRoomInformation::StartGame)
        .Method("StartNewRoundOfGames", &UpdateRoomInformation::StartNewRoundOfGames)
        .Method("ShowObjectWithAnimation",
                [](UpdateRoomInformation& c, GameObject* obj, Vector3 target, std::optional<std::function<void()>> done) {
                    // A script may leave out the callback. value_or then supplies an empty
                    // std::function, so the C++ method keeps one signature for both cases. Calling
                    // an empty one throws, so it has to be tested before use.
                    c.ShowObjectWithAnimation(obj, target, done.value_or(nullptr));
                })
        .Method("HiddenObjWithSmallAnimation",
                [](UpdateRoomInformation& c, GameObject* obj, std::optional<std::function<void()>> done) {
                    // The same optional callback as above, without a target position.
                    c.HiddenObjWithSmallAnimation(obj, done.value_or(nullptr));
                })
        .Method("InitPos", &UpdateRoomInformation::InitPos)
        .Method("MoveAllToBottom", &UpdateRoomInformation::MoveAllToBottom)
        .Method("InitObjects", &UpdateRoomInformation::InitObjects)
        .Method("CheckStatuWithIndex", &UpdateRoomInformation::CheckStatuWithIndex)
        .Method("SetUserIcon", [](UpdateRoomInformation& c, const std::string& fbId, engine::Image* image) {
            // SetUserIcon builds a routine that does its work once started on the component. The
            // script call returns without a result, so the icon need not be in place when the next
            // script line runs.
            c.StartRoutine(c.SetUserIcon(fbId, image));
        })
        .Method("SetRobotIcon", [](UpdateRoomInformation& c, const std::string& name, engine::Image* image) {
            // This one finds the icon by name instead of fbId. The wrapper does not stop a routine
            // started earlier for the same image, so two calls in a row start two routines that
            // both hold that image.
            c.StartRoutine(c.SetRobotIcon(name, image));
        });

    lua::Class<GameOverControl>("GameOverControl")
        .Base<Component>()
        .Field("CardArr", &GameOverControl::CardArr)
        .Method("GameOver", &GameOverControl::GameOver);

    // The box, item and ticket steps are bound one by one, and the binding sets no order between
    // them. A script can enter the sequence at a later step, and is then responsible for what an
    // earlier step would have prepared.
    lua::Class<BoxAniControl>("BoxAniControl")
        .Base<Component>()
        .Method("StartAni", &BoxAniControl::StartAni)
        .Method("ShowBoxAni", &BoxAniControl::ShowBoxAni)
        .Method("ItemFly", &BoxAniControl::ItemFly)
        .Method("OneItemFly", &BoxAniControl::OneItemFly)
        .Method("ShowTicketAni", &BoxAniControl::ShowTicketAni)
        .Method("TicketFly", &BoxAniControl::TicketFly)
        .Method("OneTicketFly", &BoxAniControl::OneTicketFly)
        .Method("my", [](BoxAniControl& c) { c.StartRoutine(c.my()); });
}

BINGO_LUA_BINDING(RoomMiniGames) {
    // The timer is read-only for scripts, so they can look at the finger's state without
    // disturbing it.
    lua::Class<UserFingerControl>("UserFingerControl")
        .Base<Component>()
        .ReadOnlyField("FingerDownTimer", &UserFingerControl::FingerDownTimer);
    lua::Class<ScratchSendMsg>("ScratchSendMsg").Base<Component>().Method("ScratchComplete", &ScratchSendMsg::ScratchComplete);
    lua::Class<GardenSceneClose>("GardenSceneClose")
        .Base<Component>()
        .Method("Click", &GardenSceneClose::Click)
        .Method("Do", [](GardenSceneClose& c) { c.StartRoutine(c.Do()); });

    // NodeItem is plain data, not a Component, and has no bound constructor; scripts get cells
    // from GridControl. fCost is computed when read and cannot be assigned, unlike gCost and
    // hCost. The parent is held weakly, so cells do not keep one another alive; lock() gives the
    // script a shared pointer, or an empty one if no parent was set or that cell is gone.
    lua::Class<NodeItem>("NodeItem")
        .Field("isWall", &NodeItem::isWall)
        .Field("pos", &NodeItem::pos)
        .Field("x", &NodeItem::x)
        .Field("y", &NodeItem::y)
        .Field("gCost", &NodeItem::gCost)
        .Field("hCost", &NodeItem::hCost)
        .Property("fCost", [](const NodeItem& n) { return n.fCost(); })
        .Property("parent", [](const NodeItem& n) { return n.parent.lock(); });
    // getDistanceNodes is static and called on the class, while the other operations need a grid
    // instance. FindingPath and FindingPath2 are both exposed under their own names, so the script
    // chooses the search and nothing here switches between them.
    lua::Class<GridControl>("GridControl")
        .Base<Component>()
        .ReadOnlyField("w", &GridControl::w)
        .ReadOnlyField("h", &GridControl::h)
        .Method("Init", &GridControl::Init)
        .Method("SetIswall", &GridControl::SetIswall)
        .Method("getItem", &GridControl::getItem)
        .Method("getMostNearestItem", &GridControl::getMostNearestItem)
        .Method("getNeibourhood", &GridControl::getNeibourhood)
        .StaticFunction("getDistanceNodes",
                        [](const NodeItemPtr& a, const NodeItemPtr& b) {
                            // The C++ function takes references, and dereferencing an empty
                            // pointer is undefined behaviour. Both cells are therefore checked
                            // first, and a missing one becomes an argument error that names the
                            // function for the script's author.
                            if (!a || !b) throw lua::LuaArgError("getDistanceNodes: two cells are needed");
                            return GridControl::getDistanceNodes(*a, *b);
                        })
        .Method("FindingPath", &GridControl::FindingPath)
        .Method("FindingPath2", &GridControl::FindingPath2)
        .Method("generatePath", &GridControl::generatePath);
}

}  // namespace bingo
