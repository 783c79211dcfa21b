// The top overlay: one instance with its 400 handler and hooks, the error toast and its animation, the
// panel's texts and layouts, and the per-frame network watch in and out of the game scene.
#include "support/ui/TopUIFixture.h"
#include "base/AppState.h"
#include "config/CsvMgr.h"

#include "engine/assets/ViewTemplate.h"
#include "engine/ui/CanvasGroup.h"
#include "support/LogCapture.h"

#include <cmath>

namespace topuitest {
namespace {

class TopUITest : public TopUIFixture {};

// World positions are compared, so the result does not depend on the button and its place markers
// sharing a parent.
engine::Vector3 WorldOf(const engine::Ref<engine::GameObject>& go) { return go->transform()->position(); }

TEST_F(TopUITest, OneInstanceRegistersTheErrorHandlerAndTheHooks) {
    EXPECT_EQ(TopUI::Instance.get(), top);
    EXPECT_EQ(NetEventHandler::Count(static_cast<std::int32_t>(PackCommand::SC_Error_Ret)), 1u);
    EXPECT_TRUE(LobbyServices::ShowDisconnect && LobbyServices::SetDisconnectType && LobbyServices::HideDisconnect);
    EXPECT_TRUE(AppServices::StopGameSceneNetWatch);

    // Held as a Ref and not as a raw pointer, because a Ref can be tested after its object is
    // destroyed. The Step lets that destruction take effect.
    engine::Ref<TopUI> second = TopUI::Create();
    Step();
    EXPECT_EQ(TopUI::Instance.get(), top);
    EXPECT_FALSE(second) << "a second overlay destroys itself";
    // Still 1 checks both directions: the second overlay did not add another handler, and its
    // destruction did not take away the first one's.
    EXPECT_EQ(NetEventHandler::Count(static_cast<std::int32_t>(PackCommand::SC_Error_Ret)), 1u);
    EXPECT_TRUE(LobbyServices::ShowDisconnect) << "the first overlay's hooks stay";

    // Destroying the overlay's object must also remove the panel's CC_ReconnectBtnClick handler,
    // not only the overlay's own error handler and hooks.
    engine::Destroy(top->gameObject());
    Step();
    EXPECT_FALSE(TopUI::Instance);
    EXPECT_FALSE(NetEventHandler::HasEvent(static_cast<std::int32_t>(PackCommand::SC_Error_Ret)));
    EXPECT_FALSE(NetEventHandler::HasEvent(static_cast<std::int32_t>(PackCommand::CC_ReconnectBtnClick)));
    EXPECT_FALSE(LobbyServices::ShowDisconnect);
    EXPECT_FALSE(AppServices::StopGameSceneNetWatch);
}

TEST_F(TopUITest, TheHooksReachThePanel) {
    LobbyServices::ShowDisconnect();
    EXPECT_TRUE(PanelShown());
    LobbyServices::SetDisconnectType(DisconnUIType::QuiteAndReconnectType);
    EXPECT_TRUE(top->quiteBtn->activeSelf());
    LobbyServices::HideDisconnect();
    EXPECT_FALSE(PanelShown());
    // Set to true first, so that the hook clearing it can be seen.
    top->isCheckNetInGameScene = true;
    AppServices::StopGameSceneNetWatch();
    EXPECT_FALSE(top->isCheckNetInGameScene);
}

TEST_F(TopUITest, PanelTextsComeFromTheLanguageTable) {
    EXPECT_EQ(panelObject()->FindInDescendants("TitleText", true)->GetComponent<engine::Text>()->text(), "Connection lost");
    EXPECT_EQ(panelObject()->FindInDescendants("MainText", true)->GetComponent<engine::Text>()->text(),
              "Check the network\nand try again")
        << "automatic line breaks";
    EXPECT_EQ(TextOf(top->reconnBtn), "Reconnect");
    EXPECT_EQ(TextOf(top->quiteBtn), "Quit");

    // A changed table row does not reach the label by itself. Switching the object off and on
    // makes the panel read its texts again.
    csvquorvale_language_base::languageDic["english"][TopUI::kQuitTextId] = "Leave";
    top->gameObject()->SetActive(false);
    top->gameObject()->SetActive(true);
    EXPECT_EQ(TextOf(top->quiteBtn), "Leave") << "set again at every enable";
}

TEST_F(TopUITest, ParsesDecimalTextIds) {
    struct Case {
        const char* text;
        // An empty optional means the text is not an id. ServerErrorsBecomeToasts shows the
        // consequence: such a text appears in the toast exactly as it was sent.
        std::optional<std::int32_t> id;
    };
    // Blanks around the number are dropped, but blanks inside it are refused. Both ends of the
    // 32-bit range are accepted, and 2147483648, one past the upper end, gives no id instead of
    // wrapping to a negative one.
    const Case cases[] = {
        {"20001", 20001},   {" 20001 ", 20001},     {"\t+7\n", 7},     {"-5", -5},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()}, {"2147483647", 2147483647},
        {"2147483648", std::nullopt}, {"99999999999999999999", std::nullopt},
        {"", std::nullopt}, {"   ", std::nullopt}, {"+", std::nullopt}, {"-", std::nullopt},
        {"12abc", std::nullopt}, {"1 2", std::nullopt}, {"0x10", std::nullopt}, {"+-1", std::nullopt},
        {"1.5", std::nullopt}, {"Room is full", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(TopUI::ParseTextId(c.text), c.id) << "'" << c.text << "'";
}

TEST_F(TopUITest, ServerErrorsBecomeToasts) {
    struct Case {
        const char* sent;
        const char* shown;
    };
    // The row \" -5 \" goes through the table as id -5, blanks removed, while 12abc fails to parse
    // as a whole and is shown unchanged; its leading 12 is not looked up.
    const Case cases[] = {
        {"20001", "Not enough tickets"},
        {" -5 ", "minus five"},
        {"Room is full", "Room is full"},
        {"12abc", "12abc"},
        {"77777", ""},  // a number without a text shows what the table gives for a missing id
    };
    for (const auto& c : cases) {
        // A wait is started before each reply, so every row also checks that an error reply ends
        // it. Otherwise the waiting state would outlast a request the server has refused.
        overlay->BeginNetToSever();
        NetEventHandler::DispatchEvent(ErrorReply(c.sent));
        EXPECT_FALSE(overlay->startNetToSever) << "the untagged wait ends: " << c.sent;
        EXPECT_TRUE(top->UIError->activeSelf()) << c.sent;
        EXPECT_EQ(top->error_text->text(), c.shown) << c.sent;
    }
}

TEST_F(TopUITest, AnErrorTextLongerThanItsMessageIsALoggedError) {
    testsupport::LogCapture log(true);
    // A marker text: if the broken reply changed the toast in any way before failing, the last
    // check would no longer find it.
    top->ShowMessage("before");
    Package p(PackCommand::SC_Error_Ret);
    // The handler reads the leading 16 bits as the length of the text. With 60000 announced and
    // only a few bytes behind it, reading must stop with a logged error and not run past the
    // message.
    p.Write(static_cast<std::uint16_t>(60000));  // a count far past the message
    p.Write(std::string_view("abc"));
    NetEventHandler::DispatchEvent(Received(p));
    EXPECT_TRUE(log.Contains("TopUI ErrorPackage", engine::LogType::Error));
    EXPECT_EQ(top->error_text->text(), "before");
}

TEST_F(TopUITest, TheToastHoldsThenFadesAndRises) {
    top->ShowMessage("hello");
    engine::CanvasGroup* group = top->Error_CanvasGroup.get();
    EXPECT_TRUE(top->UIError->activeSelf());
    EXPECT_FLOAT_EQ(group->alpha(), 1);
    // The toast lasts 5 s in all: 1 s at full alpha in its place, then 4 s of fading while it
    // rises 100 units. At 0.9 s nothing may have moved yet.
    StepSeconds(0.9f);
    EXPECT_FLOAT_EQ(group->alpha(), 1) << "held for 1 s";
    EXPECT_FLOAT_EQ(group->transform()->localPosition().y, 0);
    // Now 3.0 s in, which is halfway through the 4 s fade. Only the open ranges are checked, so
    // the shape of the easing curve is left free.
    StepSeconds(2.1f);
    EXPECT_GT(group->alpha(), 0);
    EXPECT_LT(group->alpha(), 1);
    EXPECT_GT(group->transform()->localPosition().y, 0);
    EXPECT_LT(group->transform()->localPosition().y, 100);
    EXPECT_TRUE(top->UIError->activeSelf());
    // At 5.2 s the sequence is past its end, and its completion step has switched the toast object
    // off.
    StepSeconds(2.2f);
    EXPECT_FALSE(top->UIError->activeSelf()) << "hidden when the fade completes";
    EXPECT_FLOAT_EQ(group->alpha(), 0);
    EXPECT_NEAR(group->transform()->localPosition().y, 100, 1e-3);
}

TEST_F(TopUITest, ASecondToastRestartsTheAnimation) {
    top->ShowMessage("first");
    // At 2.0 s the first toast is already 1 s into its fade, so alpha and height have both left
    // their starting values and the reset below has something to restore.
    StepSeconds(2.0f);
    top->ShowMessage("second");
    engine::CanvasGroup* group = top->Error_CanvasGroup.get();
    EXPECT_EQ(top->error_text->text(), "second");
    // Checked without a frame in between: ShowMessage itself resets alpha and height and does not
    // leave that to the animation's next update.
    EXPECT_FLOAT_EQ(group->alpha(), 1);
    EXPECT_FLOAT_EQ(group->transform()->localPosition().y, 0);
    // The first sequence would have ended 3 s after the second message and switched the toast off.
    // Finding it still active at 4.5 s shows that the old sequence no longer runs.
    StepSeconds(4.5f);  // 6.5 s after the first
    EXPECT_TRUE(top->UIError->activeSelf()) << "the first sequence was killed without completing";
    EXPECT_GT(group->alpha(), 0);
    // This makes 5.1 s since the second message, just past the end of its own 5 s.
    StepSeconds(0.6f);
    EXPECT_FALSE(top->UIError->activeSelf()) << "gone 5 s after the second";
}

TEST_F(TopUITest, LayoutsPlaceTheReconnectButton) {
    // With only the reconnect button visible it sits in the middle. Once the quit button appears
    // as well, the reconnect button moves to the right-hand place.
    top->SetDisconnectType(DisconnUIType::ReconnectType);
    EXPECT_FALSE(top->quiteBtn->activeSelf());
    EXPECT_EQ(WorldOf(top->reconnBtn), WorldOf(top->MidBtnPos));
    top->SetDisconnectType(DisconnUIType::QuiteAndReconnectType);
    EXPECT_TRUE(top->quiteBtn->activeSelf());
    EXPECT_EQ(WorldOf(top->reconnBtn), WorldOf(top->RightBtnPos));
    const auto before = WorldOf(top->reconnBtn);
    // A value with no layout of its own must leave both the quit button and the position as the
    // previous call set them.
    top->SetDisconnectType(static_cast<DisconnUIType>(7));
    EXPECT_TRUE(top->quiteBtn->activeSelf());
    EXPECT_EQ(WorldOf(top->reconnBtn), before) << "an unknown layout changes nothing";
}

TEST_F(TopUITest, ThePanelCheckDependsOnTheGameScene) {
    struct Case {
        PlayerCurrentScene scene;
        bool check;
        bool show;
    };
    // Outside the game scene the panel may show whatever the check flag says. In the game scene
    // the flag alone decides, so the two columns agree only in those rows.
    const Case cases[] = {
        {PlayerCurrentScene::PlayerAtGameScene, false, false},
        {PlayerCurrentScene::PlayerAtGameScene, true, true},
        {PlayerCurrentScene::PlayerAtReadyScene, false, true},
        {PlayerCurrentScene::PlayerAtReadyScene, true, true},
    };
    for (const auto& c : cases) {
        Player::currentScene = c.scene;
        top->isCheckNetInGameScene = c.check;
        // The call also stores its answer in IsShowRecUI, so it has to come before the check of
        // that field.
        EXPECT_EQ(top->CheckIsShowRecUI(), c.show);
        EXPECT_EQ(top->IsShowRecUI, c.show);
    }
}

TEST_F(TopUITest, ShowDisconnectReportsTheReachability) {
    SetNetwork(true);
    top->ShowDisconnect();
    EXPECT_TRUE(PanelShown());
    const auto events = Events("ProductAnalytics", "NetDisconnect");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].args["properties"], nlohmann::ordered_json({{"parameter_1", "ReachableViaCarrierDataNetwork"}}));

