// The friends popup's gift tabs over a real hall connection to a loopback hall server, pressed through the
// event system: exactly one 364 and one 366 a press, the 366 body in row order, the test mode's local
// results, select-all, the handlers leaving with their tab, and 369/371 counts the bytes cannot hold.
#include "accounts/Accounts.h"
#include "accounts/FriendGifts.h"
#include "base/Player.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/input/ScheduledTaps.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/AudioSource.h"
#include "startup/GameManager.h"
#include "support/LogCapture.h"
#include "support/net/NetLobbyFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace bingo;
using lobbytest::LoopbackServer;

// Drives the collect and the send gift tabs as a player would and checks both the rows on screen
// and the packages that reach a loopback server. The fixture builds one canvas and opens the hall
// connection; CollectTab and SendTab then build a tab with the object paths its script looks up.
// Press clicks a button through the input system, FromServer delivers a server message, and
// Received with AwaitReceived show what the client sent. Test mode is on unless a test clears
// isTestFriendModel, and it has to be cleared before the tab is built, because sample rows appear
// as the tab starts.
class FriendGiftsTest : public lobbytest::NetLobbyFixture {
protected:
    FriendGiftsTest() {
        Accounts::Install();
        auto* app = engine::GameObject::Create("GameManager");
        // The audio sources are muted so a run makes no sound, and they are on the object before
        // GameManager joins it.
        for (int i = 0; i < 4; ++i) app->AddComponent<engine::AudioSource>()->mute = true;
        gm = app->AddComponent<GameManager>();
        auto* events = engine::GameObject::Create("EventSystem");
        events->AddComponent<engine::EventSystem>();
        engine::Input::Install();
        canvas = engine::GameObject::CreateWith<engine::RectTransform>("Popup");
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::GraphicRaycaster>();
        // Positions given to Ui are offsets inside this area and add up through the parents. The
        // collect tab at -500 with its button at 300 puts that button at -200, well inside the
        // 1920 width.
        static_cast<engine::RectTransform*>(canvas->transform())->SetSizeDelta({1920, 1080});
        // The server is a member of this class, so it is already constructed when this body runs
        // and can be connected to here.
        Open(server);
    }

    // A UI object with an image (a raycast target) of 80 x 40 at x, y in the popup.
    engine::GameObject* Ui(const std::string& name, engine::GameObject* parent, float x = 0, float y = 0) {
        // A null parent means directly under the popup canvas, which is how the two tabs are
        // placed.
        auto* go = engine::GameObject::CreateWith<engine::RectTransform>(name, parent ? parent->transform() : canvas->transform());
        auto* rect = static_cast<engine::RectTransform*>(go->transform());
        rect->SetSizeDelta({80, 40});
        rect->SetAnchoredPosition({x, y});
        go->AddComponent<engine::Image>();
        return go;
    }
    engine::Button* ButtonAt(const std::string& name, engine::GameObject* parent, float x, float y) {
        return Ui(name, parent, x, y)->AddComponent<engine::Button>();
    }
    // A result line: an icon and the amount's text as its second child.
    engine::GameObject* ResultLine(const std::string& name, engine::GameObject* parent) {
        // Child order matters here: the icon has to be created first and the amount second,
        // because AmountOf reads the text from child index 1.
        auto* line = Ui(name, parent, 0, -400);
        Ui("Icon", line);
        Ui("Amount", line)->AddComponent<engine::Text>();
        return line;
    }
    static std::string AmountOf(engine::GameObject* line) {
        return line->transform()->GetChild(1)->gameObject()->GetComponent<engine::Text>()->text();
    }

