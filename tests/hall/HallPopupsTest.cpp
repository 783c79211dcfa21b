// The hall popups on a stepped clock with presses through the event system: the welcome gift's timeline,
// its flights and counters and a second entrance; the award popup with and without an opener; the item
// and ticket shops' build-up, take-down and reopening; the player info popup.
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/image/Texture2D.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "hall/UIAward.h"
#include "hall/UIPlayerInfo.h"
#include "hall/UIShop.h"
#include "hall/UIWelcome.h"
#include "net/MessageDispatcher.h"
#include "support/hall/PopupFixture.h"
#include "ui/GlobalHelp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using engine::GameObject;
using engine::Vector3;

// Returns the object it was given, so that creating, decorating and storing it fit in one
// expression.
GameObject* WithImage(GameObject* go) {
    go->AddComponent<engine::Image>();
    return go;
}
// The image comes with the button so that a press sent through the event system has a graphic to
// land on.
GameObject* AsButton(GameObject* go) {
    go->AddComponent<engine::Image>();
    go->AddComponent<engine::Button>();
    return go;
}
// The cast is unchecked: it holds only for objects whose transform is a RectTransform, so pass
// only those made as UI objects.
engine::RectTransform* Rect(GameObject* go) { return static_cast<engine::RectTransform*>(go->transform()); }

class HallPopupsTest : public testsupport::PopupFixture {};

// ---- welcome gift ------------------------------------------------------------------------------------

