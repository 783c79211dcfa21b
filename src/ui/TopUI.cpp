// TopUI: creation and hooks, the error toast, the disconnect panel's layout and the per-frame network watch.
#include "ui/TopUI.h"

#include "config/csvquorvale_language_base.h"
#include "engine/assets/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "net/LobbyServices.h"
#include "net/NetEventHandler.h"
#include "ui/NetToSever.h"
#include "base/Player.h"
#include "services/sdk/SdkServices.h"
#include "net/AppServices.h"
#include "base/AppState.h"

#include <charconv>

namespace bingo {
namespace {

// Keeps one overlay alive across scenes, with an error toast and a disconnect panel, and polls the
// device's network every frame. Awake claims Instance and installs the hooks through which the
// connection code shows messages or the panel; the server error handler ends in the same toast.
// NetWatch combines reachability with the game-scene flags to decide whether the panel appears,
// and SetDisconnectType lays out its buttons. Update also drives the panel's reconnect cool-down.
// Create has to wire the fields before it activates the root, because Awake already uses them.
[[maybe_unused]] const bool kTopUIType = engine::ComponentTypes::Define<TopUI>("TopUI", [](auto& t) {
    const auto object = [&t](const char* name, engine::Ref<engine::GameObject> TopUI::*field) {
        t.template Reference<engine::GameObject>(name, field);
    };
    t.template Reference<engine::Text>("error_text", &TopUI::error_text);
    object("UIError", &TopUI::UIError);
    t.template Reference<UIDisconnect>("disconnUI", &TopUI::disconnUI);
    object("quiteBtn", &TopUI::quiteBtn);
    object("reconnBtn", &TopUI::reconnBtn);
    object("MidBtnPos", &TopUI::MidBtnPos);
    object("RightBtnPos", &TopUI::RightBtnPos);
    t.template Reference<engine::CanvasGroup>("Error_CanvasGroup", &TopUI::Error_CanvasGroup);
});

bool InGameScene() { return Player::currentScene == PlayerCurrentScene::PlayerAtGameScene; }

// The blanks are listed here instead of using std::isspace, which depends on the locale and is
// undefined for negative char values, such as the bytes of UTF-8 text.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

engine::GameObject* UiObject(const std::string& name, engine::Transform* parent) {
    return engine::GameObject::CreateWith<engine::RectTransform>(name, parent);
}

engine::Text* TextChild(engine::GameObject* parent, const std::string& name) {
    auto* go = UiObject(name, parent->transform());
    return go->AddComponent<engine::Text>();
}

// The text of a child named name (a descendant, shown or hidden) of root.
void SetChildText(engine::GameObject* root, std::string_view name, int textId) {
    if (!root) return;
    engine::GameObject* go = root->FindInDescendants(name, true);
    engine::Text* text = go ? go->GetComponent<engine::Text>() : nullptr;
    if (text) text->SetText(csvquorvale_language_base::GetTextWithTextId(textId, true));
}

// The label is the direct child named "Text", which Create gives both buttons. A missing button,
// label or text component leaves things unchanged.
void SetButtonText(engine::GameObject* button, int textId) {
    if (!button) return;
    engine::GameObject* label = button->FindChild("Text");
    engine::Text* text = label ? label->GetComponent<engine::Text>() : nullptr;
    if (text) text->SetText(csvquorvale_language_base::GetTextWithTextId(textId, true));
}

// Every descendant of root (root included) named name, shown or hidden.
void CollectNamed(engine::GameObject* go, std::string_view name, std::vector<engine::GameObject*>& out) {
    // Appends in depth-first order, parent before children, and does not clear out, so the caller
    // passes an empty list.
    if (go->name() == name) out.push_back(go);
    for (int i = 0, n = go->childCount(); i < n; ++i) CollectNamed(go->GetChild(i), name, out);
}

}  // namespace

// ErrorTextSeq and registered_ are left at their defaults: a copy has no running toast animation
// and no registered handler, so its OnDestroy does not remove one it never added.
TopUI::TopUI(const TopUI& other)
    : engine::Cloneable<TopUI>(other),
      error_text(other.error_text),
      UIError(other.UIError),
      disconnUI(other.disconnUI),
      quiteBtn(other.quiteBtn),
      reconnBtn(other.reconnBtn),
      MidBtnPos(other.MidBtnPos),
      RightBtnPos(other.RightBtnPos),
      isCheckNetInGameScene(other.isCheckNetInGameScene),
      isStartGameNetTimer(other.isStartGameNetTimer),
      gameTimer(other.gameTimer),
      IsShowRecUI(other.IsShowRecUI),
      Error_CanvasGroup(other.Error_CanvasGroup) {}

// After copying, the fields still refer to the source's objects; mapping points them at the
// clone's own children.
void TopUI::RemapReferences(const engine::CloneMap& map) {
    error_text = map.Map(error_text);
    UIError = map.Map(UIError);
    disconnUI = map.Map(disconnUI);
    quiteBtn = map.Map(quiteBtn);
    reconnBtn = map.Map(reconnBtn);
    MidBtnPos = map.Map(MidBtnPos);
    RightBtnPos = map.Map(RightBtnPos);
    Error_CanvasGroup = map.Map(Error_CanvasGroup);
}

TopUI* TopUI::Create() {
    // Built inactive, so that the component wakes with its fields in place.
    auto* root = UiObject("TopUI", nullptr);
    root->SetActive(false);
    // Above every scene's canvases.
    root->AddComponent<engine::Canvas>()->SetSortingOrder(kSortingOrder);

    auto* toast = UiObject("UIError", root->transform());
    auto* group = toast->AddComponent<engine::CanvasGroup>();
    auto* errorText = TextChild(toast, "error_text");
    toast->SetActive(false);

    auto* panel = UiObject("UIDisconnect", root->transform());
    TextChild(panel, "TitleText");
    TextChild(panel, "MainText");
    auto* mid = UiObject("MidBtnPos", panel->transform());
    auto* right = UiObject("RightBtnPos", panel->transform());
    // The quit button at x -200 and the right anchor at 200 form the two-button row, while the
    // middle anchor serves a lone reconnect button. The reconnect button gets no position here;
    // SetDisconnectType moves it to one of the anchors.
    static_cast<engine::RectTransform*>(right->transform())->SetAnchoredPosition({200, -150});
    static_cast<engine::RectTransform*>(mid->transform())->SetAnchoredPosition({0, -150});
    auto* quit = UiObject("Btn_quit", panel->transform());
    quit->AddComponent<engine::Button>();
    TextChild(quit, "Text");
    static_cast<engine::RectTransform*>(quit->transform())->SetAnchoredPosition({-200, -150});
    // NetWatch finds the button by this same constant, so another name here would keep it from
    // bringing the panel up.
    auto* rec = UiObject(kReconnectButtonName, panel->transform());
    rec->AddComponent<engine::Button>();
    TextChild(rec, "Text");
    auto* disconnect = panel->AddComponent<UIDisconnect>();
    disconnect->quitBtn = quit;
    disconnect->recBtn = rec;
    panel->SetActive(false);

    auto* top = root->AddComponent<TopUI>();
    top->error_text = errorText;
    top->UIError = toast;
    top->Error_CanvasGroup = group;
    top->disconnUI = disconnect;
    top->quiteBtn = quit;
    top->reconnBtn = rec;
    top->MidBtnPos = mid;
    top->RightBtnPos = right;
    // Activation comes last, as it wakes the component, which hides the panel and fills its texts
    // through the fields set above.
    root->SetActive(true);
    return top;
}

// A second overlay destroys its object before it registers anything. registered_ stays false and
// Instance still names the first one, so the OnDestroy of the duplicate leaves the first one's
// handler and hooks alone.
void TopUI::Awake() {
    if (Instance && Instance.get() != this) {
        engine::Destroy(gameObject());
        return;
    }
    Instance = this;
    engine::DontDestroyOnLoad(gameObject());
    NetEventHandler::AddNetEvent(PackCommand::SC_Error_Ret, PackageEventHandler::Bind(this, &TopUI::ErrorPackage));
    registered_ = true;
    InstallHooks();
    // The panel starts hidden, whatever the screen it came with says.
    HideDisconnect();
}

// Runs again whenever the overlay is re-enabled, which also refreshes the panel texts from the
// localisation table.
void TopUI::OnEnable() {
    if (Instance.get() == this) AutoLanguage();
}

void TopUI::Start() {
    if (Instance.get() != this) return;
    if (auto* panel = disconnUI.get()) panel->Setup();
}

// Undoes Awake in parts, each under its own condition: the handler only if this object registered
// it, the hooks only if this object is still Instance.
void TopUI::OnDestroy() {
    if (registered_) {
        NetEventHandler::RomoveNetEvent(PackCommand::SC_Error_Ret, PackageEventHandler::Bind(this, &TopUI::ErrorPackage));
        registered_ = false;
    }
    // A sequence left running would go on animating a toast that is going away with this object.
    ErrorTextSeq.Kill();
    if (auto* panel = disconnUI.get()) panel->Teardown();
    if (Instance.get() == this) {
        RemoveHooks();
        Instance = nullptr;
    }
}

// The hall connection and the application object reach the panel through these hooks; each call goes to
// whatever overlay is Instance at the time.
void TopUI::InstallHooks() {
    LobbyServices::ShowDisconnect = [] {
        if (auto* top = Instance.get()) top->ShowDisconnect();
    };
    LobbyServices::SetDisconnectType = [](DisconnUIType type) {
        if (auto* top = Instance.get()) top->SetDisconnectType(type);
    };
    LobbyServices::HideDisconnect = [] {
        if (auto* top = Instance.get()) top->HideDisconnect();
    };
    LobbyServices::ShowMessage = [](const std::string& text) {
        if (auto* top = Instance.get()) top->ShowMessage(text);
    };
    // With the flag off, CheckIsShowRecUI refuses the panel while the player is in the game scene;
    // other scenes are not affected.
    AppServices::StopGameSceneNetWatch = [] {
        if (auto* top = Instance.get()) top->isCheckNetInGameScene = false;
    };
}

void TopUI::RemoveHooks() {
    LobbyServices::ShowDisconnect = nullptr;
    LobbyServices::SetDisconnectType = nullptr;
    LobbyServices::HideDisconnect = nullptr;
    LobbyServices::ShowMessage = nullptr;
    AppServices::StopGameSceneNetWatch = nullptr;
}

void TopUI::AutoLanguage() {
    engine::GameObject* panel = disconnUI ? disconnUI->gameObject() : nullptr;
    SetChildText(panel, "TitleText", kTitleTextId);
    SetChildText(panel, "MainText", kMainTextId);
    SetButtonText(reconnBtn.get(), kReconnectTextId);
    SetButtonText(quiteBtn.get(), kQuitTextId);
}

// Accepts a whole 32-bit decimal number and nothing else: " 42 " gives 42 and "+7" gives 7, while
// "12a", "2147483648" and a text of blanks give none.
std::optional<std::int32_t> TopUI::ParseTextId(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    bool negative = false;
    // The sign is taken off by hand because std::from_chars does not accept a leading '+'. The
    // digit test below then also refuses a second sign, as in "+-5".
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    // Parsed with its sign, so that the most negative value fits and anything wider is refused.
    std::string digits = negative ? "-" : "";
    digits.append(text);
    std::int32_t value = 0;
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops quietly at the first character that is not a digit, so the end pointer has
    // to be compared as well; "12a" would otherwise pass as 12.
    if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) return std::nullopt;
    return value;
}