    // The panel is hidden first, so that the second call starts from a closed panel and its
    // refusal is visible.
    top->HideDisconnect();
    Player::currentScene = PlayerCurrentScene::PlayerAtGameScene;
    top->ShowDisconnect();
    EXPECT_FALSE(PanelShown()) << "game scene with the check off";
    // Still the one event from the first call: a refused panel is not reported either.
    EXPECT_EQ(Events("ProductAnalytics", "NetDisconnect").size(), 1u);
}

TEST_F(TopUITest, NoNetworkOutsideTheGameSceneShowsTheReconnectPanel) {
    // The waiting overlay is up before the outage, so that its removal can be observed.
    overlay->ShowProgressUI();
    SetNetwork(false);
    Step();
    EXPECT_EQ(AppState::GameNetStatu, GameNetStatu::EngineNetDisconnection);
    EXPECT_TRUE(AppState::NetHasDisreconnecFromEngine);
    EXPECT_TRUE(PanelShown());
    EXPECT_FALSE(overlay->IsShown()) << "the waiting overlay makes way";
    EXPECT_FALSE(top->quiteBtn->activeSelf());
    EXPECT_EQ(WorldOf(top->reconnBtn), WorldOf(top->MidBtnPos));
    EXPECT_TRUE(Events("ProductAnalytics", "NetDisconnect").empty()) << "the watch shows the panel directly";

    // The capture starts after the outage, so the message it finds belongs to the network's
    // return.
    testsupport::LogCapture log(true);
    SetNetwork(true);
    Step();
    EXPECT_EQ(AppState::GameNetStatu, GameNetStatu::NetOk);
    EXPECT_FALSE(AppState::NetHasDisreconnecFromEngine);
    EXPECT_TRUE(log.Contains("Engine 方面 断线重连"));
    EXPECT_TRUE(PanelShown()) << "the network's return leaves the panel to the re-login";
}

TEST_F(TopUITest, InTheGameSceneThePanelWaitsForTheGracePeriod) {
    Player::currentScene = PlayerCurrentScene::PlayerAtGameScene;
    top->InitGameSceneNetThings();
    SetNetwork(false);
    // The 30 s are longer than the 20 s of grace, yet no panel appears, because nothing has
    // started the timer. Losing the network updates the state but does not begin the count.
    StepSeconds(30);
    EXPECT_EQ(AppState::GameNetStatu, GameNetStatu::EngineNetDisconnection);
    EXPECT_FALSE(PanelShown()) << "the check is off after the game scene loads";
    EXPECT_FALSE(top->IsShowRecUI);

    top->StartGameSceneNetTimer();
    // Stops just short of the 20 s limit with the timer still running; the 0.2 s that follow bring
    // the total to 20.1 s and over it.
    StepSeconds(19.9f);
    EXPECT_FALSE(PanelShown());
    EXPECT_TRUE(top->isStartGameNetTimer);
    StepSeconds(0.2f);
    EXPECT_TRUE(PanelShown()) << "after 20 s of frames without network";
    // When the count runs out, the timer turns the check on and stops itself. With the check on,
    // the same rule as in CheckIsShowRecUI lets the panel appear, now with the quit button.
    EXPECT_TRUE(top->isCheckNetInGameScene);
    EXPECT_FALSE(top->isStartGameNetTimer);
    EXPECT_FLOAT_EQ(top->gameTimer, 0);
    EXPECT_TRUE(top->quiteBtn->activeSelf());
    EXPECT_EQ(WorldOf(top->reconnBtn), WorldOf(top->RightBtnPos));

    SetNetwork(true);
    Step();
    // The return of the network clears both flags, so a later outage in the game scene gets a new
    // grace period before the panel shows.
    EXPECT_FALSE(top->isCheckNetInGameScene);
    EXPECT_FALSE(top->isStartGameNetTimer);
    EXPECT_EQ(AppState::GameNetStatu, GameNetStatu::NetOk);
}

TEST_F(TopUITest, TheGraceTimerRunsOnlyWithoutNetwork) {
    Player::currentScene = PlayerCurrentScene::PlayerAtGameScene;
    top->StartGameSceneNetTimer();
    StepSeconds(30);
    // The timer counts down from kGameSceneGraceSeconds. After 30 s with the network present it
    // still holds the full value, so short outages only use up the time they last.
    EXPECT_FLOAT_EQ(top->gameTimer, TopUI::kGameSceneGraceSeconds);
    top->CheckGameNet();
    SetNetwork(false);
    Step();
    EXPECT_TRUE(PanelShown()) << "CheckGameNet turns the check on at once";
}

TEST_F(TopUITest, TheNetworkReturningLeavesHeartbeatStates) {
    // Only EngineNetDisconnection is turned back into NetOk by the network's return. States set by
    // the heartbeat describe the connection to the server and have to stay, while the engine flag
    // is cleared in each case.
    for (GameNetStatu s : {GameNetStatu::HeartNetBad, GameNetStatu::HeartNetDisconnection, GameNetStatu::NetOk}) {
        AppState::GameNetStatu = s;
        // Set by hand in place of an earlier outage, so that the next frame takes the path for a
        // returning network.
        AppState::NetHasDisreconnecFromEngine = true;
        Step();
        EXPECT_EQ(AppState::GameNetStatu, s);
        EXPECT_FALSE(AppState::NetHasDisreconnecFromEngine);
    }
}

TEST_F(TopUITest, TheOverlayWorksWithoutItsScreenParts) {
    auto* bare = engine::GameObject::Create("Bare");
    // Instance still points at the fixture's overlay. Without this reset the bare one would count
    // as a second overlay and destroy itself.
    TopUI::ResetStatics();
    LobbyServices::ResetStatics();
    auto* lone = bare->AddComponent<TopUI>();
    ASSERT_EQ(TopUI::Instance.get(), lone);
    lone->ShowMessage("x");
    lone->ShowDisconnect();
    lone->SetDisconnectType(DisconnUIType::ReconnectType);
    NetEventHandler::DispatchEvent(ErrorReply("20001"));
    SetNetwork(false);
    // Several frames without network run the watch while toast, panel and buttons are all null.
    // The state must still be updated, so missing parts may not cut the frame's work short.
    Step(3);
    EXPECT_EQ(AppState::GameNetStatu, GameNetStatu::EngineNetDisconnection);
}

TEST_F(TopUITest, ACopiedOverlayPointsIntoItsOwnTree) {
    TopUI::ResetStatics();
    LobbyServices::ResetStatics();
    // The statics were cleared above, so the copy can become the instance. Its references must
    // lead to the copied children, since pointers left on the originals would move and show the
    // first overlay's panel.
    engine::GameObject* copy = engine::Instantiate(top->gameObject());
    Step();
    auto* copied = copy->GetComponent<TopUI>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(TopUI::Instance.get(), copied);
    EXPECT_NE(copied->disconnUI.get(), top->disconnUI.get());
    EXPECT_EQ(copied->disconnUI->gameObject()->parent(), copy);
    // The button is referenced twice, by the overlay and by the panel. Both references in the copy
    // must name the same new object.
    EXPECT_EQ(copied->disconnUI->recBtn.get(), copied->reconnBtn.get());
    copied->ShowDisconnect();
    EXPECT_TRUE(copied->IsDisconnectShown());
    EXPECT_FALSE(top->IsDisconnectShown());
}

}  // namespace
}  // namespace topuitest