class WelcomeTest : public HallPopupsTest {
protected:
    // Builds the gift's tree by hand and wires every reference. The root is made inactive before
    // the component is added, so the popup does not run until ShowIn turns it on.
    WelcomeTest() {
        PackActors("zhenzhang,yingwu_gaoxing");
        // Width and height differ on purpose of the check: a texture 256 wide on the rabbit image
        // can be recognised as the one described by this file.
        const std::filesystem::path rt = shippedDir() + "/Resources/RenderTexture/TuZiRenderTexture.rendertexture.json";
        std::filesystem::create_directories(rt.parent_path());
        std::ofstream(rt) << R"({"width": 256, "height": 128})";
        node_ = Ui("node");
        ticketIcon_ = Ui("ticketIcon", hall(), {300, 680}, {60, 60});
        itemIcon_ = Ui("itemIcon", hall(), {900, 680}, {60, 60});
        ticketText_ = Ui("ticketText", hall())->AddComponent<engine::Text>();
        itemText_ = Ui("itemText", hall())->AddComponent<engine::Text>();
        // The starting texts are neither 0 nor the end values 146 and 500, so both the reset at
        // the OK press and the rolling up can be seen.
        ticketText_->SetText("12");
        itemText_->SetText("34");

        go_ = Ui("UIWelcome", hall(), {640, 360}, {1280, 720});
        go_->SetActive(false);
        GameObject* bg = WithImage(Ui("bg", go_, {640, 360}, {1280, 720}));
        GameObject* all = Ui("allInfo", go_, {640, 360}, {1280, 720});
        all->transform()->SetLocalScale({0.8f, 0.8f, 1});
        box_ = WithImage(Ui("box", all, {640, 360}, {200, 200}));
        box_->AddComponent<engine::CanvasGroup>();
        // The first three looks start active and the fourth hidden. When the box lands, look 3 is
        // turned on and look 2 off, which is how the test recognises the landing.
        for (int i = 0; i < 4; ++i) Ui("look" + std::to_string(i), box_)->SetActive(i != 3);
        lid_ = WithImage(Ui("lid", all, {640, 460}, {200, 60}));
        GameObject* diban = WithImage(Ui("diban", all, {640, 300}, {300, 120}));
        GameObject* top = Ui("top", all, {640, 600}, {600, 100});
        top->AddComponent<engine::CanvasGroup>();
        welcome_ = go_->AddComponent<bingo::UIWelcome>();
        // Items and labels are pushed in the same pass, so index i in both lists belongs to the
        // same gift. The order of an item's children matters too if they are reached by index: c0,
        // picture, flying.
        for (int i = 0; i < 8; ++i) {
            GameObject* item = Ui("item" + std::to_string(i), all, {200.0f + 110 * i, 300}, {80, 80});
            item->AddComponent<engine::CanvasGroup>();
            Ui("c0", item);
            Ui("picture", item);
            Ui("flying", item)->SetActive(false);
            welcome_->itemList.emplace_back(item->transform());
            welcome_->itemTextList.emplace_back(Ui("label" + std::to_string(i), all)->AddComponent<engine::Text>());
        }
        ok_ = AsButton(Ui("ok", go_, {640, 100}, {200, 80}));
        Ui("Text", ok_)->AddComponent<engine::Text>();
        // An inactive template: each flight makes its own copy, which appears under allInfo as
        // "effect(Clone)".
        GameObject* effect = Ui("effect", go_);
        effect->SetActive(false);

        welcome_->bgImg = bg->GetComponent<engine::Image>();
        welcome_->btn_ok = ok_->GetComponent<engine::Button>();
        welcome_->allInfo = all->transform();
        welcome_->renwu = Ui("renwu", all)->transform();
        GameObject* tuzi = Ui("tuzi", all);
        raw_ = tuzi->AddComponent<engine::RawImage>();
        welcome_->tuzi = tuzi->transform();
        welcome_->tf_box = box_->GetComponent<engine::Image>();
        welcome_->tf_boxGai = lid_->GetComponent<engine::Image>();
        welcome_->diban = Rect(diban);
        welcome_->top_info = top->transform();
        welcome_->ticketTarget = ticketIcon_->transform();
        welcome_->fly_target = itemIcon_->transform();
        welcome_->item_effect = effect;
        welcome_->ticketText = ticketText_;
        welcome_->itemText = itemText_;

        // Counts the messages that the flights send, one for each item. The listener is a static
        // function, so its counter has to be static as well.
        bingo::MessageDispatcher::GetInstance()->AddEventListener(
            bingo::GameMessageType::Welcom_AddItem, bingo::CMessageListenerDelegate(&WelcomeTest::Added));
        // A static counter outlives the fixture object, so it is set back for every test.
        added_ = 0;
    }
    static void Added(bingo::BaseMessage&) { ++added_; }
    GameObject* Item(int i) const { return welcome_->itemList[static_cast<std::size_t>(i)]->gameObject(); }
    // Looks only at direct children of allInfo and recognises copies by their name, so renaming
    // the template or giving the copies another parent would leave this list empty.
    std::vector<GameObject*> Effects() const {
        std::vector<GameObject*> out;
        engine::Transform* all = welcome_->allInfo.get();
        for (int i = 0; i < all->childCount(); ++i) {
            if (all->GetChild(i)->gameObject()->name() == "effect(Clone)") out.push_back(all->GetChild(i)->gameObject());
        }
        return out;
    }

    static inline int added_ = 0;
    GameObject* go_ = nullptr;
    GameObject* node_ = nullptr;
    GameObject* box_ = nullptr;
    GameObject* lid_ = nullptr;
    GameObject* ok_ = nullptr;
    GameObject* ticketIcon_ = nullptr;
    GameObject* itemIcon_ = nullptr;
    engine::Text* ticketText_ = nullptr;
    engine::Text* itemText_ = nullptr;
    engine::RawImage* raw_ = nullptr;
    bingo::UIWelcome* welcome_ = nullptr;
};

