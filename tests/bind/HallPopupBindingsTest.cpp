// The hall popups driven from a script by name: a shop opened, pressed and taken down, the player info
// popup's fields, the welcome gift's once-a-run rule, and the map table's picture totals the scripts fill.
#include "config/csvBigMapModel.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "hall/UIPlayerInfo.h"
#include "hall/UIShop.h"
#include "hall/UIWelcome.h"
#include "support/lua/LuaTestFixture.h"
#include "ui/GlobalHelp.h"

#include <gtest/gtest.h>

namespace {

using engine::GameObject;
using engine::RectTransform;

class HallPopupBindingsTest : public bingotest::LuaTest {
protected:
    // The popups get a holder of their own, which stays active while they are switched on and off,
    // so the script can find it by its path.
    HallPopupBindingsTest() {
        engine::Device::SetScreenSize(1280, 720);
        canvas_ = GameObject::CreateWith<RectTransform>("Canvas");
        canvas_->AddComponent<engine::Canvas>();
        holder_ = Ui("Popups", canvas_);
    }
    GameObject* Ui(const std::string& name, GameObject* parent) {
        return GameObject::CreateWith<RectTransform>(name, parent->transform());
    }
    GameObject* canvas_ = nullptr;
    GameObject* holder_ = nullptr;
};

TEST_F(HallPopupBindingsTest, ScriptOpensAndClosesAShopAndReadsThePopupsByName) {
    GameObject* shopGo = Ui("Shop", holder_);
    // Starts inactive, so that "opened" in the script can be true only if UIShowIn switched the
    // object on.
    shopGo->SetActive(false);
    auto* shop = shopGo->AddComponent<bingo::UITicketShop>();
    GameObject* info = Ui("info", shopGo);
    for (int i = 0; i < 4; ++i) Ui("block" + std::to_string(i), info)->AddComponent<engine::Image>();
    shop->info = info->transform();
    GameObject* btn4 = Ui("btn4", shopGo);
    shop->btn4 = btn4->transform();
    GameObject* infoGo = Ui("Info", holder_);
    infoGo->SetActive(false);
    infoGo->AddComponent<bingo::UIPlayerInfo>();
    GameObject* welcomeGo = Ui("Welcome", holder_);
    welcomeGo->SetActive(false);
    welcomeGo->AddComponent<bingo::UIWelcome>();
    // This flag must be set before the script calls ShowIn: with it the welcome popup stays
    // inactive and its count remains 0.
    bingo::GlobalHelp::bSecondEnter = true;

    // The three popups are inactive at this point, so the script finds the active holder by path
    // and reaches them through transform:Find. "shop" is a global because a later chunk closes it.
    Run(R"(
        local popups = GameObject.Find("Canvas/Popups").transform
        shop = popups:Find("Shop").gameObject:GetComponent("UITicketShop")
        shop:UIShowIn()
        opened = shop.gameObject.activeSelf
        hasBtn4 = shop.btn4 ~= nil
        local welcome = popups:Find("Welcome").gameObject:GetComponent("UIWelcome")
        welcome:ShowIn()
        welcomeShown = welcome.gameObject.activeSelf
        count = welcome.count
        scale = popups:Find("Info").gameObject:GetComponent("UIPlayerInfo").initScale.x
    )");
    EXPECT_TRUE(Eval<bool>("opened"));
    EXPECT_TRUE(Eval<bool>("hasBtn4"));
    EXPECT_FALSE(Eval<bool>("welcomeShown")) << "the welcome has finished in this run";
    EXPECT_EQ(Eval<int>("count"), 0);
    // The player info object has not been activated in this test, so its initScale is readable and
    // already 1 before the popup is ever shown.
    EXPECT_EQ(Eval<float>("scale"), 1.0f);
    StepSeconds(1.0f);
    EXPECT_TRUE(btn4->activeSelf());
    Run("shop:UIShowOut()");
    // The shop is checked after 0.6 seconds of frames, not straight after UIShowOut, which leaves
    // the closing time to finish.
    StepSeconds(0.6f);
    EXPECT_FALSE(shopGo->activeSelf());
}

// Assigned whole from a table (the old entries go), read back as a table; compiled code sees the totals.
TEST_F(HallPopupBindingsTest, ScriptsFillTheMapLevelsPictureTotals) {
    // Level 7 is entered from C++ first so that there is something to lose: a merge would keep its
    // 3, while a full replacement makes Getcard_sum(7) answer -1.
    bingo::csvBigMapModel::scaleID.InsertOrAssign(7, 3);
    Run("csvBigMapModel.scaleID = { [100] = 9, [101] = 12 }");
    EXPECT_EQ(bingo::csvBigMapModel::Getcard_sum(100), 9);
    EXPECT_EQ(bingo::csvBigMapModel::Getcard_sum(101), 12);
    EXPECT_EQ(bingo::csvBigMapModel::Getcard_sum(7), -1);
    EXPECT_EQ(Eval<int>("csvBigMapModel.scaleID[101]"), 12);
    // -1 is the answer for a level with no entry, and a script gets the same answer as compiled
    // code.
    EXPECT_EQ(Eval<int>("csvBigMapModel.Getcard_sum(102)"), -1);
    // scaleID is static, so without this reset the totals for 100 and 101 would carry over into
    // later tests.
    bingo::csvBigMapModel::ResetStatics();
}

}  // namespace