namespace topuitest {
namespace {

class TopUIWithHallTest : public TopUIFixture {};

TEST_F(TopUIWithHallTest, TheHallWatchShowsThePanelWithItsLayout) {
    struct Case {
        PlayerCurrentScene scene;
        bool check;
        bool shown;
        DisconnUIType layout;
    };
    const Case cases[] = {
        {PlayerCurrentScene::PlayerAtHallScene, false, true, DisconnUIType::ReconnectType},
        {PlayerCurrentScene::PlayerAtGameScene, true, true, DisconnUIType::QuiteAndReconnectType},
        {PlayerCurrentScene::PlayerAtGameScene, false, false, DisconnUIType::QuiteAndReconnectType},
    };
    lobby = engine::GameObject::Create("NetLobby")->AddComponent<NetLobby>();
    testsupport::LogCapture log(true);
    for (const auto& c : cases) {
        // The rows share one overlay and one lobby, so panel, recorded events, heartbeat clock and
        // both lobby flags are put back before each row. Otherwise a row could pass on what the
        // one before it left.
        top->HideDisconnect();
        sdk::SdkRecorder::Clear();
        Player::currentScene = c.scene;
        top->isCheckNetInGameScene = c.check;
        NetLobby::hallNetHasOpen = true;
        Player::ResetHeartTime();
        lobby->bDisconnection = false;
        lobby->bInstability = false;
        // Long enough without a heartbeat for the hall connection to count as lost.
        StepSeconds(20.1f);
        // The loss is noted in every row, even where the game scene keeps the panel hidden.
        EXPECT_TRUE(lobby->bDisconnectionWithLogin);
        EXPECT_EQ(PanelShown(), c.shown);
        // The hall watch reports each panel it shows, unlike the overlay's own network watch,
        // which shows the panel without an event.
        EXPECT_EQ(Events("ProductAnalytics", "NetDisconnect").size(), c.shown ? 1u : 0u);
        const bool quitShown = c.layout == DisconnUIType::QuiteAndReconnectType;
        EXPECT_EQ(top->quiteBtn->activeSelf(), quitShown);
        EXPECT_EQ(WorldOf(top->reconnBtn), WorldOf(quitShown ? top->RightBtnPos : top->MidBtnPos));
    }
    EXPECT_FALSE(log.Contains("no disconnect panel to show"));
}

TEST_F(TopUIWithHallTest, WithoutNetworkTheHallWatchIsPaused) {
    lobby = engine::GameObject::Create("NetLobby")->AddComponent<NetLobby>();
    NetLobby::hallNetHasOpen = true;
    SetNetwork(false);
    // Longer than the 20.1 s that count as a lost connection in the test above, so a clock that
    // kept running would have set the flag.
    StepSeconds(30);
    EXPECT_FALSE(lobby->bDisconnectionWithLogin) << "the heartbeat clock stands still without network";
    EXPECT_TRUE(PanelShown()) << "the watch's own panel";
}

}  // namespace
}  // namespace topuitest