TEST_F(WelcomeTest, EntranceBoxLidItemsAndButtonComeInOnTheirTimes) {
    // Mark restarts the clock that At reads: the times below are seconds since this point. Most
    // steps are checked just before and just after they are due.
    Mark();
    welcome_->ShowIn();
    ASSERT_TRUE(go_->activeSelf());
    EXPECT_EQ(Playing("windowUi_in"), 1);
    EXPECT_EQ(Playing("welcome"), 1);
    EXPECT_EQ(welcome_->renwu->childCount(), 1) << "the guide character";
    ASSERT_EQ(node_->childCount(), 1) << "the parrot";
    EXPECT_TRUE(Approximately(node_->GetChild(0)->transform()->localScale(), {6, 6, 6}));
    ASSERT_TRUE(raw_->texture);
    EXPECT_EQ(raw_->texture->width(), 256);
    EXPECT_FALSE(box_->activeSelf());

    const double lidY = lid_->transform()->localPosition().y;
    // Hidden at 1.35 s and visible at 1.6 s, so the box starts its flight between the two. It
    // lands between 2.15 s and 2.4 s, where its look changes.
    At(1.35);
    EXPECT_FALSE(box_->activeSelf());
    At(1.6);
    EXPECT_TRUE(box_->activeSelf());
    At(2.15);
    EXPECT_FALSE(box_->GetChild(3)->activeSelf()) << "still flying";
    At(2.4);
    EXPECT_TRUE(box_->GetChild(3)->activeSelf());
    EXPECT_FALSE(box_->GetChild(2)->activeSelf());
    EXPECT_TRUE(Approximately(box_->transform()->localPosition(), {-484, -355, 0}, 0.01f));
    At(2.75);
    // The lid must stay still until the box has landed. The 10 units asked for at 3.1 s are enough
    // to rule out rounding, without fixing the exact curve.
    EXPECT_NEAR(lid_->transform()->localPosition().y, lidY, 1e-3);
    At(3.1);
    EXPECT_GT(lid_->transform()->localPosition().y, lidY + 10);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        // Items follow each other by 0.3 s: item 0 at 3.55 s, item 3 at 4.45 s, item 7 at 5.65 s.
        // Each is looked at 0.1 s before and 0.15 s after its time.
        const double t = 3.55 + 0.3 * i;
        At(t - 0.1);
        EXPECT_FALSE(Item(i)->activeSelf());
        if (i == 3) {
            EXPECT_FALSE(ok_->activeSelf()) << "OK follows at 4.55";
        }
        // Item 5 is checked at 4.95 s, the first look at the button after its 4.55 s, so it must
        // be active by now.
        if (i == 5) {
            EXPECT_TRUE(ok_->activeSelf());
        }
        At(t + 0.15);
        EXPECT_TRUE(Item(i)->activeSelf());
    }
    EXPECT_EQ(welcome_->count, 8);
}

TEST_F(WelcomeTest, OkFliesEightItemsRollsTheCountersAndStartsTheTutorial) {
    welcome_->ShowIn();
    // By 6.5 s the last item (5.65 s) and the OK button are in, so the press finds the whole gift
    // in place.
    At(6.5);
    const Vector3 ticketAt = ticketIcon_->transform()->position();
    const Vector3 itemAt = itemIcon_->transform()->position();
    Mark();
    Press(ok_);
    // Both counters drop to 0 at the press, before any item has landed, and later roll up from
    // there.
    EXPECT_EQ(ticketText_->text(), "0");
    EXPECT_EQ(itemText_->text(), "0");
    EXPECT_EQ(Playing("littleButton_click"), 1);
    EXPECT_EQ(Playing("close_click"), 1);
    At(0.3);
    EXPECT_EQ(Calls("MainShowIn"), 1);
    At(3.0);
    EXPECT_EQ(added_, 8);
    const auto effects = Effects();
    // The copies stay where they landed and are not removed on arrival, so their end positions can
    // be compared with the two targets.
    ASSERT_EQ(effects.size(), 8u);
    int atTicket = 0, atItem = 0;
    for (GameObject* e : effects) {
        EXPECT_TRUE(e->activeSelf());
        if (Approximately(e->transform()->position(), ticketAt, 0.01f)) ++atTicket;
        if (Approximately(e->transform()->position(), itemAt, 0.01f)) ++atItem;
    }
    EXPECT_EQ(atTicket, 1) << "item 2 goes to the ticket counter";
    EXPECT_EQ(atItem, 7);
    // The popup hides between 3.9 s and 4.15 s, and the tutorial call comes with it, not at the
    // press.
    At(3.9);
    EXPECT_TRUE(go_->activeSelf());
    EXPECT_EQ(Calls("BeginMainGUID"), 0);
    At(4.15);
    EXPECT_FALSE(go_->activeSelf());
    EXPECT_EQ(Calls("BeginMainGUID"), 1);
    // Finishing through OK sets this flag, and a later ShowIn then leaves the popup hidden. A gift
    // that was only switched off can still come in again, as the next test shows.
    EXPECT_TRUE(bingo::GlobalHelp::bSecondEnter);
    // Item 7 lands about 1.5 s after OK, item 2 about 2.3 s after: each counter is there 3 s later.
    At(4.35);
    // Item counter: 1.5 + 3 = 4.5 s, so it is unfinished at 4.35 s and done at 4.7 s. Ticket
    // counter: 2.3 + 3 = 5.3 s, between 5.15 s and 5.5 s. Both end after the popup is inactive, so
    // the rolling must not depend on it being active.
    EXPECT_NE(itemText_->text(), "146");
    At(4.7);
    EXPECT_EQ(itemText_->text(), "146");
    At(5.15);
    EXPECT_NE(ticketText_->text(), "500");
    At(5.5);
    EXPECT_EQ(ticketText_->text(), "500");

    welcome_->ShowIn();
    EXPECT_FALSE(go_->activeSelf()) << "once a run";
}

