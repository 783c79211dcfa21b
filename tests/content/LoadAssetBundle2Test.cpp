// The restarting bundle downloader against a real package over loopback HTTP: progress over every entry,
// restarts on the application object (at most two), the final failure report and status line.
#include "content/LoadAssetBundle2.h"

#include "support/content/LoadAssetBundleFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace contenttest {
namespace {

using bingo::LoadAssetBundle2;

// The tests start the downloader's routine on an owner component, step the engine until a
// condition holds, and then read what the callbacks left in reports and overCalls. Both callbacks
// capture this, so the fixture has to outlive the routines it starts. Restarts run on another
// object than the owner, so a test that expects them waits for a log line or for overCalls, not
// for the returned handle.
class LoadAssetBundle2Test : public LoadAssetBundleFixture {
protected:
    std::vector<Report> reports;
    int overCalls = 0;
    // Runs in the progress callback on the first failure report (to repair the server between attempts).
    std::function<void()> onFirstFailure;

    // With withOver false, over stays an empty function, which is how a test reaches the path
    // without a completion callback.
    engine::RoutineHandle Start(engine::Component* owner, const std::string& manifest, const std::string& asset,
                                bool withOver = true) {
        LoadAssetBundle2::dlg_OnAssetBundleDownLoadOver over;
        if (withOver) over = [this] { ++overCalls; };
        auto progress = [this](float v, bool failed, const std::optional<std::string>& text) {
            reports.push_back({v, failed, text ? *text : "<none>"});
            // std::exchange empties the member before the repair runs, so a later failure finds
            // nothing to call and the repair happens at most once.
            if (failed && onFirstFailure) std::exchange(onFirstFailure, nullptr)();
        };
        return owner->StartRoutine(
            LoadAssetBundle2::Instance()->DownLoadAssetsWithDependencies2Local(host(), manifest, asset, localDir(), over,
                                                                              progress, 0));
    }

    int FailedReports() const {
        int n = 0;
        for (const auto& r : reports) n += r.failed ? 1 : 0;
        return n;
    }
};

TEST_F(LoadAssetBundle2Test, AnEmptyManifestNameCompletesAtOnceWithoutARequestOrAReport) {
    auto handle = Start(MakeOwner(), "", "asset.abpack");
    // No Step comes before this check, so the routine must have ended inside StartRoutine itself.
    EXPECT_FALSE(handle.running());
    EXPECT_EQ(overCalls, 1);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(server_.fileRequests(), 0);
}

TEST_F(LoadAssetBundle2Test, AOneBundlePackageReports50ForTheBundleAnd100ForTheManifest) {
    PackBundle("one.abpack");
    PackManifest({"one.abpack"});
    auto handle = Start(MakeOwner(), "pkg", "one.abpack");
    ASSERT_TRUE(StepUntil([&] { return !handle.running(); }));

    EXPECT_EQ(overCalls, 1);
    EXPECT_TRUE(SavedAsServed("one.abpack"));
    EXPECT_TRUE(SavedAsServed("pkg"));
    // The size is unsigned, so this stops the test before size() - 2 could wrap around. Polled
    // values may add reports, hence a lower bound and not an exact count.
    ASSERT_GE(reports.size(), 2u);
    // The bundle and the manifest are two entries of 100 / 2 = 50 each, so the last two finished
    // values are 50 and 100.
    EXPECT_FLOAT_EQ(reports[reports.size() - 2].progress, 50.0f);
    EXPECT_FLOAT_EQ(reports.back().progress, 100.0f);
    float last = 0;
    for (const auto& r : reports) {
        EXPECT_FALSE(r.failed);
        EXPECT_EQ(r.text, "<none>");
        EXPECT_GE(r.progress, last);  // polled values of an entry never fall below the finished entries
        EXPECT_LE(r.progress, 100.0f);
        last = r.progress;
    }
}

TEST_F(LoadAssetBundle2Test, SavesTheDependenciesLastFirstAndCountsEveryEntry) {
    MakeStandardPackage();
    testsupport::LogCapture log(true);
    auto handle = Start(MakeOwner(), "pkg", "asset.abpack");
    ASSERT_TRUE(StepUntil([&] { return !handle.running(); }));

    const std::vector<std::string> expected{"sub/d3.abpack", "d2.abpack", "d1.abpack", "asset.abpack", "pkg"};
    EXPECT_EQ(FetchedEntries(log), expected);
    for (const auto& name : expected) EXPECT_TRUE(SavedAsServed(name)) << name;
    // Five entries of 20 each: the done reports are 20, 40, 60, 80 and 100.
    std::vector<float> done;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const float v = reports[i].progress;
        // Keeps only multiples of 20 and drops repeats: 40 / 20 = 2 passes, while a polled 50 / 20
        // = 2.5 lies 0.5 from a whole number and is skipped. The v > 0 test removes the starting
        // zero, which is also a multiple.
        if (v > 0 && std::abs(v / 20.0f - std::round(v / 20.0f)) < 1e-4f && (done.empty() || done.back() != v)) {
            done.push_back(v);
        }
    }
    EXPECT_EQ(done, (std::vector<float>{20, 40, 60, 80, 100}));
    for (std::size_t i = 1; i < reports.size(); ++i) EXPECT_GE(reports[i].progress, reports[i - 1].progress) << i;
    EXPECT_EQ(overCalls, 1);
}

