// The download hub against a loopback https resource server: the level queue going on past a level that
// fails for good, a re-request of the running level, and parking the progress views before a scene change.
#include "hall/CheckPointManager.h"
#include "hall/DownLoadManager.h"

#include "base/Player.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "support/hall/DownloadHubFixture.h"

#include <map>

namespace {

using bingo::CheckPointManager;
using bingo::DownLoadManager;

class DownloadHubTest : public halltest::DownloadHubFixture {
protected:
    DownloadHubTest() { node_ = engine::GameObject::Create("MapNode"); }

    void Request(int id, engine::Vector2 pos = {5, 6}) {
        hub_->DownLoadGame(id, node_->transform(), pos, false, [this, id] { ++ends_[id]; },
                           [this, id] { ++fails_[id]; }, nullptr, 0);
    }
    CheckPointManager* Running() const {
        return DownLoadManager::downloadArr2.empty() ? nullptr : DownLoadManager::downloadArr2.front().get();
    }
    static std::string TextOf(const CheckPointManager* view) { return view->progressText ? view->progressText->text() : "<none>"; }

    engine::Ref<engine::GameObject> node_;
    std::map<int, int> ends_, fails_;
};

TEST_F(DownloadHubTest, TheLevelQueueGoesOnPastALevelThatFailsForGood) {
    ServeLevel(1, "1.0.0", false);  // its bundle package is missing on the server
    ServeLevel(2, "1.0.0");
    ServeLevel(3, "1.0.1");
    Request(1);
    ASSERT_TRUE(StepUntil([&] { return Running() && Running()->gameid == 1; }));
    Request(2);
    ASSERT_TRUE(StepUntil([&] { return Running() && Running()->gameid == 2; }));
    Request(3);
    ASSERT_TRUE(StepUntil([&] { return ends_[3] == 1; }));
    Step(10);
    EXPECT_EQ(fails_[1], 1);
    EXPECT_EQ(ends_[1], 0);
    EXPECT_EQ(ends_[2], 1);
    EXPECT_EQ(fails_[2] + fails_[3], 0);
    EXPECT_TRUE(DownLoadManager::downloadArr2.empty());
    EXPECT_FALSE(DownLoadManager::GameHasBeginDownLoad);
    // The version file is written only for the saved packages, so the failed level is compared again.
    EXPECT_FALSE(Exists(LevelFolder(1) + "/HotfixMain.lua.txt"));
    EXPECT_EQ(Read(LevelFolder(2) + "/HotfixMain.lua.txt"), "version_code = { version = \"1.0.0\" }");
    EXPECT_EQ(Read(LevelFolder(3) + "/HotfixMain.lua.txt"), "version_code = { version = \"1.0.1\" }");
    EXPECT_TRUE(Exists(LevelFolder(3) + "/Game3Res/game3res.abpack"));
    EXPECT_TRUE(Exists(LevelFolder(3) + "/temp_HotfixMain.lua.txt"));
}

TEST_F(DownloadHubTest, ARequestForTheRunningLevelRestartsItsCheckAndCompletesOnce) {
    ServeLevel(2, "1.0.0");
    Request(2);
    ASSERT_TRUE(StepUntil([&] { return Running() && Running()->isBeganDownload; }));
    CheckPointManager* view = Running();
    Request(2);  // while its package downloads
    EXPECT_FALSE(DownLoadManager::GameHasBeginDownLoad);
    EXPECT_EQ(Running(), view);
    ASSERT_TRUE(StepUntil([&] { return ends_[2] == 1; }));
    StepSeconds(1);
    EXPECT_EQ(ends_[2], 1);
    EXPECT_TRUE(DownLoadManager::downloadArr2.empty());
    EXPECT_TRUE(Exists(LevelFolder(2) + "/Game2Res/game2res.abpack"));
    // An up-to-date level now ends without a download: the map node's own callback, and no view is left.
    bool current = false;
    hub_->DownLoadGame(2, node_->transform(), {}, false, [this] { ++ends_[2]; }, nullptr, [&] { current = true; }, 0);
    ASSERT_TRUE(StepUntil([&] { return current; }));
    StepSeconds(0.2f);
    EXPECT_EQ(ends_[2], 1);
    EXPECT_FALSE(engine::GameObject::Find("ProgressModel(Clone)"));
}

TEST_F(DownloadHubTest, ParkedViewsSurviveASceneChangeAndGoBackUnderTheirMapNode) {
    engine::SceneManager::RegisterScene("Other", [] {});
    ServeLevel(2, "1.0.0");
    Request(2, {5, 6});
    ASSERT_TRUE(StepUntil([&] { return Running() && Running()->isBeganDownload; }));
    engine::Ref<CheckPointManager> view(Running());
    engine::GameObject* go = view->gameObject();
    EXPECT_EQ(go->transform()->parent(), node_->transform());
    EXPECT_EQ(go->transform()->localPosition().x, 5);
    EXPECT_EQ(go->transform()->localPosition().y, 6);
    EXPECT_TRUE(go->activeSelf());
    EXPECT_EQ(TextOf(view.get()), "0%");

    hub_->SaveDownloadObj();
    EXPECT_EQ(go->transform()->parent(), mid_->gameObject()->transform());
    EXPECT_EQ(go->transform()->localPosition().x, -10000);
    EXPECT_EQ(go->transform()->localPosition().y, 0);
    engine::SceneManager::LoadScene("Other");
    Step();
    ASSERT_NE(view.get(), nullptr);  // still alive: the download goes on while parked
    EXPECT_EQ(node_.get(), nullptr);

    // Back on a map node of the new scene, at (0, 0), showing its percentage again at its next report.
    auto* node2 = engine::GameObject::Create("MapNode2");
    hub_->SetTheProgressViewToBigMapPoint2(node2, 2, 0);
    EXPECT_EQ(go->transform()->parent(), node2->transform());
    EXPECT_EQ(go->transform()->localPosition().x, 0);
    EXPECT_EQ(TextOf(view.get()), "0%");
    ASSERT_TRUE(StepUntil([&] { return ends_[2] == 1; }));
    EXPECT_TRUE(Exists(LevelFolder(2) + "/Game2Res/game2res.abpack"));
}

}  // namespace

