// The client as its start-up scene assembles it: every persistent object once, and every hook whose owner
// exists installed by that owner; a second visit of the scene (log-out, language change) adds nothing.
#include "app/StartupScene.h"

#include "accounts/LoadHeadIcon.h"

#include "base/AppObject.h"
#include "base/Player.h"
#include "config/GameSetting.h"
#include "debug/FpsText.h"
#include "debug/MyDebug.h"
#include "debug/WriteLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "hall/AchievementCanvasControl.h"
#include "hall/DownLoadManager.h"
#include "hall/GuideCanvasControl.h"
#include "hall/MidCanvasControl.h"
#include "net/AppServices.h"
#include "net/LobbyServices.h"
#include "net/NetGame.h"
#include "net/NetLobby.h"
#include "net/NetSocialContact.h"
#include "net/RabbitMQClient_ForClub.h"
#include "accounts/MaxAdsManager.h"
#include "services/UPTraceApiHelper.h"
#include "startup/AppHooks.h"
#include "startup/GameManager.h"
#include "startup/LoginHooks.h"
#include "ui/NetToSever.h"
#include "ui/TopUI.h"
#include "ui/UiHooks.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace bingo;

// Loads the start-up scene by name, then judges the assembled client by counting components and
// testing whether static hooks are set. The constructor makes the first visit, so a test body
// starts with the world already built; the second test loads the same scene again and repeats the
// same two checks. Both checks only read shared state: the world's root objects, the static
// instance pointers and the static hook variables.
class AssemblyTest : public testsupport::EngineFixture {
protected:
    AssemblyTest() {
        // The load below refers to its scene by name, so the client's scenes are registered first.
        RegisterClientScenes();
        engine::SceneManager::LoadScene("BeforeLoad");
        // The second test also takes two steps after its load, so both visits are judged at the
        // same point.
        Step(2);
    }

    // Components of type T on every object of the world, shown or hidden.
    template <class T>
    static std::size_t Count() {
        // An object sits under exactly one root, so summing the subtrees counts each component
        // once. Two copies give 2 wherever they hang, which a single static pointer could not
        // reveal.
        std::size_t n = 0;
        for (engine::GameObject* root : engine::World::roots()) n += root->GetComponentsInChildren<T>(true).size();
        return n;
    }

    void ExpectEachOnce() {
        // Exactly one is required: 0 means the scene did not create the object, 2 means that a
        // further copy survived, for example after the second visit.
        EXPECT_EQ(Count<GameManager>(), 1u);
        EXPECT_EQ(Count<MaxAdsManager>(), 1u);
        EXPECT_EQ(Count<NetLobby>(), 1u);
        EXPECT_EQ(Count<NetSocialContact>(), 1u);
        EXPECT_EQ(Count<NetGame>(), 1u);
        EXPECT_EQ(Count<RabbitMQClient_ForClub>(), 1u);
        EXPECT_EQ(Count<NetToSever>(), 1u);
        EXPECT_EQ(Count<TopUI>(), 1u);
        EXPECT_EQ(Count<MidCanvasControl>(), 1u);
        EXPECT_EQ(Count<GuideCanvasControl>(), 1u);
        EXPECT_EQ(Count<DownLoadManager>(), 1u);
        EXPECT_EQ(Count<AchievementCanvasControl>(), 1u);
        EXPECT_EQ(Count<WriteLog>(), 1u);
        EXPECT_EQ(Count<MyDebug>(), 1u);
        EXPECT_EQ(Count<FpsText>(), 1u);
        EXPECT_EQ(Count<LoadHeadIcon>(), 1u);
        EXPECT_TRUE(LoadHeadIcon::instance);
        EXPECT_FALSE(GameManager::Instance->isTestFriendModel);
        // The counts show that the components exist; this shows that the static pointers through
        // which other code reaches them are set too. It is one chained condition, so a failure
        // does not tell which pointer is null.
        EXPECT_TRUE(GameManager::Instance && AppObject::Current && NetLobby::Instance && NetSocialContact::Instance &&
                    NetGame::Instance && RabbitMQClient_ForClub::instance && NetToSever::Instance && TopUI::Instance &&
                    MidCanvasControl::Instance && GuideCanvasControl::Instance && MaxAdsManager::instanse && DownLoadManager::Instance &&
                    AchievementCanvasControl::Instance);
    }