TEST_F(WelcomeTest, ASecondEntranceBringsTheItemsInAgain) {
    welcome_->ShowIn();
    At(6.5);
    ASSERT_EQ(welcome_->count, 8);
    // Switched off directly, without OK, so the gift does not count as finished and may be shown
    // again.
    go_->SetActive(false);
    Mark();
    welcome_->ShowIn();
    // ShowIn has to reset the count and hide the items at once. With the count left at 8, no item
    // would come in the second time.
    EXPECT_EQ(welcome_->count, 0);
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(Item(i)->activeSelf());
    // The last item is due at 3.55 + 0.3 * 7 = 5.65 s; 0.15 s more puts the check at 5.8 s.
    At(3.55 + 0.3 * 7 + 0.15);
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(Item(i)->activeSelf()) << i;
    EXPECT_EQ(welcome_->count, 8);
    // The count doubles as the index of the next item, so a call at 8 must stop before it reads
    // past the list.
    welcome_->BeginItem();
    EXPECT_EQ(welcome_->count, 8) << "no ninth item";
    // Valid indexes are 0 to 7. One past each end is ignored, which the missing flight sound
    // shows.
    welcome_->FlyItem(8);
    welcome_->FlyItem(-1);
    EXPECT_EQ(Playing("powerUp_fly"), 0);
}

// ---- award popup -------------------------------------------------------------------------------------

class AwardTest : public HallPopupsTest {
protected:
    // Wires the award popup while it is inactive, with two icons that fly to two targets in the
    // top bar.
    AwardTest() {
        go_ = Ui("UIAward", hall(), {640, 360}, {1280, 720});
        go_->SetActive(false);
        award_ = go_->AddComponent<bingo::UIAward>();
        award_->bgImg = WithImage(Ui("bg", go_, {640, 360}, {1280, 720}))->GetComponent<engine::Image>();
        award_->tf_biaoti = WithImage(Ui("title", go_, {640, 600}, {400, 80}))->transform();
        // Makes a reward icon. The trail is child 1 and starts hidden; the canvas group lets the
        // icon be faded as a whole.
        const auto icon = [this](const char* name, engine::Vector2 at) {
            GameObject* g = WithImage(Ui(name, go_, at, {80, 80}));
            g->AddComponent<engine::CanvasGroup>();
            Ui("c0", g);
            Ui("trail", g)->SetActive(false);
            return g;
        };
        ticket_ = icon("menpiao", {500, 300});
        coin_ = icon("jinqian", {800, 300});
        award_->tf_menpiao = ticket_->transform();
        award_->tf_jinqian = coin_->transform();
        award_->tf_guang = Ui("guang", go_)->transform();
        GameObject* bar = Ui("top", go_, {640, 680}, {1280, 80});
        award_->topGroup = bar->AddComponent<engine::CanvasGroup>();
        // Makes a target in the top bar. Its highlight is child 0, which the tests read as the
        // sign that an icon has arrived.
        const auto top = [bar, this](const char* name, engine::Vector2 at) {
            GameObject* g = Ui(name, bar, at, {60, 60});
            Ui("highlight", g)->SetActive(false);
            return g;
        };
        topTicket_ = top("topMenpiao", {300, 680});
        topCoin_ = top("topJinqian", {900, 680});
        award_->tf_top_menpiao = topTicket_->transform();
        award_->tf_top_jinqian = topCoin_->transform();
        award_->text_menpiao = Ui("tm", go_)->AddComponent<engine::Text>();
        award_->text_jinqian = Ui("tj", go_)->AddComponent<engine::Text>();
        award_->btnCollect = AsButton(Ui("collect", go_))->GetComponent<engine::Button>();
        award_->particleObj_open = Ui("particles", go_);
        award_->menpian_daoda_effect = Ui("ticketEffect", go_);
        award_->jinqian_daoda_effect = Ui("coinEffect", go_);
        // An unrelated neighbour of the popup in the hall. It must stay active, which shows that
        // closing hides the opener alone and not everything beside it.
        other_ = Ui("Other", hall());
    }
    // Openers carry a canvas group because the popup fades them before it hides them.
    GameObject* Opener(const char* name) {
        GameObject* g = Ui(name, hall());
        g->AddComponent<engine::CanvasGroup>();
        return g;
    }
    GameObject* go_ = nullptr;
    GameObject* ticket_ = nullptr;
    GameObject* coin_ = nullptr;
    GameObject* topTicket_ = nullptr;
    GameObject* topCoin_ = nullptr;
    GameObject* other_ = nullptr;
    bingo::UIAward* award_ = nullptr;
};