TEST_F(LoadAssetBundle2Test, FailingEveryAttemptRunsThreeTimesOnTheApplicationObjectThenGivesUp) {
    PackBundle("asset.abpack");
    auto* app = MakeAppObject();
    app->loadShowTips = "before";
    auto* owner = MakeOwner();
    testsupport::LogCapture log(true);
    // The handle is dropped because it covers only the first run; the later attempts are followed
    // through their numbered log lines.
    Start(owner, "missing", "asset.abpack");

    // Once the first run has failed, the caller's object goes away: the restarts live on.
    ASSERT_TRUE(StepUntil([&] { return log.Contains("下载失败:" + host() + "/missing  0"); }));
    engine::Destroy(owner->gameObject());
    ASSERT_TRUE(StepUntil([&] { return log.Contains("下载失败:" + host() + "/missing  2"); }));
    // Extra steps give a fourth attempt time to show up before the checks that there was none.
    Step(5);

    EXPECT_TRUE(log.Contains("下载失败:" + host() + "/missing  1"));
    EXPECT_FALSE(log.Contains("下载失败:" + host() + "/missing  3"));
    // Attempts 0, 1 and 2 each ask for the manifest and get no further, so three requests in all.
    EXPECT_EQ(server_.fileRequests(), 3);
    // Three manifest failures give a single report: the first two attempts stay silent towards the
    // progress callback.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].failed);
    EXPECT_EQ(reports[0].text, "<none>");
    EXPECT_EQ(app->loadShowTips, kDownloadFailedText);
    EXPECT_EQ(overCalls, 0);
}

TEST_F(LoadAssetBundle2Test, ARestartFetchesEverythingAgainAndCompletesOnce) {
    MakeStandardPackage();
    // The bytes are read before the file is removed, so the callback can put the same content back
    // for the second attempt.
    const std::string d2 = ReadFile(packageDir() + "/d2.abpack");
    std::filesystem::remove(packageDir() + "/d2.abpack");
    MakeAppObject();
    // The failed report for d2 arrives during attempt 0, before the restart. The repair therefore
    // comes too late for that attempt but in time for the next one.
    onFirstFailure = [&] { WriteFile(packageDir() + "/d2.abpack", d2); };
    testsupport::LogCapture log(true);
    Start(MakeOwner(), "pkg", "asset.abpack");
    ASSERT_TRUE(StepUntil([&] { return overCalls > 0; }));
    Step(5);

    EXPECT_EQ(overCalls, 1);
    EXPECT_EQ(FetchedEntries(log).size(), 10u);  // five entries, twice
    EXPECT_TRUE(log.Contains("下载失败:" + host() + "/pkg  0"));
    EXPECT_FALSE(log.Contains("下载失败:" + host() + "/pkg  1"));
    for (const auto& name : {"sub/d3.abpack", "d2.abpack", "d1.abpack", "asset.abpack", "pkg"}) {
        EXPECT_TRUE(SavedAsServed(name)) << name;
    }
    EXPECT_EQ(FailedReports(), 1);
}