void TopUI::ErrorPackage(const PackagePtr& pack) {
    // The wait ends before the message is looked at, so a null or malformed reply still releases
    // it.
    if (auto* overlay = NetToSever::Instance.get()) overlay->EndNetToSever();
    if (!pack) return;
    pack->Reset();
    std::string error;
    try {
        error = pack->ReadString();
    } catch (const PackageError& e) {
        engine::Log::Error(std::string("TopUI ErrorPackage: 错误消息的文本超出消息长度: ") + e.what());
        // The toast keeps whatever it showed before; a half-read text is never displayed.
        return;
    }
    // A text that is not a plain number is shown exactly as the server sent it.
    if (const auto id = ParseTextId(error)) error = csvquorvale_language_base::GetTextWithTextId(*id, true);
    ShowMessage(error);
}

void TopUI::ShowMessage(const std::string& error) {
    if (auto* text = error_text.get()) text->SetText(error);
    if (auto* toast = UIError.get()) toast->SetActive(true);
    engine::CanvasGroup* group = Error_CanvasGroup.get();
    // Tweens left from an earlier message would go on changing the alpha and height, and their
    // completion would hide the toast under the new text.
    if (group) engine::Tweens::Kill(group);
    if (group && group->transform()) engine::Tweens::Kill(group->transform());
    ErrorTextSeq.Kill();
    if (!group) return;
    // The previous run ends with alpha 0 and the toast raised by kToastRise, so both are put back
    // before a new one starts.
    group->SetAlpha(1);
    group->transform()->SetLocalPosition({0, 0, 0});
    // The completion callback holds only this reference and tests it, so it does not depend on the
    // overlay still existing.
    engine::Ref<engine::GameObject> toast = UIError;
    ErrorTextSeq = engine::Tweens::CreateSequence();
    ErrorTextSeq.SetTarget(group);
    ErrorTextSeq.AppendInterval(kToastHoldSeconds);
    ErrorTextSeq.Append(engine::Tweens::Fade(group, 0, kToastFadeSeconds).OnComplete([toast] {
        if (auto* go = toast.get()) go->SetActive(false);
    }));
    // Join starts the rise together with the fade appended just before. Appending it instead would
    // run the two in turn and stretch the toast from 5 s to 9 s.
    ErrorTextSeq.Join(engine::Tweens::LocalMoveY(group->transform(), kToastRise, kToastFadeSeconds));
}

