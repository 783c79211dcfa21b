// Keyed packages of the download hub against a loopback https resource server: a package whose bundle and
// dependency are missing fails once an attempt, lets a good package run between its retries, gives back its
// key and view after its last failure, and downloads when it is asked for again.
#include "hall/DownLoadManager.h"

#include "engine/platform/Prefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "support/hall/DownloadHubFixture.h"

#include <fstream>
#include <map>

namespace {

using bingo::DownLoadManager;
using bingo::SingleDownloadQuene;

class DownloadHubKeyedTest : public halltest::DownloadHubFixture {
protected:
    // "System/Bad/bad.abpack" depends on "dep.abpack"; the server holds the folder's manifest "Bad" that lists
    // both, but neither bundle until ServeBadBundles.
    void ServeBadManifestOnly() {
        const auto source = temp_.path() / "bad_src";
        std::filesystem::create_directories(source);
        std::ofstream(source / "note.txt") << "bad";
        const std::string local = (temp_.path() / "bad_pack").string();
        Pack(source.string(), local + "/bad.abpack", "bad.abpack", {"dep.abpack"});
        Pack(source.string(), local + "/dep.abpack", "dep.abpack");
        std::string error;
        ASSERT_TRUE(engine::PackManifestBundle(ServerBase() + "/System/Bad/Bad", "Bad",
                                               {local + "/dep.abpack", local + "/bad.abpack"}, &error))
            << error;
    }
    void ServeBadBundles() {
        const std::string local = (temp_.path() / "bad_pack").string();
        for (const char* name : {"bad.abpack", "dep.abpack"})
            std::filesystem::copy_file(local + "/" + name, ServerBase() + "/System/Bad/" + name);
    }

    engine::GameObject* Request(const std::string& key, const std::string& path) {
        return hub_->DownloadSthWithSingleQuene(key, {path}, nullptr, {}, [this](const std::string& k) { ++ends_[k]; },
                                                std::nullopt);
    }

    std::map<std::string, int> ends_;
};

TEST_F(DownloadHubKeyedTest, AFailingPackageCountsOnceAnAttemptLetsOthersRunAndCanBeAskedForAgain) {
    ServeBadManifestOnly();
    ServeBundle("System/Good", "Good", "good.abpack");
    engine::Ref<engine::GameObject> badView(Request("SysBad", "System/Bad/bad.abpack"));
    Request("SysGood", "System/Good/good.abpack");
    ASSERT_TRUE(badView);
    engine::Ref<SingleDownloadQuene> bad(badView->GetComponent<SingleDownloadQuene>());

    // Each attempt fetches the manifest and finds both bundles missing, yet counts one failure; the good
    // package completes between two attempts of the failing one.
    std::vector<int> failTimes;
    int failTimeWhenGoodEnded = -1;
    ASSERT_TRUE(StepUntil([&] {
        if (bad && (failTimes.empty() || failTimes.back() != bad->FailTime)) failTimes.push_back(bad->FailTime);
        if (ends_["SysGood"] == 1 && failTimeWhenGoodEnded < 0 && bad) failTimeWhenGoodEnded = bad->FailTime;
        return !bad;
    }));
    EXPECT_EQ(failTimes, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(failTimeWhenGoodEnded, 1);
    EXPECT_EQ(ends_["SysGood"], 1);
    EXPECT_EQ(ends_["SysBad"], 0);
    EXPECT_TRUE(Exists(persistentDir() + "/System/Good/good.abpack"));
    // Ten attempts of manifest, two bundles and manifest file; the last one ends with its view at its first
    // missing bundle; the good package's three.
    // The server counts a request when it arrives, which can be after the client's last frame.
    EXPECT_TRUE(StepUntil([&] { return server_.fileRequests() >= 10 * 4 + 2 + 3; }));

    // Released with its last failure: no key, no view, nothing queued or parked in the failed list.
    StepSeconds(3);
    EXPECT_EQ(server_.fileRequests(), 10 * 4 + 2 + 3);
    EXPECT_FALSE(badView);
    EXPECT_EQ(DownLoadManager::systemDownload_ProgressDic.count("SysBad"), 0u);
    EXPECT_TRUE(DownLoadManager::downloadArr3.empty());
    EXPECT_TRUE(DownLoadManager::downloadFailArr3.empty());
    EXPECT_FALSE(DownLoadManager::HasBeginDownLoadSth);
    EXPECT_FALSE(DownLoadManager::IsAbPathInDownloadQuene("System/Bad/bad.abpack"));

    // Asked for again once the server has it: a new view, and the package downloads.
    ServeBadBundles();
    engine::Ref<engine::GameObject> again(Request("SysBad", "System/Bad/bad.abpack"));
    ASSERT_TRUE(again);
    ASSERT_TRUE(StepUntil([&] { return ends_["SysBad"] == 1; }));
    EXPECT_TRUE(Exists(persistentDir() + "/System/Bad/bad.abpack"));
    EXPECT_TRUE(Exists(persistentDir() + "/System/Bad/dep.abpack"));
    EXPECT_EQ(engine::Prefs::GetInt("SysBad", 0), 1);
    StepSeconds(1);
    EXPECT_EQ(ends_["SysBad"], 1);
    EXPECT_FALSE(again);
    EXPECT_EQ(DownLoadManager::systemDownload_ProgressDic.count("SysBad"), 0u);
}

TEST_F(DownloadHubKeyedTest, AKeyedViewsTemplateFieldsNameItsOwnObjects) {
    ServeBundle("System/Good", "Good", "good.abpack");
    engine::GameObject* view = Request("SysGood", "System/Good/good.abpack");
    ASSERT_NE(view, nullptr);
    auto* q = view->GetComponent<SingleDownloadQuene>();
    ASSERT_NE(q, nullptr);
    // The background is an object field: the template's path names the object itself.
    ASSERT_TRUE(q->ProgressBg);
    EXPECT_EQ(q->ProgressBg.get(), view->transform()->Find("progressBg")->gameObject());
    EXPECT_EQ(q->progressImg.get(), view->transform()->Find("Bar/Fill")->gameObject()->GetComponent<engine::Image>());
    EXPECT_EQ(q->progressText.get(), view->transform()->Find("Bar/Percent")->gameObject()->GetComponent<engine::Text>());
    ASSERT_TRUE(StepUntil([&] { return ends_["SysGood"] == 1; }));
}

}  // namespace