TEST_F(LoadAssetBundle2Test, AFailedWriteLeadsToTheRestartsToo) {
    MakeStandardPackage();
    // A non-empty folder now holds the name the bundle's file needs, so the download succeeds and
    // only the write fails, on each attempt.
    WriteFile(localDir() + "/asset.abpack/keep.txt", "in the way");
    auto* app = MakeAppObject();
    testsupport::LogCapture log(true);
    Start(MakeOwner(), "pkg", "asset.abpack");
    ASSERT_TRUE(StepUntil([&] { return log.Contains("下载失败:" + host() + "/pkg  2"); }));
    Step(5);

    // Three attempts of five entries each: a failed write does not cut an attempt short, and the
    // manifest after it is still fetched.
    EXPECT_EQ(FetchedEntries(log).size(), 15u);
    EXPECT_EQ(app->loadShowTips, kDownloadFailedText);
    EXPECT_EQ(overCalls, 0);
    EXPECT_EQ(ReadFile(localDir() + "/asset.abpack/keep.txt"), "in the way");
    ASSERT_FALSE(reports.empty());
    EXPECT_TRUE(reports.back().failed);
}

TEST_F(LoadAssetBundle2Test, WithoutACompletionCallbackAFailureIsNotRestarted) {
    PackBundle("asset.abpack");
    auto* app = MakeAppObject();
    app->loadShowTips = "before";
    testsupport::LogCapture log(true);
    // The application object exists here, so the missing completion callback is the only thing
    // that keeps the restarts away.
    auto handle = Start(MakeOwner(), "missing", "asset.abpack", /*withOver=*/false);
    ASSERT_TRUE(StepUntil([&] { return !handle.running(); }));
    Step(10);

    EXPECT_EQ(server_.fileRequests(), 1);
    // Without the completion callback even the progress callback hears nothing of the failure.
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(app->loadShowTips, "before");
    EXPECT_FALSE(log.Contains("下载失败:"));
}

TEST_F(LoadAssetBundle2Test, WithoutTheApplicationObjectAFailureGivesUpAtOnce) {
    PackBundle("asset.abpack");
    testsupport::LogCapture log(true);
    // No application object was made, so a restart has nothing to run on and the first failure is
    // already the final one.
    auto handle = Start(MakeOwner(), "missing", "asset.abpack");
    ASSERT_TRUE(StepUntil([&] { return !handle.running(); }));
    Step(10);

    EXPECT_EQ(server_.fileRequests(), 1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].failed);
    EXPECT_TRUE(log.Contains("不再重试", engine::LogType::Error));
}

TEST_F(LoadAssetBundle2Test, SaveAsset2LocalFileRaisesOnBadInputAndLeavesTheOldFile) {
    WriteFile(localDir() + "/a.abpack", "older");
    auto* saver = LoadAssetBundle2::Instance();
    // A length shorter than the data is accepted and cuts it: 5 of the 11 bytes give "newer".
    saver->SaveAsset2LocalFile(localDir(), "a.abpack", "newer bytes", 5);
    EXPECT_EQ(ReadFile(localDir() + "/a.abpack"), "newer");
    // Length 3 is past the two bytes given. This saver raises an exception where the one in
    // LoadAssetBundle3 returns false.
    EXPECT_THROW(saver->SaveAsset2LocalFile(localDir(), "a.abpack", "xy", 3), std::exception);
    EXPECT_THROW(saver->SaveAsset2LocalFile(localDir(), "../a.abpack", "xy", 2), std::exception);
    // Both refusals must come before the existing file is touched.
    EXPECT_EQ(ReadFile(localDir() + "/a.abpack"), "newer");
    EXPECT_FALSE(Exists(persistentDir() + "/Game/a.abpack"));
}

}  // namespace
}  // namespace contenttest