namespace topuitest {
namespace {

class TopUITemplateTest : public TopUIFixture {};

// An overlay whose screen comes from a view template, its panel shown in the template.
TEST_F(TopUITemplateTest, AnOverlayFromAViewTemplateStartsWithItsPanelHidden) {
    // The fixture's overlay has to be gone before the template is built; otherwise the new one
    // would find an instance already set and destroy itself.
    engine::Destroy(top->gameObject());
    Step();
    // Reference paths start at the object that carries the component: the overlay names
    // Panel/Quit, while the panel below it names the same button simply Quit. The Panel entry is
    // not marked inactive, so hiding it is left to the overlay.
    const auto doc = nlohmann::json::parse(R"({
      "name": "TopUI",
      "components": [{"type": "TopUI", "error_text": "Toast/Label", "UIError": "Toast", "disconnUI": "Panel",
                      "quiteBtn": "Panel/Quit", "reconnBtn": "Panel/Btn_reconn", "MidBtnPos": "Panel/Mid",
                      "RightBtnPos": "Panel/Right", "Error_CanvasGroup": "Toast"}],
      "children": [
        {"name": "Toast", "active": false, "components": [{"type": "CanvasGroup"}],
         "children": [{"name": "Label", "components": [{"type": "Text"}]}]},
        {"name": "Panel", "components": [{"type": "UIDisconnect", "quitBtn": "Quit", "recBtn": "Btn_reconn"}],
         "children": [
           {"name": "TitleText", "components": [{"type": "Text"}]},
           {"name": "MainText", "components": [{"type": "Text"}]},
           {"name": "Mid", "transform": {"type": "Transform", "localPosition": [0, -150, 0]}},
           {"name": "Right", "transform": {"type": "Transform", "localPosition": [200, -150, 0]}},
           {"name": "Quit", "components": [{"type": "Button"}], "children": [{"name": "Text", "components": [{"type": "Text"}]}]},
           {"name": "Btn_reconn", "components": [{"type": "Button"}], "children": [{"name": "Text", "components": [{"type": "Text"}]}]}
         ]}
      ]})");
    // Opened before the template is read, so that an unresolved path or unknown component logged
    // while building also counts.
    testsupport::LogCapture log(true);
    engine::ViewTemplate view(doc, nullptr);
    engine::GameObject* root = view.Instantiate();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(log.Count(engine::LogType::Error), 0u) << log.All();
    auto* built = root->GetComponent<TopUI>();
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(TopUI::Instance.get(), built);
    // Checked before any frame has run: the panel must already be hidden when Instantiate returns,
    // so it never appears on screen.
    EXPECT_FALSE(built->IsDisconnectShown());
    EXPECT_EQ(TextOf(built->reconnBtn), "Reconnect");
    Step();

    NetEventHandler::DispatchEvent(ErrorReply("20001"));
    EXPECT_EQ(built->error_text->text(), "Not enough tickets");
    SetNetwork(false);
    Step();
    EXPECT_TRUE(built->IsDisconnectShown());
    EXPECT_FALSE(built->quiteBtn->activeSelf());
    EXPECT_EQ(built->reconnBtn->transform()->position(), built->MidBtnPos->transform()->position());
    // The message has to reach the panel built from the template. It closes that panel and starts
    // its cool-down, just as a press on the button does.
    NetEventHandler::DispatchEvent(std::make_shared<Package>(PackCommand::CC_ReconnectBtnClick));
    EXPECT_FALSE(built->IsDisconnectShown());
    EXPECT_TRUE(built->disconnUI->begainReconnect());
}

}  // namespace
}  // namespace topuitest