    Friend_CollectGift* CollectTab() {
        auto* tab = Ui("collect", nullptr, -500, 0);
        // The tab stays inactive while it is filled, so the script starts only once its fields are
        // assigned. Activating it earlier would start it with empty references.
        tab->SetActive(false);
        // The row is a hidden template for the tab's rows. The names below it form the path
        // "BgImage/CollectButton", which the single-row test uses to find the button in a copy, so
        // renaming a level breaks that lookup.
        auto* row = Ui("Row", tab, 0, 300);
        row->SetActive(false);
        auto* bg = Ui("BgImage", row);
        Ui("ItemIconImage", bg);
        ButtonAt("CollectButton", bg, 0, 0);
        auto* c = tab->AddComponent<Friend_CollectGift>();
        c->ItemPrefabObj = row;
        c->ContentObj = Ui("Content", tab, 0, 200);
        c->collectAllBtn = ButtonAt("CollectAll", tab, 300, -300);
        auto* tips = Ui("Tips", tab, 0, -450);
        tips->SetActive(false);
        c->CollectTipsModel = tips;
        c->CollectTipsModel_CloseBtn = ButtonAt("Close", tips, 300, 0);
        c->CollectTipsModel_TicketModel = ResultLine("Tickets", tips);
        c->CollectTipsModel_PowerModel = ResultLine("Power", tips);
        // Activation starts the script with its fields in place, and the step after it gives the
        // tab a frame. Callers can therefore check the rows as soon as this returns.
        tab->SetActive(true);
        Step();
        return c;
    }

    Friend_SendGift* SendTab() {
        // This tab sits at +500 and the collect tab at -500, so when a test builds both, their
        // images do not overlap and a press lands on the intended button.
        auto* tab = Ui("send", nullptr, 500, 0);
        tab->SetActive(false);
        auto* row = Ui("Row", tab, 0, 300);
        row->SetActive(false);
        auto* bg = Ui("BgImage", row);
        auto* select = ButtonAt("SelectButton", bg, 0, 0);
        // The tick mark has to be a child of the button: the select-all test reads it at
        // "BgImage/SelectButton/SelectImage" to compare the visible tick with the model's
        // isSelect.
        Ui("SelectImage", select->gameObject());
        auto* s = tab->AddComponent<Friend_SendGift>();
        s->ItemPrefabObj = row;
        s->ScrollContentObj = Ui("Content", tab, 0, 200);
        s->ticketBtn = ButtonAt("Ticket", tab, -300, -300);
        s->powerBtn = ButtonAt("Power", tab, -150, -300);
        s->SendBtn = ButtonAt("Send", tab, 300, -300);
        s->SelectAllBtn = ButtonAt("SelectAll", tab, 150, -300);
        // The select-all button has a tick mark of its own, which starts hidden to match a tab
        // where nothing is selected yet.
        Ui("SelectImage", s->SelectAllBtn->gameObject())->SetActive(false);
        s->FriendView = Ui("FriendView", tab, 0, 400);
        s->FriendView->SetActive(false);
        s->SendSuccessModel = Ui("Success", tab, 0, -450);
        s->SendSuccessModel->SetActive(false);
        s->SendSuccessModel_CloseBtn = ButtonAt("Close", s->SendSuccessModel.get(), 300, 0);
        tab->SetActive(true);
        Step();
        return s;
    }

    // A player's press on the object, through the event system.
    void Press(engine::Component* target) {
        // A fatal assertion needs a function returning void and leaves only this helper, so the
        // test itself carries on after a failed press. The check also catches a button that is
        // hidden through one of its parents.
        ASSERT_TRUE(target && target->gameObject()->activeInHierarchy());
        // The layout is brought up to date first, because the screen point is worked out from the
        // rectangle. A button created or moved since the last frame could otherwise be missed.
        engine::Canvas::ForceUpdateCanvases();
        engine::Input::SetMousePosition(engine::ScheduledTaps::ScreenPointOf(target->gameObject()));
        engine::Input::MouseDown();
        engine::Input::MouseUp();
        Step(2);
    }

