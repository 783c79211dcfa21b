// The no-restart bundle downloader against a real package served over loopback HTTP(S): entry order,
// saved bytes, progress, failed and refused entries, hashes, write failures and the status line.
#include "content/LoadAssetBundle3.h"

#include "support/content/LoadAssetBundleFixture.h"
#include "engine/web/WebRequest.h"
#include "content/BundleDownloadCommon.h"
#include "support/web/TestCertificates.h"

#include <gtest/gtest.h>

namespace contenttest {
namespace {

using bingo::LoadAssetBundle3;

// A test starts the downloader on an owner component, steps the engine until the routine ends, and
// checks the collected reports, the completion count, the log and the saved files. A failed entry
// does not stop the entries after it, but it withholds the completion callback; a failed manifest
// ends the run before a bundle is fetched. Nothing is restarted, so the returned handle covers the
// whole run. The downloader is a shared instance, while reports and overCalls belong to the
// fixture and add up over several runs in one test unless the test resets them.
class LoadAssetBundle3Test : public LoadAssetBundleFixture {
protected:
    std::vector<Report> reports;
    int overCalls = 0;

    // The host is a parameter, unlike in the LoadAssetBundle2 fixture, so that tests can aim at
    // the stalling address or at a second server over HTTPS.
    engine::RoutineHandle Start(engine::Component* owner, const std::string& hostUrl, const std::string& manifest,
                                const std::string& asset, bingo::BundleHashLookup hashes = {}, bool withOver = true) {
        LoadAssetBundle3::dlg_OnAssetBundleDownLoadOver over;
        if (withOver) over = [this] { ++overCalls; };
        // The text is a plain string here, so a report without an error carries "" and not a
        // missing value.
        auto progress = [this](float v, bool failed, const std::string& text) { reports.push_back({v, failed, text}); };
        return owner->StartRoutine(LoadAssetBundle3::Instance()->DownLoadAssetsWithDependencies2Local(
            hostUrl, manifest, asset, localDir(), over, progress, std::move(hashes)));
    }

    // Runs the standard call on a new owner until it ends.
    void RunToEnd(const std::string& manifest, const std::string& asset, bingo::BundleHashLookup hashes = {},
                  bool withOver = true) {
        auto handle = Start(MakeOwner(), host(), manifest, asset, std::move(hashes), withOver);
        // A failed ASSERT leaves only this helper. The calling test carries on with its own
        // checks.
        ASSERT_TRUE(StepUntil([&] { return !handle.running(); }));
    }