    void ExpectOwnedHooksInstalled() {
        // Each row turns a hook into a bool when the list is built, so no hook is called here. The
        // label gives the hook and, in brackets, its owner, which is where to look when the row
        // fails. A new hook with an owner in the start-up scene needs its own row.
        const std::vector<std::pair<std::string, bool>> installed = {
            {"LobbyServices::ShowProgressUI (waiting overlay)", bool(LobbyServices::ShowProgressUI)},
            {"LobbyServices::HiddenProgressUI (waiting overlay)", bool(LobbyServices::HiddenProgressUI)},
            {"LobbyServices::EndNetToSeverIfStarted (waiting overlay)", bool(LobbyServices::EndNetToSeverIfStarted)},
            {"LobbyServices::ShowDisconnect (top overlay)", bool(LobbyServices::ShowDisconnect)},
            {"LobbyServices::SetDisconnectType (top overlay)", bool(LobbyServices::SetDisconnectType)},
            {"LobbyServices::HideDisconnect (top overlay)", bool(LobbyServices::HideDisconnect)},
            {"AppServices::StopGameSceneNetWatch (top overlay)", bool(AppServices::StopGameSceneNetWatch)},
            {"LobbyServices::AddPush (mid canvas)", bool(LobbyServices::AddPush)},
            {"LobbyServices::ShowPushIfIdle (mid canvas)", bool(LobbyServices::ShowPushIfIdle)},
            {"AppHooks::DestroyAllAndHidden (mid canvas)", bool(AppHooks::DestroyAllAndHidden)},
            {"AppHooks::MidCanvas (mid canvas)", bool(AppHooks::MidCanvas)},
            {"AppHooks::PopupLayer (mid canvas)", bool(AppHooks::PopupLayer)},
            {"AppHooks::ShowPrefabClick (mid canvas)", bool(AppHooks::ShowPrefabClick)},
            {"LobbyServices::SetGuideTarget (tutorial canvas)", bool(LobbyServices::SetGuideTarget)},
            {"UiHooks::LoadHallScene (application object)", bool(UiHooks::LoadHallScene)},
            {"GameSetting::LoadFont (application object)", bool(GameSetting::LoadFont)},
            {"LoginHooks::TouristFaceBookLoginClick (sign-in screens)", bool(LoginHooks::TouristFaceBookLoginClick)},
            {"LobbyServices::DownloadFBHeadAndUpload (avatar upload)", bool(LobbyServices::DownloadFBHeadAndUpload)},
            {"AppServices::HallNet (hall connection)", bool(AppServices::HallNet)},
            {"AppServices::SocialNet (social-contact connection)", bool(AppServices::SocialNet)},
            {"AppServices::IsAbPathInDownloadQuene (download hub)", bool(AppServices::IsAbPathInDownloadQuene)},
            {"LobbyServices::InitSdk (ad wrapper)", bool(LobbyServices::InitSdk)},
            {"UPTraceApiHelper::rewardedAdReady (ad wrapper)", bool(UPTraceApiHelper::rewardedAdReady)},
            {"LobbyServices::ShowUIadvertising (older ad wrapper)", bool(LobbyServices::ShowUIadvertising)},
            {"Player::showRewardVideo (older ad wrapper)", bool(Player::showRewardVideo)},
            {"Player::resetCountDownTime (older ad wrapper)", bool(Player::resetCountDownTime)},
            {"LobbyServices::ShowDailyProgressWithDownAnimation (achievement canvas)",
             bool(LobbyServices::ShowDailyProgressWithDownAnimation)},
        };
        // EXPECT rather than ASSERT keeps the loop going, so one run lists every hook that is
        // unset.
        for (const auto& [name, set] : installed) EXPECT_TRUE(set) << name;
    }
};

TEST_F(AssemblyTest, TheStartUpSceneCreatesEveryPersistentObjectOnceAndItsOwnersInstallTheirHooks) {
    ExpectEachOnce();
    ExpectOwnedHooksInstalled();
    // Owners that the client does not build yet: their hooks stay unset (the callers log once).
}

TEST_F(AssemblyTest, ASecondVisitOfTheStartUpSceneKeepsOneOfEach) {
    // The constructor has already visited this scene, so this is the second visit. If it left
    // another NetLobby behind, for instance, its count would be 2 and the check below would fail.
    engine::SceneManager::LoadScene("BeforeLoad");
    Step(2);
    ExpectEachOnce();
    // Counting alone would not notice a hook that was cleared during the reload while its owner
    // lived on, so the hooks are tested again.
    ExpectOwnedHooksInstalled();
}

}  // namespace