    std::vector<PackagePtr> Received(PackCommand id) const {
        std::vector<PackagePtr> out;
        for (const auto& p : server.Received()) {
            // The list keeps the server's order of arrival and holds pointers to the packages, not
            // copies, so reading from a result moves the read position of the package the server
            // keeps.
            if (p->msgid == id) out.push_back(p);
        }
        return out;
    }
    // Waits for the server to have n packages of id, then lets any extra one arrive.
    std::vector<PackagePtr> AwaitReceived(PackCommand id, std::size_t n) {
        // The outcome of this wait is not checked here. After a timeout the list is simply
        // shorter, and the caller's size check reports it. With n of 0 the condition holds at
        // once.
        StepUntil([&] { return Received(id).size() >= n; });
        AppServices::SendOnHall(Package(PackCommand::CS_GetGiftList));  // a marker behind them
        StepUntil([&] { return !Received(PackCommand::CS_GetGiftList).empty(); });
        return Received(id);
    }
    static std::vector<std::int32_t> Ints(const PackagePtr& p, int count) {
        // Reading starts from the beginning whatever was read before. The count must not exceed
        // the integers the body starts with, so a body with a string in it is read by hand
        // instead.
        p->Reset();
        std::vector<std::int32_t> out;
        for (int i = 0; i < count; ++i) out.push_back(p->ReadInt());
        return out;
    }
    // Delivers a server message to the client and steps until it has been handled.
    void FromServer(const Package& p, const std::function<bool()>& handled) {
        ASSERT_TRUE(server.Send(-1, p));
        // The condition should be something the message handler itself changes, such as a row
        // count or a log line, since the wait ends as soon as it is true.
        ASSERT_TRUE(StepUntil(handled));
    }
    static Package GiftList(const std::vector<ShowGiftModel>& gifts) {
        Package p(PackCommand::SC_GetGiftList);
        // The body is the row count followed by id, sender id, item type and amount for each gift.
        // {4, "f4", 0, 3} is gift 4 with three tickets; type 1 is power.
        p.Write(static_cast<std::int32_t>(gifts.size()));
        for (const auto& g : gifts) {
            p.Write(g.id);
            p.Write(g.fbId);
            p.Write(g.itemType);
            p.Write(g.itemNum);
        }
        return p;
    }

    // Members go in reverse order, so the log capture ends first and then the server, both before
    // the base fixture is torn down.
    LoopbackServer server;
    GameManager* gm = nullptr;
    engine::GameObject* canvas = nullptr;
    testsupport::LogCapture log{true};
};

TEST_F(FriendGiftsTest, CollectAllSendsOne366InRowOrderOutsideTestMode) {
    // Cleared before CollectTab, so the tab starts without sample rows and the three gifts below
    // are the only ones in the list.
    gm->isTestFriendModel = false;
    auto* collect = CollectTab();
    EXPECT_TRUE(collect->ShowGiftDic.empty());
    FromServer(GiftList({{4, "f4", 0, 3}, {9, "f9", 1, 2}, {5, "f5", 0, 1}}), [&] { return collect->ShowGiftDic.size() == 3; });
    Press(collect->collectAllBtn.get());
    const auto sent = AwaitReceived(PackCommand::CS_GetGift_FriendsSend, 1);
    ASSERT_EQ(sent.size(), 1u);
    // After the leading 1 come the count 3 and the ids 4, 9, 5. They keep the order of the rows,
    // so an implementation that sorted them would send 4, 5, 9 and fail here.
    EXPECT_EQ(Ints(sent[0], 5), (std::vector<std::int32_t>{1, 3, 4, 9, 5}));
    EXPECT_EQ(collect->ShowGiftDic.size(), 3u);  // the rows stay until a new list
    EXPECT_FALSE(collect->CollectTipsModel->activeSelf());
}