    int FailedReports() const {
        int n = 0;
        for (const auto& r : reports) n += r.failed ? 1 : 0;
        return n;
    }
    // For runs without failures: values may repeat but not drop, and 1e-3 absorbs float rounding.
    // Since last starts at 0, a negative first value fails too.
    void ExpectNeverFallsBackNorPasses100() const {
        float last = 0;
        for (const auto& r : reports) {
            EXPECT_GE(r.progress, last - 1e-3f);
            EXPECT_LE(r.progress, 100.0f + 1e-3f);
            last = r.progress;
        }
    }
};

TEST_F(LoadAssetBundle3Test, AnEmptyManifestNameCompletesAtOnceWithoutARequestOrAReport) {
    auto handle = Start(MakeOwner(), host(), "", "asset.abpack");
    EXPECT_FALSE(handle.running());  // it never waited
    EXPECT_EQ(overCalls, 1);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(server_.fileRequests(), 0);
}

TEST_F(LoadAssetBundle3Test, SavesTheDependenciesLastFirstThenTheBundleThenTheManifest) {
    MakeStandardPackage();
    testsupport::LogCapture log(true);
    RunToEnd("pkg", "asset.abpack");

    // asset needs d1, d2 and (through d1) sub/d3: taken from the last to the first.
    const std::vector<std::string> expected{"sub/d3.abpack", "d2.abpack", "d1.abpack", "asset.abpack", "pkg"};
    EXPECT_EQ(FetchedEntries(log), expected);
    for (const auto& name : expected) EXPECT_TRUE(SavedAsServed(name)) << name;
    EXPECT_EQ(overCalls, 1);
    EXPECT_EQ(FailedReports(), 0);
    ExpectNeverFallsBackNorPasses100();
    ASSERT_GE(reports.size(), 2u);
    EXPECT_FLOAT_EQ(reports.back().progress, 100.0f);
    EXPECT_EQ(reports.back().text, "");
    // The instance keeps the last progress and the last request after the run, and the last
    // request is the manifest's because it is saved at the end.
    EXPECT_FLOAT_EQ(LoadAssetBundle3::Instance()->progress, 100.0f);
    ASSERT_TRUE(LoadAssetBundle3::Instance()->wwwAsset);
    EXPECT_EQ(LoadAssetBundle3::Instance()->wwwAsset->url(), host() + "/pkg");
    EXPECT_TRUE(log.Contains("asset.abpack成功保存到本地~"));
    // The manifest bundle was opened only to read it.
    EXPECT_TRUE(engine::AssetBundle::GetAllLoadedAssetBundleNames().empty());
}

TEST_F(LoadAssetBundle3Test, AOneBundlePackageReports100ForTheBundleAndAgainForTheManifest) {
    PackBundle("one.abpack");
    PackManifest({"one.abpack"});
    testsupport::LogCapture log(true);
    RunToEnd("pkg", "one.abpack");

    EXPECT_EQ(FetchedEntries(log), (std::vector<std::string>{"one.abpack", "pkg"}));
    ASSERT_GE(reports.size(), 2u);
    // The last two reports belong to the bundle and the manifest, and both say 100.
    // LoadAssetBundle2 gives 50 and then 100 for the same package.
    EXPECT_FLOAT_EQ(reports[reports.size() - 2].progress, 100.0f);
    EXPECT_FLOAT_EQ(reports.back().progress, 100.0f);
    EXPECT_EQ(FailedReports(), 0);
    EXPECT_EQ(overCalls, 1);
}

TEST_F(LoadAssetBundle3Test, AnOwnerStartsItsNextItemFromTheCompletionCallback) {
    MakeStandardPackage();
    PackBundle("one.abpack");
    // A queue of three items worked as the package owners do: each completion starts the next item on the
    // same component, the first of them without a manifest (it completes inside the start call).
    struct Item {
        std::string manifest, asset;
    };
    const std::vector<Item> queue{{"", "one.abpack"}, {"pkg", "one.abpack"}, {"pkg", "asset.abpack"}};
    auto* owner = MakeOwner();
    std::size_t index = 0;
    // The function hands itself on by reference as the completion callback, so it must stay alive
    // until the last routine has ended.
    std::function<void()> next = [&] {
        // The third item's completion calls this once more with index 3, equal to the queue size,
        // and has to stop here.
        if (index == queue.size()) return;
        // The index moves on before the start, because the item without a manifest completes
        // inside StartRoutine and calls next again at once. That inner call must see index 1; with
        // the old value it would start item 0 again without end.
        const Item& item = queue[index++];
        owner->StartRoutine(LoadAssetBundle3::Instance()->DownLoadAssetsWithDependencies2Local(
            host(), item.manifest, item.asset, localDir(), next, nullptr));
    };
    testsupport::LogCapture log(true);
    next();
    // The index reaches 3 when the last item starts, not when it ends, so the running count has to
    // drop to zero as well.
    ASSERT_TRUE(StepUntil([&] { return index == queue.size() && engine::Routines::runningCount() == 0; }));

    // The first item fetches nothing, the second two entries and the third five, which makes
    // seven.
    EXPECT_EQ(FetchedEntries(log), (std::vector<std::string>{"one.abpack", "pkg", "sub/d3.abpack", "d2.abpack",
                                                             "d1.abpack", "asset.abpack", "pkg"}));
    EXPECT_TRUE(SavedAsServed("asset.abpack"));
}

TEST_F(LoadAssetBundle3Test, AFailingDependencyIsNotWrittenTheRestIsSavedAndTheStatusLineIsEmptied) {
    MakeStandardPackage();
    // The file goes away after packing, so the manifest still lists d2 and the server answers 404
    // for it.
    std::filesystem::remove(packageDir() + "/d2.abpack");
    WriteFile(localDir() + "/d2.abpack", "older copy");
    auto* app = MakeAppObject();
    app->loadShowTips = "before";
    testsupport::LogCapture log(true);
    RunToEnd("pkg", "asset.abpack");

    // The failed entry still counts as fetched in the log, and the entries after it are not
    // skipped.
    EXPECT_EQ(FetchedEntries(log).size(), 5u);
    // A failed download must not replace or remove the copy saved earlier.
    EXPECT_EQ(ReadFile(localDir() + "/d2.abpack"), "older copy");
    for (const auto& name : {"sub/d3.abpack", "d1.abpack", "asset.abpack", "pkg"}) EXPECT_TRUE(SavedAsServed(name)) << name;
    EXPECT_EQ(overCalls, 0);
    ASSERT_EQ(FailedReports(), 1);
    for (const auto& r : reports) {
        if (r.failed) {
            EXPECT_NE(r.text.find("404"), std::string::npos) << r.text;
        }
    }
    EXPECT_TRUE(log.Contains("171行 下载url :" + host() + "/d2.abpack  error :", engine::LogType::Error));
    EXPECT_TRUE(log.Contains("更新失败:" + host() + "/pkg  多语言ErrorStr:"));
    // A failed bundle download empties the status line, whereas a failed manifest puts the
    // download-failed text there. Starting from "before" proves that it was written at all.
    EXPECT_EQ(app->loadShowTips, "");
}

TEST_F(LoadAssetBundle3Test, AManifestThatCannotBeFetchedOrOpenedFailsOnceWithText54015) {
    WriteFile(packageDir() + "/garbage", "this is not a zip file");
    PackBundle("asset.abpack");
    auto* app = MakeAppObject();
    // "missing" fails in the request, while "garbage" arrives but cannot be opened as a bundle.
    // Both must end in the same way.
    for (const std::string manifest : {"missing", "garbage"}) {
        SCOPED_TRACE(manifest);
        reports.clear();
        app->loadShowTips = "before";
        // A new capture in each round keeps the log lines of the first case from satisfying the
        // checks of the second.
        testsupport::LogCapture log(true);
        RunToEnd(manifest, "asset.abpack");

        // The dependency list comes from the manifest, so without one not even the requested
        // bundle is tried.
        EXPECT_TRUE(FetchedEntries(log).empty());
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_FLOAT_EQ(reports[0].progress, 0.0f);
        EXPECT_TRUE(reports[0].failed);
        EXPECT_FALSE(reports[0].text.empty());
        EXPECT_TRUE(log.Contains("196行 下载url :" + host() + "/" + manifest + "  error :", engine::LogType::Error));
        EXPECT_EQ(app->loadShowTips, kDownloadFailedText);
        EXPECT_FALSE(Exists(localDir() + "/asset.abpack"));
    }
    // The count is not reset inside the loop, so this covers both cases.
    EXPECT_EQ(overCalls, 0);
}

TEST_F(LoadAssetBundle3Test, AManifestBundleWithoutAManifestObjectFetchesTheBundleAlone) {
    MakeStandardPackage();
    PackBundle("plain");  // an ordinary bundle where the manifest bundle should be
    testsupport::LogCapture log(true);
    RunToEnd("plain", "asset.abpack");

    // Without a manifest object there are no dependencies to look up and the manifest bundle
    // itself is not saved, yet the run counts as a success.
    EXPECT_EQ(FetchedEntries(log), std::vector<std::string>{"asset.abpack"});
    EXPECT_TRUE(SavedAsServed("asset.abpack"));
    EXPECT_FALSE(Exists(localDir() + "/plain"));
    EXPECT_FALSE(Exists(localDir() + "/d1.abpack"));
    EXPECT_EQ(overCalls, 1);
}

TEST_F(LoadAssetBundle3Test, BytesThatDoNotMatchTheContentListAreAFailedDownload) {
    MakeStandardPackage();
    std::map<std::string, std::string> hashes;
    for (const auto& name : {"sub/d3.abpack", "d1.abpack", "d2.abpack", "asset.abpack", "pkg"}) {
        // The hashes are taken from the served files and keyed with the package folder, such as
        // "pkg/d1.abpack". HashesUnder later narrows the list to the entries under "pkg".
        hashes["pkg/" + std::string(name)] = bingo::bundledownload::Sha1Text(ReadFile(packageDir() + "/" + name));
    }
    struct Case {
        const char* what;
        const char* wrongEntry;  // nullptr: every hash right
        bool completes;
    };
    const Case cases[] = {
        {"every hash right, in lower case", nullptr, true},
        {"a dependency differs", "d1.abpack", false},
        {"the manifest differs", "pkg", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Files saved by the previous case would otherwise let the saved-as-served check pass
        // without a new download.
        std::filesystem::remove_all(localDir());
        WriteFile(localDir() + "/d1.abpack", "older copy");
        reports.clear();
        overCalls = 0;
        // Works on a copy, so a wrong hash set for one case does not carry over to the next.
        auto listed = hashes;
        if (c.wrongEntry) {
            // Twenty dashed byte pairs, the length of a SHA-1 value, so the entry fails by its
            // value and not by its form.
            listed["pkg/" + std::string(c.wrongEntry)] = "00-11-22-33-44-55-66-77-88-99-AA-BB-CC-DD-EE-FF-00-11-22-33";
        } else {
            for (auto& [name, hash] : listed) {
                // Lower case proves that the comparison ignores letter case. The cast to unsigned
                // char is needed because std::tolower is undefined for negative values other than
                // EOF.
                for (auto& ch : hash) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            }
        }
        testsupport::LogCapture log(true);
        RunToEnd("pkg", "asset.abpack", bingo::bundledownload::HashesUnder(listed, "pkg"));

        EXPECT_EQ(overCalls, c.completes ? 1 : 0);
        // A wrong manifest hash also leaves d1 unsaved, although its own hash is right: the
        // manifest is checked first and its failure ends the run before the bundles.
        EXPECT_EQ(SavedAsServed("d1.abpack"), c.completes);
        if (!c.completes) {
            EXPECT_EQ(ReadFile(localDir() + "/d1.abpack"), "older copy");
            EXPECT_TRUE(log.Contains("hash mismatch", engine::LogType::Error));
            ASSERT_EQ(FailedReports(), 1);
        }
    }
}

TEST_F(LoadAssetBundle3Test, NamesThatCouldLeaveTheLocalFolderAreRefusedWithoutARequest) {
    PackBundle("../escape.abpack");
    // The asset depends on the name that climbs out of the folder, so the refused entry is met as
    // a dependency in the middle of an otherwise normal run.
    PackBundle("asset.abpack", {"../escape.abpack"});
    PackManifest({"../escape.abpack", "asset.abpack"});
    {
        testsupport::LogCapture log(true);
        RunToEnd("pkg", "asset.abpack");
        // A refused name still appears in the log as an entry, and the two entries after it are
        // handled as usual.
        EXPECT_EQ(FetchedEntries(log), (std::vector<std::string>{"../escape.abpack", "asset.abpack", "pkg"}));
        EXPECT_FALSE(Exists(persistentDir() + "/Game/escape.abpack"));
        EXPECT_TRUE(SavedAsServed("asset.abpack"));
        EXPECT_TRUE(SavedAsServed("pkg"));
        // One refused entry is enough to withhold the completion callback, even though the others
        // were saved.
        EXPECT_EQ(overCalls, 0);
        ASSERT_EQ(FailedReports(), 1);
    }
    // A refused manifest name is a failed manifest request, and nothing is asked of the server.
    const int before = server_.fileRequests();
    reports.clear();
    // With the package served from a folder named pkg, this path leads back to the real manifest.
    // It is therefore refused for its form and not because the file is absent.
    RunToEnd("../pkg/pkg", "asset.abpack");
    EXPECT_EQ(server_.fileRequests(), before);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].failed);
}

TEST_F(LoadAssetBundle3Test, AFailedWriteIsReportedToTheAnalyticsAndSetsText70223) {
    MakeStandardPackage();
    // A non-empty folder where the bundle's file should go: the rename over it fails.
    WriteFile(localDir() + "/asset.abpack/keep.txt", "in the way");
    auto* app = MakeAppObject();
    testsupport::LogCapture log(true);
    RunToEnd("pkg", "asset.abpack");

    EXPECT_EQ(overCalls, 0);
    // A failed write has its own status text, unlike a failed download, which empties the line.
    EXPECT_EQ(app->loadShowTips, kWriteFailedText);
    // Entries before and after the failed write are saved all the same.
    EXPECT_TRUE(SavedAsServed("d1.abpack"));
    EXPECT_TRUE(SavedAsServed("pkg"));
    EXPECT_EQ(ReadFile(localDir() + "/asset.abpack/keep.txt"), "in the way");
    EXPECT_TRUE(log.Contains("195行 ErrorStr:" + std::string(kWriteFailedText)));

    std::vector<bingo::sdk::SdkCall> updateErrors;
    for (const auto& call : bingo::sdk::SdkRecorder::CallsOf("ProductAnalytics", "Track")) {
        // Track carries other events too, so the calls are filtered by event name before they are
        // counted. One failed write must give exactly one event of this name.
        if (call.args["event"] == "UpdateError") updateErrors.push_back(call);
    }
    ASSERT_EQ(updateErrors.size(), 1u);
    // The value is compared as a whole string, so changing it in the downloader breaks this check.
    EXPECT_EQ(updateErrors[0].args["properties"]["parameter_1"], "File_LoadAssetBundle3_Fun_SaveAsset2LocalFile_Line_263");
    std::vector<bingo::sdk::SdkCall> hotUpdate;
    for (const auto& call : bingo::sdk::SdkRecorder::CallsOf("EventTracking", "Track")) {
        if (call.args["event"] == "HotUpdate_Error") hotUpdate.push_back(call);
    }
    ASSERT_EQ(hotUpdate.size(), 1u);
    EXPECT_EQ(hotUpdate[0].args["properties"]["sign"], "File_LoadAssetBundle3_Fun_SaveAsset2LocalFile_Line_276");
    EXPECT_EQ(hotUpdate[0].args["properties"]["fileName"], "asset.abpack");
}

TEST_F(LoadAssetBundle3Test, WithoutACompletionCallbackTheStatusLineIsLeftAlone) {
    PackBundle("asset.abpack");
    auto* app = MakeAppObject();
    app->loadShowTips = "before";
    RunToEnd("missing", "asset.abpack", {}, /*withOver=*/false);
    // The failure is still reported to the progress callback; only the status line depends on the
    // completion callback. LoadAssetBundle2 reports nothing in the same situation.
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(app->loadShowTips, "before");
}

TEST_F(LoadAssetBundle3Test, DestroyingTheOwnersObjectStopsTheRun) {
    auto* owner = MakeOwner();
    auto handle = Start(owner, server_.Url(""), "stall", "asset.abpack");
    // Waits until the server holds the request, so the object is destroyed in the middle of a
    // transfer and not before it began.
    ASSERT_TRUE(StepUntil([&] { return server_.stalledCount() == 1; }));
    engine::Destroy(owner->gameObject());
    Step(2);
    EXPECT_FALSE(handle.running());
    // The answer is let go only after the routine has stopped. The following steps show that a
    // late response no longer reaches the callbacks.
    server_.ReleaseStalled();
    Step(10);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(overCalls, 0);
}

TEST_F(LoadAssetBundle3Test, HttpsPackagesNeedATrustedCertificate) {
    MakeStandardPackage();
    std::filesystem::create_directories(temp_.path() / "certs");
    auto certs = testsupport::MakeTestCertificates((temp_.path() / "certs").string(), {"IP:127.0.0.1"});
    // A second server offers the same files over HTTPS, so the certificate is the only difference
    // from the plain runs.
    testsupport::LoopbackHttpServer secure(serverRoot(), certs.certFile, certs.keyFile);
    const std::string secureHost = secure.Url("/files/pkg");

    // This run has to come before the CA file is set, as it relies on the certificate still being
    // unknown.
    auto untrusted = Start(MakeOwner(), secureHost, "pkg", "asset.abpack");
    ASSERT_TRUE(StepUntil([&] { return !untrusted.running(); }));
    EXPECT_EQ(overCalls, 0);
    EXPECT_FALSE(Exists(localDir() + "/asset.abpack"));

    ASSERT_TRUE(engine::WebRequest::SetExtraCaFile(certs.caFile));
    auto trusted = Start(MakeOwner(), secureHost, "pkg", "asset.abpack");
    ASSERT_TRUE(StepUntil([&] { return !trusted.running(); }));
    // The count was not reset in between, so the single completion belongs to the trusted run.
    EXPECT_EQ(overCalls, 1);
    EXPECT_TRUE(SavedAsServed("asset.abpack"));
    // The CA file is set through a static call and would outlast this fixture, so it is taken back
    // for the tests that follow.
    engine::WebRequest::SetExtraCaFile("");
}

TEST_F(LoadAssetBundle3Test, SaveAsset2LocalFileWritesExactlyTheBytesOrFailsLeavingTheOldFile) {
    const std::string folder = localDir();
    WriteFile(folder + "/a.abpack", "a much longer older content");
    auto* saver = LoadAssetBundle3::Instance();
    struct Case {
        const char* name;
        std::string bytes;
        std::int64_t length;
        bool written;
    };
    // The order matters: the first case replaces the old content with "new", and the later refused
    // writes to the same name must leave that in place. The nested name needs a folder b that is
    // created on the way.
    const Case cases[] = {
        {"a.abpack", "new", 3, true},
        {"b/c.abpack", "nested", 6, true},
        {"a.abpack", "xyz", 4, false},   // length past the data
        {"a.abpack", "xyz", -1, false},  // negative length
        {"../out.abpack", "x", 1, false},
        {"/abs.abpack", "x", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log(true);
        const std::string before = Exists(folder + "/" + c.name) ? ReadFile(folder + "/" + c.name) : "";
        // Bad input gives false and an error in the log here, where LoadAssetBundle2 raises an
        // exception.
        EXPECT_EQ(saver->SaveAsset2LocalFile(folder, c.name, c.bytes, c.length), c.written);
        if (c.written) {
            // In both written cases the length equals the size of the data, so the file must hold
            // all the bytes. For the first case this also shows that no tail of the longer old
            // content remains.
            EXPECT_EQ(ReadFile(folder + "/" + c.name), c.bytes);
            EXPECT_TRUE(log.Contains(std::string(c.name) + "成功保存到本地~"));
        } else {
            EXPECT_TRUE(log.Contains("263行 e.ToString():", engine::LogType::Error));
        }
    }
    EXPECT_EQ(ReadFile(folder + "/a.abpack"), "new");
    EXPECT_FALSE(Exists(persistentDir() + "/Game/out.abpack"));
    EXPECT_FALSE(Exists("/abs.abpack"));
}

}  // namespace
}  // namespace contenttest
