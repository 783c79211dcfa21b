// The start-up scene: the client's persistent objects and its scenes.
#include "app/StartupScene.h"

#include "accounts/Accounts.h"
#include "accounts/DynamicLinkManager.h"
#include "accounts/LoadHeadIcon.h"
#include "debug/DebugTools.h"
#include "debug/DebugViewTypes.h"
#include "accounts/IronManager.h"
#include "accounts/MaxAdsManager.h"
#include "debug/FpsText.h"
#include "debug/MyDebug.h"
#include "debug/WriteLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneManager.h"
#include "engine/input/EventSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "hall/AchievementCanvasControl.h"
#include "hall/BottomGameItemClick.h"
#include "hall/LuaHotfix.h"
#include "hall/DownLoadManager.h"
#include "hall/GuideCanvasControl.h"
#include "hall/HallScene.h"
#include "hall/HallScreens.h"
#include "hall/MidCanvasControl.h"
#include "net/NetGame.h"
#include "net/NetLobby.h"
#include "net/NetSocialContact.h"
#include "net/RabbitMQClient_ForClub.h"
#include "room/RoomViewTypes.h"
#include "startup/GameManager.h"
#include "startup/LoadManager.h"
#include "startup/TestAudio1.h"
#include "ui/NetToSever.h"
#include "ui/TopUI.h"

namespace bingo {

namespace {

// The log file writer, the log console and the frame-rate counter, on one object kept for the run. Unlike
// the singletons they have no instance rule, so a later visit of the scene makes none.
void CreateDebugTools() {
    static engine::Ref<engine::GameObject> tools;
    if (tools) return;
    auto* root = engine::GameObject::CreateWith<engine::RectTransform>("DebugTools");
    root->SetActive(false);
    root->AddComponent<engine::Canvas>()->SetSortingOrder(TopUI::kSortingOrder + 1);
    root->AddComponent<WriteLog>();
    root->AddComponent<MyDebug>();
    auto* fps = engine::GameObject::CreateWith<engine::RectTransform>("FpsText", root->transform());
    root->AddComponent<FpsText>()->tvfpsinfo = fps->AddComponent<engine::Text>();
    engine::DontDestroyOnLoad(root);
    root->SetActive(true);
    tools = root;
}

}  // namespace

void BuildStartupScene() {
    GameManager* app = GameManager::CreateApplicationObject();
    // Before any deep link can arrive; a second one destroys itself.
    engine::GameObject::Create("DynamicLinkManager")->AddComponent<DynamicLinkManager>();
    // The ad object with both ad wrappers, kept for the run.
    if (!MaxAdsManager::instanse) {
        auto* adObject = engine::GameObject::Create("AdsManager");
        adObject->AddComponent<MaxAdsManager>();
        adObject->AddComponent<IronManager>();
        engine::DontDestroyOnLoad(adObject);
    }
    engine::GameObject::Create("NetLobby")->AddComponent<NetLobby>();
    engine::GameObject::Create("NetSocialContact")->AddComponent<NetSocialContact>();
    engine::GameObject::Create("NetGame")->AddComponent<NetGame>();
    // The club call-ball client: kept for the run; the scripts connect it after the login.
    engine::GameObject::Create("RabbitMQClient_ForClub")->AddComponent<RabbitMQClient_ForClub>();
    auto* waiting = engine::GameObject::Create("NetToSever");
    waiting->SetActive(false);
    auto* progressBg = engine::GameObject::Create("progressBg", waiting->transform());
    progressBg->SetActive(false);
    waiting->AddComponent<NetToSever>()->progressBg = progressBg;
    waiting->SetActive(true);
    TopUI::Create();
    MidCanvasControl::Create();
    GuideCanvasControl::Create();
    DownLoadManager::Create();
    AchievementCanvasControl::Create();
    // The one event system, for every scene's canvases.
    if (!engine::EventSystem::current()) {
        auto* events = engine::GameObject::Create("EventSystem");
        events->AddComponent<engine::EventSystem>();
        engine::DontDestroyOnLoad(events);
    }
    CreateDebugTools();
    TestAudio1::CreateLoadingScreen();
    // The avatar loader, kept for the run.
    if (!LoadHeadIcon::instance) {
        auto* icons = engine::GameObject::Create("LoadHeadIcon");
        icons->AddComponent<LoadHeadIcon>();
        engine::DontDestroyOnLoad(icons);
    }
    // The running client talks to the server for gifts; only test scenes fake their results.
    app->isTestFriendModel = false;
}

void RegisterClientScenes() {
    // The sign-in screens' view-template types and their hooks into the application object.
    Accounts::Install();
    DownLoadManager::RegisterViewTypes();
    BottomGameItemClick::RegisterViewType();
    LuaHotfix::RegisterViewType();
    DebugViewTypes::Register();
    // The loading screens that scenes and view templates may hold.
    TestAudio1::RegisterViewTypes();
    // The test tools that test scenes and view templates place; the start-up scene creates none.
    DebugTools::RegisterViewTypes();
    engine::SceneManager::RegisterScene("BeforeLoad", [] { BuildStartupScene(); });
    // The load scene: its driver takes the start-up to the login screen.
    engine::SceneManager::RegisterScene("0Loading", [] { LoadManager::CreateLoadScene(); });
    // The hall scene the login hands over to: the hall main screen and the hall's script entry.
    HallScene::RegisterTypes();
    // The hall screens reach the tutorial widgets and popups; again at every start, as a reset clears them.
    HallScreens::InstallEntries();
    engine::SceneManager::RegisterScene(HallScene::kSceneName, [] { HallScene::Build(); });
    // The waiting room in front of a round; the game scenes come from their bundles.
    RoomViewTypes::RegisterReadyScene();
}

}  // namespace bingo