TEST_F(FriendGiftsTest, OneRowsCollectTellsTheServerBeforeTheRowGoes) {
    gm->isTestFriendModel = false;
    auto* collect = CollectTab();
    FromServer(GiftList({{4, "f4", 0, 3}, {9, "f9", 1, 2}}), [&] { return collect->ShowGiftDic.size() == 2; });
    // The reference is copied before the press because the list entry is erased by it. The copy
    // then tests false once the row object has been destroyed.
    auto row = collect->ShowGiftDic[1].second;
    Press(row->transform()->Find("BgImage/CollectButton")->gameObject()->GetComponent<engine::Button>());
    const auto sent = AwaitReceived(PackCommand::CS_GetGift_FriendsSend, 1);
    ASSERT_EQ(sent.size(), 1u);
    // Same layout as collect-all with a count of 1, and the id 9 belongs to the second row, the
    // one whose button was pressed.
    EXPECT_EQ(Ints(sent[0], 3), (std::vector<std::int32_t>{1, 1, 9}));
    EXPECT_FALSE(row);
    ASSERT_EQ(collect->ShowGiftDic.size(), 1u);
    // Unlike collect-all outside test mode, a single collect shows its result at once. The gift
    // was two power, so the ticket line is hidden and the power line reads "x2".
    EXPECT_TRUE(collect->CollectTipsModel->activeSelf());
    EXPECT_FALSE(collect->CollectTipsModel_TicketModel->activeSelf());
    EXPECT_EQ(AmountOf(collect->CollectTipsModel_PowerModel.get()), "x2");
}

TEST_F(FriendGiftsTest, TestModeCollectsLocallyAndHidesAZeroLine) {
    auto* collect = CollectTab();
    ASSERT_EQ(collect->ShowGiftDic.size(), 8u);  // the sample gifts
    EXPECT_EQ(collect->ShowGiftDic[7].first->id, 7);
    // Collects the eight sample gifts first, so that the totals checked below come from the three
    // added gifts alone.
    collect->CollectAllBtnClick();
    collect->AddItemWithShowModel(std::make_shared<ShowGiftModel>(ShowGiftModel{4, "", 0, 3}));
    collect->AddItemWithShowModel(std::make_shared<ShowGiftModel>(ShowGiftModel{9, "", 1, 2}));
    collect->AddItemWithShowModel(std::make_shared<ShowGiftModel>(ShowGiftModel{5, "", 0, 1}));
    Press(collect->collectAllBtn.get());
    EXPECT_TRUE(collect->ShowGiftDic.empty());
    EXPECT_TRUE(collect->CollectTipsModel->activeSelf());
    // Tickets are summed over the rows, 3 + 1 = 4, and the one power gift gives 2. The amount is
    // written with an "x" in front.
    EXPECT_EQ(AmountOf(collect->CollectTipsModel_TicketModel.get()), "x4");
    EXPECT_EQ(AmountOf(collect->CollectTipsModel_PowerModel.get()), "x2");

    struct Case {
        std::int32_t tickets, power;
        bool ticketShown, powerShown;
    };
    // A line is shown only for an amount above zero: 0 hides it, and -1 is treated the same way.
    // The last case hides both lines while the window itself stays open for the close button.
    for (const Case& c : {Case{0, 5, false, true}, Case{7, 0, true, false}, Case{-1, -1, false, false}}) {
        collect->SetCollectTipsModelData(c.tickets, c.power);
        EXPECT_EQ(collect->CollectTipsModel_TicketModel->activeSelf(), c.ticketShown);
        EXPECT_EQ(collect->CollectTipsModel_PowerModel->activeSelf(), c.powerShown);
    }
    Press(collect->CollectTipsModel_CloseBtn.get());
    EXPECT_FALSE(collect->CollectTipsModel->activeSelf());
    EXPECT_TRUE(Received(PackCommand::CS_GetGift_FriendsSend).empty());
}