namespace {

TEST_F(DownloadHubTest, APetPackageDownloadsOnceUnderItsParentAndIsThenFoundOnTheDevice) {
    ServeBundle("Common/Pet_3", "Pet_3", "pet_3.abpack");
    int end = 0, fail = 0, without = 0;
    auto request = [&](int round) {
        hub_->DownLoadPetAB(round, node_->transform(), {5, 6}, true, [&] { ++end; }, [&] { ++fail; }, [&] { ++without; });
    };
    request(3);
    ASSERT_TRUE(hub_->progressModel);
    engine::GameObject* view = hub_->progressModel.get();
    EXPECT_EQ(view->transform()->parent(), node_->transform());
    EXPECT_EQ(view->transform()->localPosition().x, 5);
    request(3);  // while it runs: nothing
    std::vector<std::string> shown;
    auto* text = view->GetComponent<CheckPointManager>()->progressText.get();
    ASSERT_TRUE(StepUntil([&] {
        if (shown.empty() || shown.back() != text->text()) shown.push_back(text->text());
        return end == 1;
    }));
    EXPECT_EQ(shown.front(), "0%");
    EXPECT_NE(std::find(shown.begin(), shown.end(), "50.0%"), shown.end());
    EXPECT_EQ(fail + without, 0);
    EXPECT_FALSE(hub_->HasBeganDownloadPet);
    // Parked with its texts reset, kept for the next pet.
    EXPECT_EQ(view->transform()->parent(), mid_->gameObject()->transform());
    EXPECT_EQ(view->transform()->localPosition().x, -10000);
    EXPECT_EQ(text->text(), "0%");
    EXPECT_TRUE(Exists(persistentDir() + "/Common/Pet_3/pet_3.abpack"));
    request(3);
    EXPECT_EQ(without, 1);
    EXPECT_EQ(end, 1);

    // A pet the server lacks: the failure is reported and the same view is parked 2 s later.
    request(4);
    ASSERT_TRUE(StepUntil([&] { return fail >= 1; }));
    EXPECT_EQ(text->text(), "Downloading Failed");
    EXPECT_EQ(hub_->progressModel.get(), view);
    StepSeconds(2.1f);
    EXPECT_EQ(view->transform()->localPosition().x, -10000);
    EXPECT_EQ(end, 1);
}

}  // namespace