// The answer is no in one case only: the player is in the game scene and the watch there is off.
// The result is also stored in IsShowRecUI.
bool TopUI::CheckIsShowRecUI() {
    IsShowRecUI = !(InGameScene() && !isCheckNetInGameScene);
    return IsShowRecUI;
}

std::string TopUI::ReachabilityName() {
    switch (engine::Application::internetReachability()) {
        case engine::NetworkReachability::NotReachable: return "NotReachable";
        case engine::NetworkReachability::ReachableViaCarrierDataNetwork: return "ReachableViaCarrierDataNetwork";
        case engine::NetworkReachability::ReachableViaLocalAreaNetwork: return "ReachableViaLocalAreaNetwork";
    }
    return "Unknown";
}

void TopUI::ShowDisconnect() {
    // A refused panel also sends no analytics event. A missing panel, on the other hand, does not
    // stop the event.
    if (!CheckIsShowRecUI()) return;
    if (auto* panel = disconnUI.get()) panel->gameObject()->SetActive(true);
    nlohmann::ordered_json properties;
    properties["parameter_1"] = ReachabilityName();
    sdk::SdkServices::ProductAnalytics().Track("NetDisconnect", properties);
}

void TopUI::HideDisconnect() {
    if (auto* panel = disconnUI.get()) panel->gameObject()->SetActive(false);
}