TEST_F(FriendGiftsTest, OnePressOfSendSendsOne364WithTheTickedRowsAndSelectAllTwiceUnticksAll) {
    gm->isTestFriendModel = false;
    auto* send = SendTab();
    // The id, the unticked state and an empty last field make up a row's model. The rows are added
    // straight to the tab, so no friends list has to come from the server.
    for (const char* id : {"a", "b", "c"}) send->AddItemWithShowModel(std::make_shared<SendGiftModel>(SendGiftModel{id, false, nullptr}));
    Step();
    Press(send->powerBtn.get());
    // Choosing power sets index to 2, opens the friend list and hides the ticket button. The same
    // 2 is expected in the request further down.
    EXPECT_EQ(send->index, 2);
    EXPECT_TRUE(send->FriendView->activeSelf());
    EXPECT_FALSE(send->ticketBtn->gameObject()->activeSelf());

    Press(send->SelectAllBtn.get());
    // select_type is 1 after the first press and back to 0 after the second. The loop below checks
    // that model and tick mark were both cleared, since either could be left behind.
    EXPECT_EQ(send->select_type, 1);
    Press(send->SelectAllBtn.get());
    EXPECT_EQ(send->select_type, 0);
    for (const auto& [model, row] : send->ShowDic) {
        EXPECT_FALSE(model->isSelect);
        EXPECT_FALSE(row->transform()->Find("BgImage/SelectButton/SelectImage")->gameObject()->activeSelf());
    }
    // Tick the third row by hand.
    auto third = send->ShowDic[2].second;
    Press(third->transform()->Find("BgImage/SelectButton")->gameObject()->GetComponent<engine::Button>());
    EXPECT_TRUE(send->ShowDic[2].first->isSelect);
    // Ticking one row of three does not count as having everything selected.
    EXPECT_EQ(send->select_type, 0);

    Press(send->SendBtn.get());
    const auto sent = AwaitReceived(PackCommand::CS_SendGiftToFriends, 1);
    ASSERT_EQ(sent.size(), 1u);
    sent[0]->Reset();
    EXPECT_EQ(sent[0]->ReadInt(), 0);
    // This equals the index set by the power button. After it come the number of ticked rows, 1,
    // and their ids, here only "c"; the two unticked rows are left out.
    EXPECT_EQ(sent[0]->ReadInt(), 2);
    EXPECT_EQ(sent[0]->ReadInt(), 1);
    EXPECT_EQ(sent[0]->ReadString(), "c");
    EXPECT_EQ(send->ShowDic.size(), 3u);  // rows go on 367

    // The reply has no body, so the tab has to remember what it sent. The one ticked row goes, 3 -
    // 1 = 2, and the pending list is empty again.
    FromServer(Package(PackCommand::SC_GetGift_FriendsSend), [&] { return send->ShowDic.size() == 2; });
    EXPECT_TRUE(send->SendGiftArr.empty());
    EXPECT_TRUE(AwaitReceived(PackCommand::CS_GetUserInfo, 0).empty());  // no collect tab: no refresh
}

TEST_F(FriendGiftsTest, TestModeSendsNothingAndADestroyedSendTabLeaves367ToTheCollectTab) {
    auto* send = SendTab();
    ASSERT_EQ(send->ShowDic.size(), 3u);  // the sample rows
    send->SelectAllBtnClick();
    Press(send->SendBtn.get());
    // In test mode the rows go with the press itself, without waiting for a reply, and the success
    // window opens.
    EXPECT_TRUE(send->ShowDic.empty());
    EXPECT_TRUE(send->SendSuccessModel->activeSelf());
    Press(send->SendSuccessModel_CloseBtn.get());
    EXPECT_FALSE(send->SendSuccessModel->activeSelf());
    EXPECT_FALSE(send->FriendView->activeSelf());
    EXPECT_TRUE(send->ticketBtn->gameObject()->activeSelf());

    CollectTab();
    // Both tabs listen for 367, hence two handlers, while the list of friends already served is
    // followed by the send tab alone.
    EXPECT_EQ(NetEventHandler::Count(static_cast<std::int32_t>(PackCommand::SC_GetGift_FriendsSend)), 2u);
    EXPECT_EQ(NetEventHandler::Count(static_cast<std::int32_t>(PackCommand::SC_GetHasSendGiftFriends)), 1u);
    // Destroyed at once and not at the end of the frame, so the handler counts can be read on the
    // next lines without a step.
    engine::DestroyImmediate(send->gameObject());
    EXPECT_EQ(NetEventHandler::Count(static_cast<std::int32_t>(PackCommand::SC_GetGift_FriendsSend)), 1u);
    EXPECT_EQ(NetEventHandler::Count(static_cast<std::int32_t>(PackCommand::SC_GetHasSendGiftFriends)), 0u);
    // The remaining handler still has to work: the collect tab answers 367 by asking for the user
    // info, and the destroyed tab must not be called.
    FromServer(Package(PackCommand::SC_GetGift_FriendsSend), [&] { return !Received(PackCommand::CS_GetUserInfo).empty(); });
    EXPECT_TRUE(Received(PackCommand::CS_SendGiftToFriends).empty());
}

