// The activity and mini-game package updaters against a loopback https resource server: the hub's activity
// run with one package changed and one current while an icon is tapped, two taps on two activity icons
// that each keep their own completion, the time-out under the stepped clock with a server whose bundles do
// not move and with one that moves again, and mini-game packages with their answers, completion mark and
// tap to retry.
#include "hall/CheckActiveManager.h"
#include "hall/CheckMiNiGameManager.h"
#include "hall/DownLoadManager.h"

#include "base/AppState.h"
#include "config/csvMod_minigame.h"
#include "config/csvSystemUIBtnModel.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "net/AppServices.h"
#include "net/NetBase.h"
#include "support/LogCapture.h"
#include "support/hall/DownloadHubFixture.h"

#include <map>

namespace {

using bingo::CheckActiveManager;
using bingo::CheckMiNiGameManager;
using bingo::DownLoadManager;

class QueueOnlyNet : public bingo::NetBase {};

class PackageUpdatersTest : public halltest::DownloadHubFixture {
protected:
    PackageUpdatersTest() {
        active_ = MakeView<CheckActiveManager>("ActiveProgressModel");
        mini_ = MakeView<CheckMiNiGameManager>("MiNiGameProgressModel");
        auto* net = engine::GameObject::Create("NetLobby");
        hall_ = net->AddComponent<QueueOnlyNet>();
        net->SetActive(false);  // keeps its queue: nothing dispatches the local messages
        bingo::AppServices::HallNet = hall_;
        Step();
    }

    // A progress view as the prefab bundle's templates build it: a fill, a percent text, a "progressBg" button.
    template <class T>
    T* MakeView(const std::string& name) {
        auto* go = engine::GameObject::Create(name);
        auto* fill = engine::GameObject::Create("Fill", go->transform());
        auto* text = engine::GameObject::Create("Percent", go->transform());
        auto* bg = engine::GameObject::Create("progressBg", go->transform());
        bg->AddComponent<engine::Image>();
        bg->AddComponent<engine::Button>();
        T* view = go->AddComponent<T>();
        view->progressImg = fill->AddComponent<engine::Image>();
        view->progressText = text->AddComponent<engine::Text>();
        return view;
    }