bool TopUI::IsDisconnectShown() const {
    const auto* panel = disconnUI.get();
    // Tests the panel's own active flag, not whether its parents are active too.
    return panel && panel->gameObject()->activeSelf();
}

// Chooses between a lone reconnect button at the middle anchor and quit plus reconnect side by
// side. Other types leave the layout as it is.
void TopUI::SetDisconnectType(DisconnUIType type) {
    engine::GameObject* anchor = nullptr;
    switch (type) {
        case DisconnUIType::ReconnectType:
            if (auto* quit = quiteBtn.get()) quit->SetActive(false);
            anchor = MidBtnPos.get();
            break;
        case DisconnUIType::QuiteAndReconnectType:
            if (auto* quit = quiteBtn.get()) quit->SetActive(true);
            anchor = RightBtnPos.get();
            break;
        default:
            return;
    }
    if (auto* rec = reconnBtn.get(); rec && anchor) rec->transform()->SetPosition(anchor->transform()->position());
}

// Switches the game-scene watch off and drops a running grace period, so the panel stays away in
// the game scene until CheckGameNet or an expired timer turns the watch on.
void TopUI::InitGameSceneNetThings() {
    isCheckNetInGameScene = false;
    isStartGameNetTimer = false;
    gameTimer = 0;
}