TEST_F(AwardTest, PlaysAndHidesWithOrWithoutItsOpener) {
    for (const bool withOpener : {false, true}) {
        SCOPED_TRACE(withOpener ? "opener" : "alone");
        // Clears the sounds counted so far, so each round can expect exactly one play. Calls are
        // not cleared, which is why the next lines compare with a count taken beforehand.
        Silence();
        GameObject* opener = withOpener ? Opener("Garden") : nullptr;
        const int before = Calls("MainShowIn");
        const Vector3 ticketHome = ticket_->transform()->localPosition();
        Mark();
        award_->ShowIn(opener);
        EXPECT_EQ(Playing("reward_apper"), 1);
        // The icons start at scale zero and grow in, so they are active but not visible in the
        // first moment.
        EXPECT_TRUE(Approximately(ticket_->transform()->localScale(), Vector3::zero()));
        At(0.9);
        // The space at the end belongs to the clip's name. Without it this check for 0 would pass
        // for the wrong reason and the later one for 1 would fail.
        EXPECT_EQ(Playing("congratulations "), 0) << "the voice waits for the title";
        At(1.15);
        EXPECT_EQ(Playing("congratulations "), 1);
        At(2.75);
        // The icons arrive between 2.75 s and 3.15 s. On arrival the highlight and the effect turn
        // on and the flying icon turns off.
        EXPECT_FALSE(topTicket_->GetChild(0)->activeSelf()) << "still flying";
        At(3.15);
        EXPECT_TRUE(topTicket_->GetChild(0)->activeSelf());
        EXPECT_TRUE(topCoin_->GetChild(0)->activeSelf());
        EXPECT_FALSE(ticket_->activeSelf());
        EXPECT_TRUE(award_->menpian_daoda_effect->activeSelf());
        At(4.3);
        EXPECT_EQ(Calls("MainShowIn"), before);
        // The close begins between 4.3 s and 4.65 s and ends between 5.1 s and 5.45 s. The hall is
        // called back at its beginning, so its bars move in while the popup still fades.
        At(4.65);
        EXPECT_EQ(Calls("MainShowIn"), before + 1) << "at the start of the close";
        At(5.1);
        EXPECT_TRUE(go_->activeSelf());
        At(5.45);
        EXPECT_FALSE(go_->activeSelf());
        EXPECT_TRUE(other_->activeSelf());
        EXPECT_TRUE(hall()->activeSelf());
        if (opener) {
            // The opener is faded and switched off but not destroyed, so it can be opened again.
            EXPECT_FALSE(opener->activeSelf());
            EXPECT_NEAR(opener->GetComponent<engine::CanvasGroup>()->alpha(), 0, 1e-3);
        }
        // Played again from the start, the icons back home.
        award_->ShowIn(nullptr);
        EXPECT_TRUE(ticket_->activeSelf());
        EXPECT_TRUE(Approximately(ticket_->transform()->localPosition(), ticketHome));
        // The popup must be inactive before the next round, because ShowIn on an active one only
        // swaps the opener and would not play from the start.
        go_->SetActive(false);
    }
}