    static std::string ActivityFolder(int id) { return "Activity/Activity" + std::to_string(id); }
    // An activity row of type 2 and its package: the server's version file and (unless withPackage is
    // false) its bundle; local, when given, the device's version file.
    void ServeActivity(int id, const std::string& server, const std::string& local = {}, bool withPackage = true) {
        auto row = std::make_shared<bingo::SystemUIBtnModel>();
        row->Id = id;
        row->Type = 2;
        row->ShowPrefabABLocalPath = ActivityFolder(id) + "/activity" + std::to_string(id) + ".abpack";
        bingo::csvSystemUIBtnModel::dict.InsertOrAssign(id, row);
        temp_.Write("server/v1/android/" + ActivityFolder(id) + "/HotfixMain.lua.txt", Version(server));
        if (!local.empty()) WriteLocal(ActivityFolder(id) + "/HotfixMain.lua.txt", Version(local));
        if (withPackage)
            ServeBundle(ActivityFolder(id), "Activity" + std::to_string(id), "activity" + std::to_string(id) + ".abpack");
    }
    void ServeMiniGame(int id, const std::string& server, bool withPackage = true) {
        auto row = std::make_shared<bingo::MiNiGameModel>();
        row->Id = id;
        const std::string n = std::to_string(id);
        row->ShowPrefabABLocalPath = "MiNiGame/" + n + "/" + n + ".abpack";
        bingo::csvMod_minigame::dict.InsertOrAssign(id, row);
        temp_.Write("server/v1/android/MiNiGame/" + n + "/HotfixMain.lua.txt", Version(server));
        if (withPackage) ServeBundle("MiNiGame/" + n, n, n + ".abpack");
    }
    static std::string Version(const std::string& v) { return "version_code = { version = \"" + v + "\" }"; }
    void WriteLocal(const std::string& rel, const std::string& bytes) const {
        const auto p = std::filesystem::path(persistentDir()) / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    std::string Local(const std::string& rel) const { return persistentDir() + "/" + rel; }
    bool Parked(engine::Component* view) const {
        return view->transform()->parent() == mid_->gameObject()->transform() &&
               view->transform()->localPosition().x == -10000;
    }

    // An activity icon's tap: its own handlers, its own transform, the queue cleared.
    void TapIcon(int id, engine::GameObject* icon, std::map<int, int>& ends, int* fails = nullptr) {
        CheckActiveManager::state.checkPointType = bingo::CheckPointType::CompareVersionCodeFromServer;
        CheckActiveManager::state.DownLoadEndWithSysId = [&ends](std::int32_t got) { ++ends[got]; };
        if (fails) active_->SetDownLoadFailFun([fails] { ++*fails; });
        active_->ClickAndDownLoadActive(id, icon->transform(), {}, false, true);
    }

    CheckActiveManager* active_ = nullptr;
    CheckMiNiGameManager* mini_ = nullptr;
    QueueOnlyNet* hall_ = nullptr;
};

TEST_F(PackageUpdatersTest, TheActivityRunDownloadsTheChangedPackageReportsBothAndSurvivesAnIconTap) {
    testsupport::LogCapture log(true);
    ServeActivity(12, "1.0.1", "1.0.0");
    ServeActivity(13, "1.0.0", "1.0.0");
    ServeActivity(14, "2.0.0");
    (*bingo::csvSystemUIBtnModel::dict.Find(14))->Type = 1;  // an icon's activity, not part of the run
    bingo::AppState::hallEntryIdArr = {12, 13, 14, 99};

    hub_->StartRoutine(hub_->GetTimeActiveAndDownLoadAll1());
    StepSeconds(4.9f);
    EXPECT_EQ(server_.fileRequests(), 0);
    // 12 is queued for download; 13 is current and reported as soon as its version file is read (the two
    // checks answer in either order).
    ASSERT_TRUE(StepUntil([] {
        return DownLoadManager::ActiveUpdate_InSystemUI.size() == 1 && DownLoadManager::ActiveArr.size() == 1;
    }));

    // A tap on another activity's icon while the run's package is queued: its own handler gets its id,
    // and the run's package still reports through the hub.
    std::map<int, int> iconEnds;
    TapIcon(14, engine::GameObject::Create("Icon14"), iconEnds);
    ASSERT_TRUE(StepUntil([&] { return DownLoadManager::ActiveArrHasDownLoadOver && iconEnds[14] == 1; }));
    StepSeconds(1);
    EXPECT_EQ(iconEnds, (std::map<int, int>{{14, 1}}));
    EXPECT_TRUE(DownLoadManager::ActiveArr.empty());
    EXPECT_TRUE(DownLoadManager::ActiveUpdate_InSystemUI.empty());
    EXPECT_EQ(hall_->QueueCount(), 2u);  // local message 1037 for 12 and for 13, none for the icon's 14
    EXPECT_TRUE(log.Contains("某个活动下载完了，刷新该活动的显示 sysId：12"));
    EXPECT_TRUE(log.Contains("某个活动下载完了，刷新该活动的显示 sysId：13"));
    EXPECT_FALSE(log.Contains("某个活动下载完了，刷新该活动的显示 sysId：14"));
    // The changed and the icon's packages are saved with their version files; the current one is untouched.
    EXPECT_TRUE(Exists(Local(ActivityFolder(12) + "/activity12.abpack")));
    EXPECT_EQ(Read(Local(ActivityFolder(12) + "/HotfixMain.lua.txt")), Version("1.0.1"));
    EXPECT_TRUE(Exists(Local(ActivityFolder(14) + "/activity14.abpack")));
    EXPECT_FALSE(Exists(Local(ActivityFolder(13) + "/activity13.abpack")));
    EXPECT_FALSE(Exists(Local(ActivityFolder(13) + "/temp_HotfixMain.lua.txt")));
    EXPECT_TRUE(Parked(active_));
}

TEST_F(PackageUpdatersTest, TwoTapsOnTwoActivityIconsEachReachTheirOwnHandler) {
    ServeActivity(12, "1.0.1");
    ServeActivity(15, "1.0.1");
    std::map<int, int> firstEnds, secondEnds;
    auto* icon12 = engine::GameObject::Create("Icon12");
    auto* icon15 = engine::GameObject::Create("Icon15");
    TapIcon(12, icon12, firstEnds);
    ASSERT_TRUE(StepUntil([] { return CheckActiveManager::state.isBeganDownload; }));
    EXPECT_EQ(active_->transform()->parent(), icon12->transform());
    TapIcon(15, icon15, secondEnds);  // stops the first download; the first package runs after it
    ASSERT_TRUE(StepUntil([&] { return active_->transform()->parent() == icon15->transform(); }));
    ASSERT_TRUE(StepUntil([&] { return firstEnds[12] == 1 && secondEnds[15] == 1; }));
    StepSeconds(1);
    EXPECT_EQ(firstEnds, (std::map<int, int>{{12, 1}}));
    EXPECT_EQ(secondEnds, (std::map<int, int>{{15, 1}}));
    EXPECT_EQ(Read(Local(ActivityFolder(12) + "/HotfixMain.lua.txt")), Version("1.0.1"));
    EXPECT_EQ(Read(Local(ActivityFolder(15) + "/HotfixMain.lua.txt")), Version("1.0.1"));
    EXPECT_TRUE(CheckActiveManager::state.loadQuene.empty());
    EXPECT_FALSE(CheckActiveManager::state.isBeganDownload);
}

TEST_F(PackageUpdatersTest, ADownloadThatDoesNotMoveTimesOutAfter600SecondsOfTheSteppedClock) {
    bingo::AppState::HostUrl = server_.Url("/held/files");
    ServeActivity(12, "1.0.1");
    std::map<int, int> ends;
    int fails = 0;
    TapIcon(12, engine::GameObject::Create("Icon12"), ends, &fails);
    ASSERT_TRUE(StepUntil([&] { return server_.stalledCount() == 1; }));  // its manifest bundle is held
    // 600 s from the last item or progress report; the frames stepped while the request reached the server
    // count towards them.
    EXPECT_EQ(active_->downliadTimeOut, 600.0f);
    const float left = active_->beganDownloadTimer;
    ASSERT_GT(left, 300.0f);
    StepSeconds(left - 5.0f);
    EXPECT_EQ(fails, 0);
    EXPECT_TRUE(CheckActiveManager::state.isBeganDownload);
    StepSeconds(6);
    EXPECT_EQ(fails, 1);
    EXPECT_FALSE(CheckActiveManager::state.isBeganDownload);
    EXPECT_TRUE(Parked(active_));
    EXPECT_TRUE(ends.empty());
    EXPECT_FALSE(Exists(Local(ActivityFolder(12) + "/HotfixMain.lua.txt")));
}

TEST_F(PackageUpdatersTest, ADownloadThatMovesAgainRestartsItsTimeOutAndIsNeverReportedAsFailed) {
    bingo::AppState::HostUrl = server_.Url("/held/files");
    ServeActivity(12, "1.0.1");
    ServeActivity(15, "1.0.1");
    std::map<int, int> ends;
    int fails = 0;
    TapIcon(12, engine::GameObject::Create("Icon12"), ends, &fails);
    CheckActiveManager::state.DownLoadEndWithSysId = [&ends](std::int32_t got) { ++ends[got]; };
    active_->ClickAndDownLoadActive(15, nullptr, {}, false, false);
    ASSERT_TRUE(StepUntil([&] { return CheckActiveManager::state.loadQuene.size() == 2 && server_.stalledCount() == 1; }));
    // Up to 10 s before the time-out, whatever the frames stepped while the request reached the server.
    ASSERT_GT(active_->beganDownloadTimer, 300.0f);
    StepSeconds(active_->beganDownloadTimer - 10.0f);
    EXPECT_EQ(fails, 0);
    const double released = engine::Time::time();
    server_.ReleaseStalled();
    // Each progress report and the next package restart the 600 s.
    ASSERT_TRUE(StepUntil([&] { return ends[12] == 1; }));
    EXPECT_GT(active_->beganDownloadTimer, 600.0 - (engine::Time::time() - released) - 0.5);
    ASSERT_TRUE(StepUntil([&] { return ends[15] == 1; }));
    StepSeconds(601);
    EXPECT_EQ(fails, 0);
    EXPECT_EQ(ends, (std::map<int, int>{{12, 1}, {15, 1}}));
}

TEST_F(PackageUpdatersTest, MiniGamePackagesAnswerDownloadUnseenAndMarkTheirCompletion) {
    ServeMiniGame(1001, "1.0.2");
    std::vector<std::pair<int, int>> answers;
    auto answer = [&answers](std::int32_t id, std::int32_t result) { answers.emplace_back(id, result); };
    mini_->CheckMiniGame(4242, answer, true);  // no row: no answer at all
    mini_->CheckMiniGame(1001, answer, false);
    ASSERT_TRUE(StepUntil([&] { return engine::Prefs::GetInt("MiniGameSystem_1001", 0) == 1; }));
    EXPECT_EQ(answers, (std::vector<std::pair<int, int>>{{1001, 1}}));
    EXPECT_TRUE(Parked(mini_));  // without isShowProgress the view stays parked
    EXPECT_TRUE(Exists(Local("MiNiGame/1001/1001.abpack")));
    EXPECT_EQ(Read(Local("MiNiGame/1001/HotfixMain.lua.txt")), Version("1.0.2"));
    EXPECT_TRUE(DownLoadManager::ActiveArrHasDownLoadOver);

    // Now current: the answer 0, the temporary file gone; nothing fetched but the version file.
    const int before = server_.fileRequests();
    mini_->CheckMiniGame(1001, answer, true);
    ASSERT_TRUE(StepUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers.back(), (std::pair<int, int>{1001, 0}));
    EXPECT_FALSE(Exists(Local("MiNiGame/1001/temp_HotfixMain.lua.txt")));
    EXPECT_EQ(server_.fileRequests(), before + 1);
}

TEST_F(PackageUpdatersTest, AMiniGameTapRetriesOnlyAfterAFailureAndNeverBesideARunningDownload) {
    ServeMiniGame(1002, "1.0.0", false);  // its manifest lists the bundle, which the server lacks
    std::string error;
    const auto local = (temp_.path() / "mini_pack").string();
    const auto source = temp_.path() / "mini_src";
    std::filesystem::create_directories(source);
    std::ofstream(source / "note.txt") << "mini";
    Pack(source.string(), local + "/dep.abpack", "dep.abpack");
    Pack(source.string(), local + "/1002.abpack", "1002.abpack", {"dep.abpack"});
    ASSERT_TRUE(engine::PackManifestBundle(ServerBase() + "/MiNiGame/1002/1002", "1002",
                                           {local + "/dep.abpack", local + "/1002.abpack"}, &error))
        << error;
    auto* button = mini_->transform()->Find("progressBg")->gameObject()->GetComponent<engine::Button>();

    button->onClick.Invoke();  // no error yet: nothing
    EXPECT_EQ(server_.fileRequests(), 0);
    int failures = 0;
    bool lastEntryReported = false;
    CheckMiNiGameManager::state.dlg_downloadProgressDetegate = [&](float, bool failed) {
        if (!failed && failures == 2) lastEntryReported = true;
        if (failed && failures++ == 0) button->onClick.Invoke();  // the first of two failing files
    };
    auto* icon = engine::GameObject::Create("MiniIcon");
    mini_->ClickAndDownLoadActive(1002, icon->transform(), {}, nullptr, false, false);
    // Manifest, two missing bundles, manifest (its report, not a failure, ends the run): the tap beside
    // the running download started nothing more.
    ASSERT_TRUE(StepUntil([&] { return lastEntryReported; }));
    Step(10);
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(server_.fileRequests(), 5);
    // The view keeps saying so after the last entry's report, and stays in place.
    EXPECT_EQ(mini_->progressText->text(), "Downloading Failed");
    EXPECT_EQ(mini_->transform()->parent(), icon->transform());
    EXPECT_EQ(engine::Prefs::GetInt("MiniGameSystem_1002", 0), 0);

    // Once the server holds the bundles, a tap restarts the queue from its first item.
    for (const char* name : {"dep.abpack", "1002.abpack"})
        std::filesystem::copy_file(local + "/" + name, ServerBase() + "/MiNiGame/1002/" + name);
    CheckMiNiGameManager::state.dlg_downloadProgressDetegate = nullptr;
    button->onClick.Invoke();
    EXPECT_EQ(mini_->progressText->text(), "Waiting");
    ASSERT_TRUE(StepUntil([] { return engine::Prefs::GetInt("MiniGameSystem_1002", 0) == 1; }));
    EXPECT_TRUE(Exists(Local("MiNiGame/1002/1002.abpack")));
    EXPECT_EQ(Read(Local("MiNiGame/1002/HotfixMain.lua.txt")), Version("1.0.0"));
}

}  // namespace
