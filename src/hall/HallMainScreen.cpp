// The hall main screen, its bars, the picture counter and the two map nodes' progress views.
#include "hall/HallMainScreen.h"

#include "base/Player.h"
#include "config/csvBigMapModel.h"
#include "config/csvquorvale_language_base.h"
#include "content/ABManager.h"
#include "content/BundleAssets.h"
#include "engine/assets/ViewTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/platform/Prefs.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "hall/DownLoadManager.h"
#include "hall/HallScreens.h"
#include "hall/MidCanvasControl.h"
#include "net/MessageDispatcher.h"
#include "net/NetEventHandler.h"
#include "services/UPTraceApiHelper.h"
#include "startup/GameManager.h"
#include "ui/AppAudio.h"
#include "ui/GlobalHelp.h"
#include "ui/utilAni.h"

#include <charconv>

namespace bingo {

namespace {

// Runs the hall's main screen: bars slide in and out, buttons open popups or the map, and counters
// follow messages. MainInAndOut parks both bars outside their places in Start and MainShowIn
// tweens them back; when the bottom bar arrives BottonUI begins its button pulse, and when it has
// left the pulse is reset. Buttons ask for MainShowOut by name through their parents, so the bars
// hold no pointer to the screen. Player carries the current scene and game id between the parts,
// so the scene must be set before the counters and EnterMap read it.
constexpr const char* kNewGuide = "new_guid_0";

void PlayNew(int channel, const std::string& name, bool loop, float volume) {
    if (AppAudio* audio = AppAudio::Get()) audio->PlayNewAudio(channel, name, loop, volume);
}

// A button that is not assigned is skipped, so a layout may leave one out without failing in
// Start.
void Bind(const engine::Ref<engine::Button>& button, std::function<void()> fn) {
    if (button) button->onClick.AddListener(std::move(fn));
}

// A popup of the tutorial and popups part, by its component type and operation.
void OpenPopup(const engine::Ref<engine::GameObject>& holder, const char* type, const char* operation) {
    if (!holder) {
        engine::Log::Error(std::string("HallMainScreen: 没有 ") + type);
        return;
    }
    HallScreens::RunOn(holder.get(), type, operation);
}

engine::Transform* TransformOf(const engine::Ref<engine::Button>& b) { return b ? b->transform() : nullptr; }

}  // namespace

// The whole text must be one number. "120" gives 120; "12a" stops before the end, " 5" and "+5"
// are refused by from_chars, and 99999999999 is out of range, so these four log an error and give
// 0.
std::int32_t CounterValue(const std::string& text, const char* source) {
    std::int32_t value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    if (text.empty() || ec != std::errc() || end != last) {
        engine::Log::Error(std::string(source) + ": 数字文本无效 \"" + text + "\", 按 0 计");
        return 0;
    }
    return value;
}

// --- MainInAndOut.

void MainInAndOut::RegisterOperations() {
    // The names are plain text that the compiler cannot check. The buttons below send
    // "MainShowOut" in the same spelling, so a name has to change on both sides together.
    RegisterOperation("MainShowIn", [this] { MainShowIn(); });
    RegisterOperation("MainShowOut", [this] { MainShowOut(); });
    RegisterOperation("BeginMainGUID", [this] { BeginMainGUID(); });
    RegisterOperation("FinishGuid", [this] { FinishGuid(); });
    RegisterOperation("FinishGuid1", [this] { FinishGuid1(); });
    RegisterOperation("CheckMainGUID", [this] { CheckMainGUID(); });
    RegisterOperation("finishTopInAni_await", [this] { finishTopInAni_await(); });
    RegisterOperation("CreateWelcome", [this] { CreateWelcome(); });
    RegisterOperation("ShowWelcome", [this] { ShowWelcome(); });
    RegisterOperation("PlayMusic", [this] { PlayMusic(); });
}

void MainInAndOut::Awake() {
    RegisterOperations();
    NetEventHandler::AddNetEvent(kMainShowIn, PackageEventHandler::Bind(this, &MainInAndOut::MainShowInMsg));
    NetEventHandler::AddNetEvent(kMainShowOut, PackageEventHandler::Bind(this, &MainInAndOut::MainShowOut_Msg));
    registered_ = true;
}

void MainInAndOut::OnDestroy() {
    if (!registered_) return;
    // The bound handler is not stored, so removal builds it again from the same object and method;
    // both must match what Awake added.
    NetEventHandler::RomoveNetEvent(kMainShowIn, PackageEventHandler::Bind(this, &MainInAndOut::MainShowInMsg));
    NetEventHandler::RomoveNetEvent(kMainShowOut, PackageEventHandler::Bind(this, &MainInAndOut::MainShowOut_Msg));
}

void MainInAndOut::Start() {
    // The top bar's resting place comes from a separate marker, the bottom bar's from the bar
    // itself, so buttom_pos has to be read before the bar is parked. A bottom bar at y -300 waits
    // at -520 and later returns to -300; a marker at y 250 parks the top bar at 430.
    if (topPosObj) top_pos = topPosObj->transform()->localPosition();
    if (buttom_ui) buttom_pos = buttom_ui->localPosition();
    if (top_ui) top_ui->SetLocalPosition({top_pos.x, top_pos.y + 180, top_pos.z});
    if (buttom_ui) buttom_ui->SetLocalPosition({buttom_pos.x, buttom_pos.y - 220, buttom_pos.z});
    // A new user gets the welcome page and the bars stay parked until something calls MainShowIn;
    // other users see the bars come in at once.
    if (Player::IsNewUser != 0) {
        CreateWelcome();
        StartRoutine(GlobalHelp::WaitSeconds(0.2f, [this] { ShowWelcome(); }));
    } else {
        Player::AddGuideForLua("101");
        Player::AddGuideForLua("102");
        MainShowIn();
    }
    // MainShowIn takes the same copy, but the new-user branch has not called it, and CheckMainGUID
    // needs the value there too.
    bWelcome = GlobalHelp::bSecondEnter;
    StartRoutine(PlayMusicNextFrame());
}

engine::Routine MainInAndOut::PlayMusicNextFrame() {
    co_await engine::NextFrame;
    PlayMusic();
}

void MainInAndOut::PlayMusic() { PlayNew(0, "music_main", true, 0.75f); }

void MainInAndOut::MainShowIn() {
    bWelcome = GlobalHelp::bSecondEnter;
    // The top bar moves in world space because its goal is another object's position; the bottom
    // bar goes back to its own saved local position.
    if (top_ui && topPosObj)
        engine::Tweens::Move(top_ui.get(), topPosObj->transform()->position(), 0.8f).SetEase(engine::Ease::InOutBack);
    if (buttom_ui) {
        // The tween's callback holds a Ref, not a raw pointer, so it can tell when the bar was
        // destroyed during the 0.8 seconds.
        engine::Ref<engine::Transform> bar = buttom_ui;
        engine::Tweens::LocalMove(buttom_ui.get(), buttom_pos, 0.8f)
            .SetEase(engine::Ease::OutCubic)
            .OnComplete([bar] {
                if (!bar) return;
                if (auto* bottom = bar->gameObject()->GetComponent<BottonUI>()) bottom->PlayBtnAni();
            });
    }
    // The wait outlasts the slide by a second, so the tutorial starts on bars at rest. bWelcome is
    // read when the wait ends, not when it begins.
    StartRoutine(GlobalHelp::WaitSeconds(1.8f, [this] {
        if (bWelcome) BeginMainGUID();
    }));
}

// These goals are offsets from where the bars are now, while MainShowIn's are fixed places, so the
// bars return to the same spot however far they had moved.
void MainInAndOut::MainShowOut() {
    if (top_ui) {
        const engine::Vector3 p = top_ui->localPosition();
        engine::Tweens::LocalMove(top_ui.get(), {p.x, p.y + 180, p.z}, 0.5f).SetEase(engine::Ease::InOutBack);
    }
    if (buttom_ui) {
        engine::Ref<engine::Transform> bar = buttom_ui;
        const engine::Vector3 p = buttom_ui->localPosition();
        engine::Tweens::LocalMove(buttom_ui.get(), {p.x, p.y - 220, p.z}, 0.5f)
            .SetEase(engine::Ease::OutCubic)
            .OnComplete([bar] {
                // The reset waits until the slide has ended, so the button does not jump back to
                // its first size while the bar is still leaving.
                if (!bar) return;
                if (auto* bottom = bar->gameObject()->GetComponent<BottonUI>()) bottom->ResetPlayAni();
            });
    }
}

void MainInAndOut::CreateWelcome() {
    auto view = BundleAssets::Load<engine::ViewTemplate>(kHallBaseBundle, "UIWelcome");
    if (!view) {
        engine::Log::Error("MainInAndOut: hallbase 中没有 UIWelcome");
        return;
    }
    engine::GameObject* go = engine::Instantiate(view, transform());
    if (!go) return;
    go->transform()->SetSiblingIndex(7);
    ui_welcome = HallScreens::FindByTypeName(go, "UIWelcome");
    if (!ui_welcome) {
        engine::Log::Error("MainInAndOut: UIWelcome 模板没有 UIWelcome 组件");
        return;
    }
    engine::Transform* top = top_ui.get();
    // A missing bar or path becomes null here and is passed on as null, so one absent icon does
    // not keep the other targets from being set.
    auto at = [top](const char* path) { return top ? top->Find(path) : nullptr; };
    auto textAt = [&](const char* path) -> engine::Text* {
        engine::Transform* t = at(path);
        return t ? t->gameObject()->GetComponent<engine::Text>() : nullptr;
    };
    // The hook may be unset. Testing it before the call turns a missing part into a log line, a
    // pattern repeated for the other HallScreens hooks.
    if (HallScreens::SetWelcomeTargets)
        HallScreens::SetWelcomeTargets(ui_welcome.get(), at("TopContent/menpiao/Image"),
                                       textAt("TopContent/menpiao/Text"), at("TopContent/daoju/Image"),
                                       textAt("TopContent/daoju/Text"));
    else
        HallScreens::LogMissing("SetWelcomeTargets");
}

void MainInAndOut::ShowWelcome() {
    if (ui_welcome) {
        if (HallScreens::WelcomeShowIn) HallScreens::WelcomeShowIn(ui_welcome.get());
        else HallScreens::LogMissing("WelcomeShowIn");
    }
    // This runs even when ui_welcome is null, so a failed CreateWelcome does not leave the cover
    // image catching presses. The image itself stays in place.
    if (engine::Transform* cover = transform()->Find("ZheDangImage")) {
        if (auto* image = cover->gameObject()->GetComponent<engine::Image>()) image->raycastTarget = false;
    }
}

void MainInAndOut::BeginMainGUID() {
    // The stored flag lets the tutorial start once. It is written below as soon as the first text
    // is requested, not when the tutorial ends, so leaving half-way does not bring it back;
    // EnterMap sets it too, for a player who goes to the map first.
    if (engine::Prefs::GetInt(kNewGuide, 0) != 0) return;
    const std::string text = csvquorvale_language_base::GetTextWithTextId(70137);
    // The speech box may call back after this screen is gone. The Ref then tests as null and
    // FinishGuid is not run on a dead object.
    engine::Ref<MainInAndOut> self(this);
    if (HallScreens::TalkShowText) HallScreens::TalkShowText(text, [self] { if (self) self->FinishGuid(); });
    else HallScreens::LogMissing("TalkShowText");
    engine::Prefs::SetInt(kNewGuide, 1);
    UPTraceApiHelper::Guide("1");
}

// Second step of the tutorial, run when the first text is finished: it circles the play button and
// places the next text beside it. Without a button both hooks receive null.
void MainInAndOut::FinishGuid() {
    engine::GameObject* play = btn_play ? btn_play->gameObject() : nullptr;
    if (HallScreens::CircleShow) HallScreens::CircleShow(play, {40, -10, 0}, 0, true);
    else HallScreens::LogMissing("CircleShow");
    if (HallScreens::TalkShowTextAt)
        HallScreens::TalkShowTextAt(play, {100, 0, 0}, csvquorvale_language_base::GetTextWithTextId(70138));
    else
        HallScreens::LogMissing("TalkShowTextAt");
}

void MainInAndOut::FinishGuid1() {
    if (HallScreens::CircleShow) HallScreens::CircleShow(btn_jiazu ? btn_jiazu->gameObject() : nullptr, {40, -50, 0}, 25, false);
    else HallScreens::LogMissing("CircleShow");
}

void MainInAndOut::CheckMainGUID() {
    // Tests the copy taken in Start or at the latest MainShowIn, so a later change of
    // GlobalHelp::bSecondEnter has no effect here until the next showing.
    if (bWelcome) BeginMainGUID();
}

void MainInAndOut::finishTopInAni_await() {
    if (top_ui) utilAni::JellyEffectY(top_ui.get(), 0.2f, {1, 1, 1});
}

// --- BottonUI.

void BottonUI::Start() {
    // HallShowTopPic and EnterMap branch on this value; without it they would still act on the
    // scene the player came from.
    Player::currentScene = PlayerCurrentScene::PlayerAtHallScene;
    // The size must be saved before a pulse or click effect changes it, since ResetPlayAni and the
    // click effect both use it as the button's normal size.
    if (btn_play) init_scale_btn = btn_play->transform()->localScale();
    engine::Ref<BottonUI> self(this);
    Bind(btn_play, [self] { if (self) self->onClickPlayBtn(); });
}

void BottonUI::PlayBtnAni() {
    // The bar can arrive more than once without a reset between. The flag keeps a second sequence
    // from scaling the same button alongside the first.
    if (bPlayLoop) return;
    bPlayLoop = true;
    Coroutine_ani = StartRoutine(Pulse());
}

engine::Routine BottonUI::Pulse() {
    co_await engine::Seconds(4.5f);
    if (!btn_play) co_return;
    engine::Transform* t = btn_play->transform();
    // The size is read after the wait, when the pulse begins. From 1 the button grows to 1.1 and
    // shrinks back, 1.1 seconds each way, then rests 4 seconds: 6.2 seconds a round, without end.
    // SetTarget ties the sequence to the transform so that ResetPlayAni can kill it.
    const engine::Vector3 base = t->localScale();
    engine::Tweens::CreateSequence()
        .Append(engine::Tweens::Scale(t, base * 1.1f, 1.1f))
        .Append(engine::Tweens::Scale(t, base, 1.1f))
        .AppendInterval(4.0f)
        .SetLoops(-1)
        .SetTarget(t);
}

void BottonUI::ResetPlayAni() {
    bPlayLoop = false;
    // Two things may be pending: the routine during its first 4.5 seconds, or the endless sequence
    // it leaves behind when it finishes. Stopping the routine does not end the sequence, so both
    // are stopped, and before the size is restored, or a running tween would overwrite it.
    StopRoutine(Coroutine_ani);
    Coroutine_ani = {};
    if (!btn_play) return;
    engine::Tweens::Kill(btn_play->transform());
    // A pulse stopped mid-way would leave the button grown, and the next pulse grows from there.
    btn_play->transform()->SetLocalScale(init_scale_btn);
}

void BottonUI::onClickPlayBtn() {
    PlayNew(1, "button_click", false, 100);
    if (btn_play) utilAni::ButtonClickEffect(btn_play->transform(), init_scale_btn);
    gameObject()->SendMessageUpwards("MainShowOut");
    if (HallScreens::CircleHide) HallScreens::CircleHide();
    else HallScreens::LogMissing("CircleHide");
    // MainShowOut's slide takes half a second, so the one-second wait lets the bars leave before
    // the scene changes.
    StartRoutine(GlobalHelp::WaitSeconds(1.0f, [this] { EnterMap(); }));
}

void BottonUI::EnterMap() {
    const std::string id = std::to_string(gameId);
    // The id changes the folders but not the file name: gameId 3 gives
    // "Game/Game3/Game3Scene/game100scene.abpack".
    Player::gameSceneABLocalPath = "Game/Game" + id + "/Game" + id + "Scene/game100scene.abpack";
    Player::isFromLoginToHall = false;
    Player::gameId = gameId;
    Player::gameSceneName = "Game" + id;
    // The scene switch happens when coming from the hall. Since currentScene changes inside, a
    // second delayed EnterMap after a double click finds the ready scene and does not load it
    // again.
    if (Player::currentScene == PlayerCurrentScene::PlayerAtHallScene) {
        Player::isFromHallToReady = true;
        // The downloads are saved and the middle canvas is emptied before the load is requested,
        // while the hall's objects still exist; `mid` is fetched once so that the same object is
        // stopped afterwards.
        if (DownLoadManager* hub = DownLoadManager::Instance.get()) hub->SaveDownloadObj();
        MidCanvasControl* mid = MidCanvasControl::Instance.get();
        if (mid) mid->DestroyAllAndHidden();
        engine::SceneManager::LoadScene("Ready");
        Player::currentScene = PlayerCurrentScene::PlayerAtReadyScene;
        if (mid) mid->Stop();
    }
    engine::Prefs::SetInt(kNewGuide, 1);
}

// --- LeftTopUI.

void LeftTopUI::Start() {
    engine::Ref<LeftTopUI> self(this);
    Bind(btn_moneyBuy, [self] { if (self) self->onClickMoneyBuyBtn(); });
    Bind(btn_info, [self] { if (self) self->onClickPlayerInfoBtn(); });
    Bind(btn_level, [self] { if (self) self->onClickPlayerInfoBtn(); });
    MessageDispatcher::GetInstance()->AddEventListener(GameMessageType::Build_MoneyEffect,
                                                       CMessageListenerDelegate(this, &LeftTopUI::MoneyEffect));
    listening_ = true;
}

void LeftTopUI::OnDestroy() {
    // An object destroyed before its Start has added no listener, and the flag keeps it from
    // removing one.
    if (!listening_) return;
    MessageDispatcher::GetInstance()->RemoveEventListener(GameMessageType::Build_MoneyEffect,
                                                          CMessageListenerDelegate(this, &LeftTopUI::MoneyEffect));
}

void LeftTopUI::MoneyEffect(BaseMessage&) {
    if (moneyTex) utilAni::num_roll(10000, 5000, moneyTex.get(), "", "");
}

void LeftTopUI::onClickMoneyBuyBtn() {
    PlayNew(1, "button_click", false, 100);
    if (btn_moneyBuy) utilAni::ButtonClickEffect(TransformOf(btn_moneyBuy), {1, 1, 1});
    OpenPopup(ticketShop, "UITicketShop", "UIShowIn");
    gameObject()->SendMessageUpwards("MainShowOut");
}

void LeftTopUI::onClickPlayerInfoBtn() {
    PlayNew(1, "button_click", false, 100);
    if (btn_info) utilAni::ButtonClickEffect(TransformOf(btn_info), {1, 1, 1});
    OpenPopup(uiPlayerInfo, "UIPlayerInfo", "ShowIn");
    gameObject()->SendMessageUpwards("MainShowOut");
}

void LeftTopUI::Update() {
    // Frame times add up to 4 seconds and the excess is dropped: 3.99 plus a frame of 0.05 gives
    // 4.04, plays the clip and starts again from 0, so the interval is 4 seconds or slightly more.
    moneyTime += engine::Time::deltaTime();
    if (moneyTime < 4) return;
    moneyTime = 0;
    if (moneyAniControl) {
        moneyAniControl->speed = 1;
        moneyAniControl->Play("moneyImg");
    }
}

// --- RightTopUI.

void RightTopUI::Start() {
    if (itemText) itemText->SetText(std::to_string(GlobalHelp::ItemNum));
    engine::Ref<RightTopUI> self(this);
    Bind(btn_ticketBuy, [self] { if (self) self->onClickTicketBuyBtn(); });
    Bind(btn_itemBuy, [self] { if (self) self->onClickItemBuyBtn(); });
    // Speed 0 holds both animations still until Update's timers first reach 4 seconds and set the
    // speed to 1.
    if (itemAniControl) itemAniControl->speed = 0;
    if (ticketAniControl) ticketAniControl->speed = 0;
    // The icon's world position is published for code outside this bar. It is taken once here and
    // does not follow the bar when it slides.
    if (itemAniControl) GlobalHelp::itemImgPostion = itemAniControl->transform()->position();
    MessageDispatcher::GetInstance()->AddEventListener(GameMessageType::Welcom_AddItem,
                                                       CMessageListenerDelegate(this, &RightTopUI::Welcome_AddItem));
    listening_ = true;
}

void RightTopUI::OnDestroy() {
    if (!listening_) return;
    MessageDispatcher::GetInstance()->RemoveEventListener(GameMessageType::Welcom_AddItem,
                                                          CMessageListenerDelegate(this, &RightTopUI::Welcome_AddItem));
}

void RightTopUI::Welcome_AddItem(BaseMessage&) {
    // The total grows even without a label. The label is counted up from its own text, not from
    // ItemNum: "300" becomes "400", and a text that is no number counts as 0 and becomes "100".
    GlobalHelp::ItemNum += 100;
    if (!itemText) return;
    itemText->SetText(std::to_string(CounterValue(itemText->text(), "Welcome_AddItem") + 100));
}

void RightTopUI::onClickTicketBuyBtn() {
    PlayNew(1, "button_click", false, 100);
    if (btn_ticketBuy) utilAni::ButtonClickEffect(TransformOf(btn_ticketBuy), {1, 1, 1});
    OpenPopup(ticketShop, "UITicketShop", "UIShowIn");
    gameObject()->SendMessageUpwards("MainShowOut");
}

void RightTopUI::onClickItemBuyBtn() {
    PlayNew(1, "button_click", false, 100);
    if (btn_itemBuy) utilAni::ButtonClickEffect(TransformOf(btn_itemBuy), {1, 1, 1});
    OpenPopup(itemShop, "UIItemShop", "UIShowIn");
    gameObject()->SendMessageUpwards("MainShowOut");
}

void RightTopUI::Update() {
    const float dt = engine::Time::deltaTime();
    itemTime += dt;
    ticketTime += dt;
    // The two timers run independently, so there is no early return as in LeftTopUI::Update; it
    // would skip the ticket check whenever the item timer is not due.
    if (itemTime >= 4) {
        itemTime = 0;
        if (itemAniControl) {
            itemAniControl->speed = 1;
            itemAniControl->Play("item");
        }
    }
    if (ticketTime >= 4) {
        ticketTime = 0;
        if (ticketAniControl) {
            ticketAniControl->speed = 1;
            ticketAniControl->Play("ticketImg");
        }
    }
}

// --- HallShowTopPic.

void HallShowTopPic::Start() {
    NetEventHandler::AddNetEvent(kRefreshTopPicCount, PackageEventHandler::Bind(this, &HallShowTopPic::RefreshTopPicNum));
    registered_ = true;
    engine::Ref<HallShowTopPic> self(this);
    Bind(BgBtn, [self] { if (self) self->ShowPicView(); });
    // ShowNumStr depends on Player::currentScene, which BottonUI::Start sets. The short delay lets
    // that Start run first, whichever object the engine starts earlier.
    StartRoutine(GlobalHelp::WaitSeconds(0.04f, [this] { ShowNumStr(); }));
}

void HallShowTopPic::OnDestroy() {
    if (!registered_) return;
    NetEventHandler::RomoveNetEvent(kRefreshTopPicCount,
                                    PackageEventHandler::Bind(this, &HallShowTopPic::RefreshTopPicNum));
}

void HallShowTopPic::ShowNumStr() {
    if (!NumText) return;
    // The hall shows one number, or 0 without a GameManager; the ready scene shows "count/total"
    // for the current game. In other scenes the label keeps its text.
    if (Player::currentScene == PlayerCurrentScene::PlayerAtHallScene) {
        const int complete = GameManager::Instance ? GameManager::Instance->GetNumWhichGamePointGetAllPic() : 0;
        NumText->SetText(std::to_string(complete));
        return;
    }
    if (Player::currentScene != PlayerCurrentScene::PlayerAtReadyScene) return;
    // try_emplace keeps an existing count and adds 0 for a game not seen before, so the entry
    // exists afterwards even if the row check below returns early.
    auto [entry, added] = Player::pictureCountDict.try_emplace(Player::gameId, 0);
    (void)added;
    const auto row = csvBigMapModel::GetBigMapData(Player::gameId);
    // The total needs exactly two factors; with a missing row or another number of values the
    // label is left as it was.
    if (!row || row->RowsAndColumns.size() != 2) return;
    // One factor is widened first so that the product is formed in 64 bits. With 4 and 5 the total
    // is 20, and a stored count of 23 is logged and shown as "20/20"; the dictionary keeps 23.
    const std::int64_t total = static_cast<std::int64_t>(row->RowsAndColumns[0]) * row->RowsAndColumns[1];
    std::int64_t count = entry->second;
    if (count > total) {
        engine::Log::Error("碎片数量出错，获取碎片数大于 可获取碎片最大值");
        count = total;
    }
    NumText->SetText(std::to_string(count) + "/" + std::to_string(total));
}

void HallShowTopPic::ShowPicView() {
    GameManager* app = GameManager::Instance.get();
    if (!app) return;
    const bool inHall = Player::currentScene == PlayerCurrentScene::PlayerAtHallScene;
    // The same bundle serves both scenes and the last argument chooses the view. It is passed as
    // text, so its spelling must be kept.
    app->ShowPrefabClick(ABName::UserInfo, kUserInfoBundle, inHall ? "Puzzle" : "CardDetials");
}

// --- SetMidRightProgress.

void SetMidRightProgress::Start() {
    NetEventHandler::AddNetEvent(kRefreshRightMidDownLoadProgress,
                                 PackageEventHandler::Bind(this, &SetMidRightProgress::RefreshDownLoadProgressProgress));
    registered_ = true;
    // Progress may have changed before this listener existed, so both nodes are drawn once now
    // instead of waiting for the next event.
    if (DownLoadManager* hub = DownLoadManager::Instance.get()) {
        hub->SetTheProgressViewToBigMapPoint(gamePoint1.get());
        hub->SetTheProgressViewToBigMapPoint(gamePoint2.get());
    }
}

void SetMidRightProgress::OnDestroy() {
    if (!registered_) return;
    NetEventHandler::RomoveNetEvent(kRefreshRightMidDownLoadProgress,
                                    PackageEventHandler::Bind(this, &SetMidRightProgress::RefreshDownLoadProgressProgress));
}

void SetMidRightProgress::RefreshDownLoadProgressProgress(const PackagePtr&) {
    // The event's package is not read: it is a signal to draw both nodes again from the manager's
    // present state. If either node is gone, neither is redrawn.
    if (!gamePoint1 || !gamePoint2) return;
    if (DownLoadManager* hub = DownLoadManager::Instance.get()) {
        hub->SetTheProgressViewToBigMapPoint(gamePoint1.get());
        hub->SetTheProgressViewToBigMapPoint(gamePoint2.get());
    }
}

}  // namespace bingo