TEST_F(AwardTest, ASecondShowInOnlyReplacesTheOpener) {
    GameObject* first = Opener("First");
    GameObject* second = Opener("Second");
    Mark();
    award_->ShowIn(first);
    At(2.0);
    // Called 2 s into the run. The timeline keeps counting from the first call, so the popup still
    // hides between 5.1 s and 5.45 s, not 2 s later.
    award_->ShowIn(second);
    EXPECT_EQ(Playing("reward_apper"), 1) << "no restart";
    At(5.1);
    EXPECT_TRUE(go_->activeSelf());
    At(5.45);
    EXPECT_FALSE(go_->activeSelf());
    // Only the opener given last is hidden; the replaced one is left as it was.
    EXPECT_TRUE(first->activeSelf());
    EXPECT_FALSE(second->activeSelf());
}

TEST_F(AwardTest, TheTicketsArrivalSchedulesTheClose) {
    // Without a target the coin does not fly and stays active. The popup still closes at its usual
    // time, so the close must not hang on the coin's arrival.
    award_->tf_top_jinqian = nullptr;  // the coin has nowhere to go
    Mark();
    award_->ShowIn(nullptr);
    At(3.15);
    EXPECT_TRUE(coin_->activeSelf());
    EXPECT_FALSE(ticket_->activeSelf());
    At(5.45);
    EXPECT_FALSE(go_->activeSelf());
}

// ---- shops -------------------------------------------------------------------------------------------

struct ShopView {
    // Plain pointers into the scene's objects, for looking only. They must not be used after the
    // shop object has been destroyed.
    GameObject* go = nullptr;
    bingo::UIShop* shop = nullptr;
    std::vector<GameObject*> blocks;
    std::vector<GameObject*> buttons;
    GameObject* close = nullptr;
    GameObject* img1 = nullptr;
};

class ShopTest : public HallPopupsTest {
protected:
    // Builds either shop with the same layout. The local pointer keeps the concrete type, since
    // the fourth button is reached through the ticket shop alone, while the view stores the common
    // base.
    template <class T>
    ShopView Make() {
        ShopView v;
        v.go = Ui("Shop", hall(), {640, 360}, {1280, 720});
        v.go->SetActive(false);
        auto* shop = v.go->AddComponent<T>();
        v.shop = shop;
        shop->bgImg = WithImage(Ui("bg", v.go, {640, 360}, {1280, 720}))->GetComponent<engine::Image>();
        v.img1 = Ui("img1", v.go, {200, 600});
        shop->img1 = v.img1->transform();
        shop->img2 = Ui("img2", v.go, {400, 600})->transform();
        shop->img3 = Ui("img3", v.go, {600, 600})->transform();
        GameObject* info = Ui("info", v.go, {640, 360}, {800, 400});
        shop->info = info->transform();
        // The blocks are given to the shop only as children of info, so their order there is the
        // order in which the tests expect them to appear.
        for (int i = 0; i < 4; ++i) v.blocks.push_back(WithImage(Ui("block" + std::to_string(i), info, {640, 360}, {50, 50})));
        const int n = std::is_same_v<T, bingo::UITicketShop> ? 4 : 3;
        for (int i = 0; i < n; ++i) v.buttons.push_back(AsButton(Ui("btn" + std::to_string(i + 1), v.go, {250.0f + 200 * i, 150}, {120, 80})));
        shop->btn1 = v.buttons[0]->transform();
        shop->btn2 = v.buttons[1]->transform();
        shop->btn3 = v.buttons[2]->transform();
        // The branch is dropped at compile time for the item shop; an ordinary if would make the
        // template need btn4 there too.
        if constexpr (std::is_same_v<T, bingo::UITicketShop>) shop->btn4 = v.buttons[3]->transform();
        v.close = AsButton(Ui("close", v.go, {1200, 650}, {80, 80}));
        shop->btn_close = v.close->GetComponent<engine::Button>();
        return v;
    }
};

