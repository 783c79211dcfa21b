// The room's template types.
#include "room/RoomViewTypes.h"

#include "engine/assets/ComponentTypes.h"
#include "engine/ui/Animator.h"
#include "engine/ui/ParticleSystem.h"
#include "room/BoxAniControl.h"
#include "room/CardChoose_2020.h"
#include "room/CountDownToBegain.h"
#include "room/GridControl.h"
#include "room/ReadyPanels.h"
#include "room/UpdateRoomInformation.h"
#include "room/UserFingerControl.h"
#include "services/sdk/ScratchCard.h"

namespace bingo {

// Tells the engine's templates which C++ class stands behind each of the room's component names
// and which member each field key fills. Define takes the name and a function that lists the keys
// with pointers to members, so a template such as the Ready scene's can name a component and its
// references in text. The definitions sit in the initializer of a local static, so the first call
// makes them and later calls do nothing. Names and keys must match the templates letter for
// letter.
void RoomViewTypes::Register() {
    // The language runs this initializer once, even when threads meet here. Code inside it must
    // not call Register again, as re-entering a static's initialization is undefined behaviour.
    static const bool once = [] {
        using engine::ComponentTypes;
        using engine::GameObject;
        // ScratchCard defines its own type; placed inside the initializer, this too happens once.
        sdk::ScratchCard::RegisterTemplateType();
        // t is a generic parameter, so the calls below need the word template: without it the
        // compiler reads the < after Reference as less-than.
        ComponentTypes::Define<CountDownToBegain>("CountDownToBegain", [](auto& t) {
            t.template Reference<GameObject>("PetNumForLevelUpObj", &CountDownToBegain::PetNumForLevelUpObj);
            t.template Reference<engine::Text>("PetNumLevelText", &CountDownToBegain::PetNumLevelText);
            t.template Reference<engine::Text>("PetNumCardNumText", &CountDownToBegain::PetNumCardNumText);
        });
        // In the Ready template the key btn1 has the path "Left/Btn1", so the member refers to the
        // Button on that object.
        ComponentTypes::Define<CardChoose_2020>("CardChoose_2020", [](auto& t) {
            t.template Reference<engine::Button>("btn1", &CardChoose_2020::btn1);
            t.template Reference<engine::Button>("btn2", &CardChoose_2020::btn2);
            t.template Reference<engine::Button>("btn3", &CardChoose_2020::btn3);
            t.template Reference<engine::Button>("btn4", &CardChoose_2020::btn4);
            t.template Reference<engine::Button>("freeBtn", &CardChoose_2020::freeBtn);
            t.template Reference<GameObject>("ClickMask", &CardChoose_2020::ClickMask);
        });
        ComponentTypes::Define<CommonWayWinAni>("CommonWayWinAni", [](auto& t) {
            t.template Reference<engine::Image>("winWayImage", &CommonWayWinAni::winWayImage);
            t.template Reference<GameObject>("blackBgObj", &CommonWayWinAni::blackBgObj);
            t.template Reference<GameObject>("readyGoObj", &CommonWayWinAni::readyGoObj);
            t.template Reference<GameObject>("winWayModelObj", &CommonWayWinAni::winWayModelObj);
            t.template Reference<GameObject>("pos1", &CommonWayWinAni::pos1);
        });
        // Null in place of the function: the type can be named in a template but has no keys to
        // fill.
        ComponentTypes::Define<UpdateRoomInformation>("UpdateRoomInformation", nullptr);
        ComponentTypes::Define<GameOverControl>("GameOverControl", [](auto& t) {
            t.template Reference<GameObject>("CenterObj", &GameOverControl::CenterObj);
            t.template Reference<GameObject>("LeftObj", &GameOverControl::LeftObj);
            t.template Reference<GameObject>("RightObj", &GameOverControl::RightObj);
        });
        ComponentTypes::Define<BoxAniControl>("BoxAniControl", [](auto& t) {
            // The first entry is written as std::pair to fix the element type and the others are
            // converted to it, so each member listed must have the same type as blackBgObj.
            for (auto [name, member] : {std::pair{"blackBgObj", &BoxAniControl::blackBgObj},
                                        {"rootObj", &BoxAniControl::rootObj},
                                        {"boxModel", &BoxAniControl::boxModel},
                                        {"ticketModel", &BoxAniControl::ticketModel},
                                        {"item_1", &BoxAniControl::item_1},
                                        {"item_2", &BoxAniControl::item_2},
                                        {"item_3", &BoxAniControl::item_3},
                                        {"itemTargetObj", &BoxAniControl::itemTargetObj},
                                        {"itemTicketObj", &BoxAniControl::itemTicketObj},
                                        {"ticketTargeObj", &BoxAniControl::ticketTargeObj}})
                t.template Reference<GameObject>(name, member);
            // An Animator reference differs in type from the pairs above, so it can't join the
            // loop.
            t.template Reference<engine::Animator>("tuZiAni", &BoxAniControl::tuZiAni);
        });
        ComponentTypes::Define<ReadyShowPetsForTwoChooseOne>("ReadyShowPetsForTwoChooseOne", [](auto& t) {
            t.template Reference<GameObject>("ShowPetModel", &ReadyShowPetsForTwoChooseOne::ShowPetModel);
            t.template Reference<GameObject>("petModel", &ReadyShowPetsForTwoChooseOne::petModel);
            t.template Reference<engine::Button>("closeBtn", &ReadyShowPetsForTwoChooseOne::closeBtn);
        });
        ComponentTypes::Define<ReadySceneShowPic>("ReadySceneShowPic", [](auto& t) {
            t.template Reference<engine::Button>("showBtn", &ReadySceneShowPic::showBtn);
            t.template Reference<engine::Text>("numberText", &ReadySceneShowPic::numberText);
        });
        ComponentTypes::Define<ShowPayOut>("ShowPayOut", [](auto& t) {
            t.template Reference<engine::Text>("picText", &ShowPayOut::picText);
            t.template Reference<engine::Image>("expOrScoreImage", &ShowPayOut::expOrScoreImage);
            t.template Reference<engine::Text>("coinText", &ShowPayOut::coinText);
            t.template Reference<engine::Text>("expText", &ShowPayOut::expText);
        });
        ComponentTypes::Define<ReadySceneClose>("ReadySceneClose", [](auto& t) {
            t.template Reference<GameObject>("ChooseCardMian", &ReadySceneClose::ChooseCardMian);
        });
        ComponentTypes::Define<BackToHall>("BackToHall", [](auto& t) {
            t.template Reference<engine::Button>("backBtn", &BackToHall::backBtn);
        });
        ComponentTypes::Define<UserFingerControl>("UserFingerControl", [](auto& t) {
            t.template Reference<GameObject>("shaZi_EffectObj", &UserFingerControl::shaZi_EffectObj);
            t.template Reference<engine::ParticleSystem>("shaZi_Effect_ParticleSystem",
                                                        &UserFingerControl::shaZi_Effect_ParticleSystem);
        });
        // Registers a named operation instead of references; it calls ScratchComplete on the
        // component and ignores the JSON passed with it.
        ComponentTypes::Define<ScratchSendMsg>("ScratchSendMsg", [](auto& t) {
            t.Operation("ScratchComplete", [](ScratchSendMsg& c, const nlohmann::json&) { c.ScratchComplete(); });
        });
        ComponentTypes::Define<GardenSceneClose>("GardenSceneClose", [](auto& t) {
            t.template Reference<GameObject>("GardenMain", &GardenSceneClose::GardenMain);
        });
        // The grid is filled through Init and SetIswall, so no keys are listed.
        ComponentTypes::Define<GridControl>("GridControl", nullptr);
        // The value has no meaning of its own; it only gives the static something to be
        // initialized with.
        return true;
    }();
    (void)once;
}

}  // namespace bingo