// Turns the watch on at once and cancels a grace period that is still counting.
void TopUI::CheckGameNet() {
    isStartGameNetTimer = false;
    gameTimer = 0;
    isCheckNetInGameScene = true;
}

// Only arms the countdown. NetWatch does the counting, and only in frames where the network is
// unreachable and the player is in the game scene.
void TopUI::StartGameSceneNetTimer() {
    isStartGameNetTimer = true;
    gameTimer = kGameSceneGraceSeconds;
}

void TopUI::Update() {
    if (Instance.get() != this) return;
    NetWatch();
    if (auto* panel = disconnUI.get()) panel->CountDown(engine::Time::deltaTime());
}

// Online, it clears the disconnection state and returns. Offline, it advances the grace timer,
// records the state and brings up the panel if that is allowed.
void TopUI::NetWatch() {
    if (engine::Application::internetReachability() != engine::NetworkReachability::NotReachable) {
        // Runs once per recovery, since the state is set back to NetOk here. In the game scene the
        // watch is switched off again, so a later loss needs a new CheckGameNet or timer.
        if (AppState::GameNetStatu == GameNetStatu::EngineNetDisconnection) {
            engine::Log::Info("Engine 方面 断线重连");
            AppState::GameNetStatu = GameNetStatu::NetOk;
            if (InGameScene()) InitGameSceneNetThings();
        }
        AppState::NetHasDisreconnecFromEngine = false;
        return;
    }
    const bool inGame = InGameScene();
    if (inGame) {
        if (isStartGameNetTimer) {
            // With the 20 s grace period and frames of 0.5 s, the watch comes on in the 40th
            // offline frame.
            if (gameTimer > 0) gameTimer -= engine::Time::deltaTime();
            if (gameTimer <= 0) {
                isStartGameNetTimer = false;
                gameTimer = 0;
                isCheckNetInGameScene = true;
            }
        }
        if (!isCheckNetInGameScene) IsShowRecUI = false;
    }
    AppState::GameNetStatu = GameNetStatu::EngineNetDisconnection;
    AppState::NetHasDisreconnecFromEngine = true;
    if (CheckIsShowRecUI()) {
        if (auto* panel = disconnUI.get()) {
            std::vector<engine::GameObject*> buttons;
            CollectNamed(panel->gameObject(), kReconnectButtonName, buttons);
            for (auto* go : buttons) {
                auto* button = go->GetComponent<engine::Button>();
                // The reconnect button is disabled during the cool-down, which keeps this loop
                // from reopening the panel that OnReconnect has just hidden.
                if (!button || !button->enabled()) continue;
                if (auto* overlay = NetToSever::Instance.get()) overlay->HiddenProgressUI();
                if (!panel->gameObject()->activeSelf()) panel->gameObject()->SetActive(true);
            }
        }
    }
    // Set in every offline frame, even while the panel is hidden, so the buttons match the scene
    // whenever it appears.
    SetDisconnectType(inGame ? DisconnUIType::QuiteAndReconnectType : DisconnUIType::ReconnectType);
}

}  // namespace bingo