// What differs between the two shops; the other checks below are shared.
struct ShopCase {
    const char* name;
    bool ticket;
    double firstButtonAt;  // btn1 shows
    int blockOutAtHide;    // "block_out" plays so far when the shop has just hidden
};
// The item shop's first button comes at 0.4 s and the ticket shop's at 0.2 s. When the shop hides,
// the item shop has played all four block sounds and the ticket shop three, with the fourth still
// to come.
const ShopCase kShops[] = {{"item", false, 0.4, 4}, {"ticket", true, 0.2, 3}};

TEST_F(ShopTest, BuildUpTakeDownAndReopenPerShop) {
    for (const ShopCase& c : kShops) {
        SCOPED_TRACE(c.name);
        // Sound counts start from zero for each shop, while the call count runs on and is compared
        // with shownBefore.
        Silence();
        ShopView v = c.ticket ? Make<bingo::UITicketShop>() : Make<bingo::UIItemShop>();
        const Vector3 home = v.img1->transform()->localPosition();
        const int shownBefore = Calls("MainShowIn");
        Mark();
        v.shop->UIShowIn();
        // The picture starts 180 below its place and rises to it. Home was read before the first
        // ShowIn, so it is the position the layout gave it.
        EXPECT_NEAR(v.img1->transform()->localPosition().y, home.y - 180, 1e-3);
        EXPECT_EQ(Playing("block_in"), 1);
        At(0.15);
        EXPECT_FALSE(v.blocks[1]->activeSelf());
        EXPECT_FALSE(v.buttons[0]->activeSelf());
        At(0.3);
        EXPECT_TRUE(v.blocks[1]->activeSelf());
        // At 0.3 s the two shops differ: 0.2 is below 0.3, so the ticket button is shown, and 0.4
        // is not, so the item button is still hidden.
        EXPECT_EQ(v.buttons[0]->activeSelf(), c.firstButtonAt < 0.3);
        At(0.5);
        EXPECT_TRUE(v.blocks[2]->activeSelf());
        EXPECT_TRUE(v.buttons[0]->activeSelf());
        // At 0.5 s the ticket shop already shows its second button, while the item shop has only
        // its first.
        EXPECT_EQ(v.buttons[1]->activeSelf(), c.ticket);
        At(0.75);
        EXPECT_FALSE(v.close->activeSelf());
        // The last button and the close button both appear between 0.75 s and 0.9 s, whether the
        // shop has three buttons or four.
        EXPECT_EQ(v.buttons.back()->activeSelf(), false);
        Press(v.close);  // hidden: nothing happens
        EXPECT_EQ(Calls("MainShowIn"), shownBefore);
        At(0.9);
        for (GameObject* b : v.buttons) EXPECT_TRUE(b->activeSelf()) << b->name();
        EXPECT_TRUE(v.close->activeSelf());
        At(1.15);
        EXPECT_TRUE(Approximately(v.close->transform()->localScale(), Vector3::one())) << "pops at 1.2 s";
        At(1.3);
        // Caught in the middle of the pop: any scale other than one shows that it has begun.
        EXPECT_FALSE(Approximately(v.close->transform()->localScale(), Vector3::one()));
        EXPECT_NEAR(v.img1->transform()->localPosition().y, home.y, 1e-3);

        At(2.0);
        // A shop button plays its click but does not close the shop, unlike the close button
        // below.
        Press(v.buttons[1]);
        EXPECT_EQ(Playing("littleButton_click"), 1);
        EXPECT_TRUE(v.go->activeSelf());

        // The clock restarts at the press, so the times of the take-down count from here. The shop
        // hides between 0.45 s and 0.6 s.
        Mark();
        Press(v.close);
        EXPECT_EQ(Calls("MainShowIn"), shownBefore + 1) << "at the press";
        EXPECT_EQ(Playing("close_click"), 1);
        At(0.45);
        EXPECT_TRUE(v.go->activeSelf());
        At(0.6);
        EXPECT_FALSE(v.go->activeSelf());
        EXPECT_EQ(Playing("block_out"), c.blockOutAtHide);
        At(0.8);
        EXPECT_EQ(Playing("block_out"), 4) << "the last block's effect ends after the shop is hidden";

        At(1.2);
        Mark();
        v.shop->UIShowIn();
        // The same start as the first time, 180 below home. Measuring from wherever the take-down
        // left the picture would shift it a little further with each opening.
        EXPECT_NEAR(v.img1->transform()->localPosition().y, home.y - 180, 1e-3);
        EXPECT_FALSE(v.close->activeSelf());
        for (GameObject* b : v.buttons) EXPECT_FALSE(b->activeSelf());
        At(0.5);
        // At 0.5 s the picture has to be on its way, strictly between start and home. A leftover
        // movement from the take-down, or a jump to the end, would fail one of the two bounds.
        EXPECT_GT(v.img1->transform()->localPosition().y, home.y - 180 + 1);
        EXPECT_LT(v.img1->transform()->localPosition().y, home.y);
        At(1.1);
        EXPECT_NEAR(v.img1->transform()->localPosition().y, home.y, 1e-3);
        // The step lets the destruction finish before the next shop is built under the same name.
        engine::Destroy(v.go);
        Step(1);
    }
}