TEST_F(FriendGiftsTest, CountsTheBytesCannotHoldAreRefusedBeforeAnyRow) {
    gm->isTestFriendModel = false;
    // This flag is static and outlives the fixture, so it is set before the tabs are built and put
    // back at the end for the tests that follow.
    Player::isFBLogin = true;
    auto* collect = CollectTab();
    auto* send = SendTab();
    EXPECT_EQ(AwaitReceived(PackCommand::CS_GetHasSendGiftFriends, 1).size(), 1u);  // asked when shown

    Package empty = GiftList({});
    // An empty list leaves nothing to wait for, so the condition is true at once. The next message
    // follows on the same connection and is handled after it.
    FromServer(empty, [&] { return true; });
    Package tooMany(PackCommand::SC_GetGiftList);
    // Announces two gifts but carries the bytes of one. The count is refused as a whole, so even
    // the complete first gift, id 1 from "f", must not become a row.
    tooMany.Write(static_cast<std::int32_t>(2));
    tooMany.Write(static_cast<std::int32_t>(1));
    tooMany.Write(std::string("f"));
    tooMany.Write(static_cast<std::int32_t>(0));
    tooMany.Write(static_cast<std::int32_t>(5));
    FromServer(tooMany, [&] { return log.Contains("SC_GetGiftList: refused count 2"); });
    Package negative(PackCommand::SC_GetHasSendGiftFriends);
    negative.Write(static_cast<std::int32_t>(-1));
    FromServer(negative, [&] { return log.Contains("SC_GetHasSendGiftFriends: refused count -1"); });
    Package huge(PackCommand::SC_GetHasSendGiftFriends);
    // A million ids are announced with no bytes behind the count, so the refusal has to come from
    // comparing the count with what is left in the body.
    huge.Write(static_cast<std::int32_t>(1000000));
    FromServer(huge, [&] { return log.Contains("SC_GetHasSendGiftFriends: refused count 1000000"); });
    EXPECT_TRUE(collect->ShowGiftDic.empty());
    EXPECT_FALSE(send->isGetHasSendGiftFBIdFromServer);

    Package ids(PackCommand::SC_GetHasSendGiftFriends);
    // A valid list after two refused ones shows that the handler is still registered and that a
    // refusal leaves no state behind.
    ids.Write(static_cast<std::int32_t>(2));
    ids.Write(std::string("x1"));
    ids.Write(std::string("x2"));
    FromServer(ids, [&] { return send->isGetHasSendGiftFBIdFromServer; });
    EXPECT_EQ(send->hasSendGiftFBId_Arr, (std::vector<std::string>{"x1", "x2"}));
    // Hiding the tab drops the ids and the flag together, so a list from an earlier showing is not
    // taken for a current one.
    send->gameObject()->SetActive(false);
    EXPECT_TRUE(send->hasSendGiftFBId_Arr.empty());
    EXPECT_FALSE(send->isGetHasSendGiftFBIdFromServer);
    Player::isFBLogin = false;
}

}  // namespace
