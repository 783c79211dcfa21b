// Script bindings of the analytics event catalogue and the attribution recorder, by their own names.
#include "lua/LuaClass.h"

#include "services/RecordPush.h"
#include "services/UPTraceApiHelper.h"

#include <map>
#include <optional>
#include <string>

namespace bingo {

// Publishes the event calls to scripts as static functions, so no object has to be created or
// fetched before reporting. Each function of this class is bound by its address and takes exactly
// its C++ parameters; a changed parameter list therefore changes the script call as well.
// RecordPush below follows the same pattern except for SF_Custom, whose optional table needs a
// lambda.
BINGO_LUA_BINDING(UPTraceApiHelper) {
    lua::Class<UPTraceApiHelper>("UPTraceApiHelper")
        .StaticFunction("GameStart", &UPTraceApiHelper::GameStart)
        .StaticFunction("GameEnd", &UPTraceApiHelper::GameEnd)
        .StaticFunction("Guide", &UPTraceApiHelper::Guide)
        .StaticFunction("GuideFinish", &UPTraceApiHelper::GuideFinish)
        .StaticFunction("TicketChange", &UPTraceApiHelper::TicketChange)
        .StaticFunction("ItemChange", &UPTraceApiHelper::ItemChange)
        .StaticFunction("CardChange", &UPTraceApiHelper::CardChange)
        .StaticFunction("UserLevelUp", &UPTraceApiHelper::UserLevelUp)
        .StaticFunction("UserTicketNotEnough", &UPTraceApiHelper::UserTicketNotEnough)
        .StaticFunction("ClickHallIcon", &UPTraceApiHelper::ClickHallIcon)
        .StaticFunction("AdsBtnShow", &UPTraceApiHelper::AdsBtnShow)
        .StaticFunction("ClickAdsBtn", &UPTraceApiHelper::ClickAdsBtn)
        .StaticFunction("ReconnectViewShow", &UPTraceApiHelper::ReconnectViewShow)
        .StaticFunction("ReconnectSuccess", &UPTraceApiHelper::ReconnectSuccess)
        .StaticFunction("T0F", &UPTraceApiHelper::T0F)
        .StaticFunction("NoParameterUpload", &UPTraceApiHelper::NoParameterUpload)
        .StaticFunction("HotUpdate_Start", &UPTraceApiHelper::HotUpdate_Start)
        .StaticFunction("HotUpdate_Over", &UPTraceApiHelper::HotUpdate_Over)
        .StaticFunction("HotUpdate_Error", &UPTraceApiHelper::HotUpdate_Error);
}

// SF_Custom is the only entry here that adapts its arguments; the others are forwarded untouched.
BINGO_LUA_BINDING(RecordPush) {
    lua::Class<RecordPush>("RecordPush")
        // SF_Custom(name) or SF_Custom(name, {key = value, ...}); a Lua table has no order of its own, so
        // its values go out sorted by key.
        .StaticFunction("SF_Custom",
                        [](const std::string& name, std::optional<std::map<std::string, std::string>> values) {
                            // The test asks whether a table was given, not whether it holds
                            // anything. An empty map still counts as given and takes the first
                            // branch with an empty list.
                            if (values) {
                                // Iterating a std::map yields its keys in ascending text order,
                                // which makes the output repeatable. The order is by character,
                                // not by number: "level10" goes out before "level9", because '1'
                                // sorts before '9'.
                                RecordPush::SF_Custom(name, sdk::NamedTexts(values->begin(), values->end()));
                            } else {
                                // With no table the name goes out alone, through the call that
                                // takes no values.
                                RecordPush::SF_Custom(name);
                            }
                        })
        .StaticFunction("SF_Login", &RecordPush::SF_Login)
        .StaticFunction("SF_ShowVersion", &RecordPush::SF_ShowVersion)
        .StaticFunction("FirebaseAnalytics_Custom", &RecordPush::FirebaseAnalytics_Custom)
        .StaticFunction("ClickGame_MAIN_1", &RecordPush::ClickGame_MAIN_1)
        .StaticFunction("ChooseCard_MAIN_2", &RecordPush::ChooseCard_MAIN_2)
        .StaticFunction("ChooseCard_MAIN_3", &RecordPush::ChooseCard_MAIN_3)
        .StaticFunction("OverGame_MAIN_4", &RecordPush::OverGame_MAIN_4)
        .StaticFunction("InShopViewTime", &RecordPush::InShopViewTime)
        .StaticFunction("SendGiftWithId", &RecordPush::SendGiftWithId)
        .StaticFunction("EnterHall", &RecordPush::EnterHall)
        .StaticFunction("ReachTheProtectionLevel", &RecordPush::ReachTheProtectionLevel)
        .StaticFunction("ReachRechargeLevel", &RecordPush::ReachRechargeLevel);
}

}  // namespace bingo