// ---- player info -------------------------------------------------------------------------------------

TEST_F(HallPopupsTest, PlayerInfoOpensClosesAndReopens) {
    GameObject* go = Ui("UIPlayerInfo", hall(), {640, 360}, {1280, 720});
    go->SetActive(false);
    auto* popup = go->AddComponent<bingo::UIPlayerInfo>();
    auto* bg = WithImage(Ui("bg", go, {640, 360}, {1280, 720}))->GetComponent<engine::Image>();
    GameObject* panel = Ui("info", go, {640, 360}, {600, 400});
    // A scale other than 1 tells a popup that returns to its own scale from one that simply sets
    // it to 1.
    panel->transform()->SetLocalScale({0.9f, 0.9f, 1});
    auto* group = panel->AddComponent<engine::CanvasGroup>();
    GameObject* close = AsButton(Ui("close", go, {1000, 600}, {80, 80}));
    popup->bgImg = bg;
    popup->info = panel->transform();
    popup->closeBtn = close->GetComponent<engine::Button>();

    // The second round repeats the same checks after a full close, so whatever the close changed
    // has to be restored by ShowIn.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Mark();
        popup->ShowIn();
        // Mark resets the clock but not the sounds, so the count grows with the rounds: 1 in the
        // first, 2 in the second.
        EXPECT_EQ(Playing("windowUi_in"), round + 1);
        // The background takes its full grey at once, while the panel waits. In the second round
        // this also proves that the fade of the previous close was undone.
        EXPECT_EQ(bg->color().a, bingo::GlobalHelp::greyColor.a);
        EXPECT_TRUE(Approximately(panel->transform()->localScale(), {0.9f, 0.9f, 1}));
        At(0.25);
        EXPECT_EQ(group->alpha(), 0) << "the panel waits 0.3 s";
        At(1.5);
        EXPECT_EQ(group->alpha(), 1);
        EXPECT_TRUE(Approximately(panel->transform()->localScale(), {0.9f, 0.9f, 1}));
        const int shown = Calls("MainShowIn");
        Press(close);
        // The hall is called back at the press, before the popup has gone.
        EXPECT_EQ(Calls("MainShowIn"), shown + 1);
        EXPECT_TRUE(go->activeSelf()) << "still closing";
        EXPECT_GE(Playing("close_click"), 1);
        // No Mark was set at the press, so the wait is given as a length and not as a time on the
        // clock.
        StepSeconds(0.5f);
        EXPECT_FALSE(go->activeSelf());
        // The close leaves the background paler than the grey it opened with, which gives the
        // alpha check of the second round its meaning.
        EXPECT_LT(bg->color().a, bingo::GlobalHelp::greyColor.a);
    }
}

}  // namespace
