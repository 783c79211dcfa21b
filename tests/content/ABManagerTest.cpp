// The bundle registry with real bundles built by tools/bundle-pack, and the well-known bundle names.
#include "content/ABManager.h"

#include "engine/assets/AssetBundleManifest.h"

#include "engine/image/Sprite.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <sys/wait.h>

namespace {

using bingo::ABManager;
using bingo::ABName;

// Holds one source folder per bundle; the helper below appends "icon" or "prefab" to it.
const std::string kFixtures = std::string(BINGO_FIXTURES_DIR) + "/content/bundles";

// Fixture for a registry that lives in statics, which is why it is reset on both sides of each
// test. Bundles are packed into the temporary folder by the real tool and loaded from there.
class ABManagerTest : public testsupport::EngineFixture {
protected:
    void SetUp() override { ABManager::ResetStatics(); }
    void TearDown() override { ABManager::ResetStatics(); }

    // Runs the packer as a user would.
    int RunPack(const std::string& args) {
        // The packer's error output is discarded, since several tests make it fail on purpose and
        // look only at the exit code.
        const std::string cmd = std::string(BUNDLE_PACK_PATH) + " " + args + " 2>/dev/null";
        const int status = std::system(cmd.c_str());
        // std::system returns a wait status, not the exit code, so the code has to be extracted. A
        // packer that did not exit normally gives -1, which matches none of the expected codes 0,
        // 1 and 2.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Packs a fixture folder under the given bundle name and loads the result. The output path
    // depends on the fixture alone, so packing the same fixture twice writes the same file. EXPECT
    // is used because ASSERT cannot be used in a function that returns a value.
    engine::AssetBundlePtr Bundle(const std::string& fixture, const std::string& name) {
        const std::string out = temp_.str() + "/" + fixture + ".abpack";
        EXPECT_EQ(RunPack("--name '" + name + "' '" + kFixtures + "/" + fixture + "' '" + out + "'"), 0);
        return engine::AssetBundle::LoadFromFile(out);
    }
};

TEST_F(ABManagerTest, FirstRegistrationWinsEvenWhenItWasAbsent) {
    auto icon = Bundle("icon", "Common/Icon/icon.abpack");
    auto prefab = Bundle("prefab", "Common/Prefab/prefab.abpack");
    ASSERT_TRUE(icon && prefab);
    ABManager::SaveABWithPath("Common/Icon/icon.abpack", icon);
    // The path is already taken, so this call is ignored and the icon bundle stays.
    ABManager::SaveABWithPath("Common/Icon/icon.abpack", prefab);
    EXPECT_EQ(ABManager::GetABWithPath("Common/Icon/icon.abpack"), icon);
    EXPECT_EQ(ABManager::GetABWithPath("common/icon/icon.abpack"), nullptr);  // exact keys

    // Registering null still takes the key. The real bundle offered next is therefore ignored, the
    // lookup keeps giving null, and the entry counts towards the size of 2.
    ABManager::SaveABWithPath("UI/UIShop/uishop.abpack", nullptr);
    ABManager::SaveABWithPath("UI/UIShop/uishop.abpack", prefab);
    EXPECT_EQ(ABManager::GetABWithPath("UI/UIShop/uishop.abpack"), nullptr);
    EXPECT_EQ(ABManager::path_Ab_Dic.size(), 2u);

    // Any game id gives the bundle under the path; the per-game registry stays empty.
    for (int game : {0, 7, -1}) EXPECT_EQ(ABManager::GetABFromEachDic(game, "Common/Icon/icon.abpack"), icon);
    // Per-game saving and destroying must leave the shared entry alone: the icon bundle stays
    // registered and loaded even though the same path was named.
    ABManager::SaveGameResABWithLocalPath(7, "Common/Icon/icon.abpack", prefab);
    ABManager::DestoryGameResABWithGameId(7);
    EXPECT_TRUE(ABManager::gameResDic.empty());
    EXPECT_EQ(ABManager::GetABWithPath("Common/Icon/icon.abpack"), icon);
    EXPECT_FALSE(icon->isUnloaded());
    // Loading an asset proves that the bundle is still usable, beyond what its unloaded flag says.
    auto sprite = ABManager::GetABWithPath("Common/Icon/icon.abpack")->LoadAsset<engine::Sprite>("icon_red");
    ASSERT_TRUE(sprite);
}

TEST_F(ABManagerTest, DestroyAndClearUnloadButKeepLoadedObjects) {
    auto icon = Bundle("icon", "Common/Icon/icon.abpack");
    auto prefab = Bundle("prefab", "Common/Prefab/prefab.abpack");
    ASSERT_TRUE(icon && prefab);
    // Loaded before the bundle is destroyed, to show later that the object outlives it.
    auto sprite = icon->LoadAsset<engine::Sprite>("icon_blue");
    ABManager::SaveABWithPath("Common/Icon/icon.abpack", icon);
    ABManager::SaveABWithPath("Common/Prefab/prefab.abpack", prefab);
    // A null entry counts towards the three below, and ClearAll has to get past it without a
    // bundle to unload.
    ABManager::SaveABWithPath("absent", nullptr);

    ABManager::DestoryABWithPath("nothing registered");
    EXPECT_EQ(ABManager::path_Ab_Dic.size(), 3u);
    ABManager::DestoryABWithPath("Common/Icon/icon.abpack");
    EXPECT_TRUE(icon->isUnloaded());
    EXPECT_FALSE(sprite->isUnloaded());
    EXPECT_EQ(ABManager::GetABWithPath("Common/Icon/icon.abpack"), nullptr);
    // Unloaded, the same bundle file opens again and can be registered anew.
    auto again = Bundle("icon", "Common/Icon/icon.abpack");
    ASSERT_TRUE(again);
    ABManager::SaveABWithPath("Common/Icon/icon.abpack", again);
    // Destroying removed the key as well as unloading the bundle; otherwise the first registration
    // would still win and this one would be ignored.
    EXPECT_EQ(ABManager::GetABWithPath("Common/Icon/icon.abpack"), again);

    ABManager::ClearAll();
    EXPECT_TRUE(ABManager::path_Ab_Dic.empty());
    EXPECT_TRUE(again->isUnloaded());
    EXPECT_TRUE(prefab->isUnloaded());
    // Clearing an empty registry does nothing.
    ABManager::ClearAll();
    EXPECT_TRUE(ABManager::path_Ab_Dic.empty());
    // The icon bundle was unloaded when destroyed, the other two by ClearAll, so the engine should
    // hold none.
    EXPECT_TRUE(engine::AssetBundle::GetAllLoadedAssetBundleNames().empty());
}

TEST_F(ABManagerTest, WellKnownBundleNames) {
    // The order of the rows matters, because the loop also checks the enum's numbers against it.
    // The last four rows must find no name: a different case, a trailing space and an empty path
    // are not matched loosely.
    struct Case {
        const char* path;
        ABName name;
    } cases[] = {
        {"PlayMainline/playmainline.abpack", ABName::Hall_PlayMainLine},
        {"Common/Map/map.abpack", ABName::Hall_Map},
        {"Common/Activity/activity.abpack", ABName::Hall_LeftActive},
        {"BottomGame/Asset/asset.abpack", ABName::Hall_BottomGame},
        {"Common/Icon/icon.abpack", ABName::Icon},
        {"Common/Item/item.abpack", ABName::Item},
        {"Common/Achievement/achievement.abpack", ABName::Achievement},
        {"UI/UIUserInfo/uiuserinfo.abpack", ABName::UserInfo},
        {"Common/Dailychallenge/dailychallenge.abpack", ABName::Challenge},
        {"Common/HeadImage/headimage.abpack", ABName::HeadKuang},
        {"Common/VIP/vip.abpack", ABName::VipIcon},
        {"UI/UIVip/uivip.abpack", ABName::VipPrefab},
        {"UI/UIShop/uishop.abpack", ABName::Shop},
        {"UI/UIDailyAward/uidailyaward.abpack", ABName::UIDailyAward},
        {"Common/Pet/pet.abpack", ABName::Pet},
        {"UI/UIPet/uipet.abpack", ABName::UIPetPrefab},
        {"UI/UIRank/uirank.abpack", ABName::UIRankList},
        {"UI/UIHoliday/uiholiday.abpack", ABName::UIHoliday},
        {"UI/Recommend/recommend.abpack", ABName::UIRecommend},
        {"UI/UIreconnection/uireconnection.abpack", ABName::UIreconnection},
        {"UI/UINextVersion/uinextversion.abpack", ABName::UINextVersion},
        {"Common/NextVersion/nextversion.abpack", ABName::NextVersion},
        {"common/icon/icon.abpack", ABName::None},
        {"UI/UIShop/UIShop.abpack", ABName::None},
        {"Common/Icon/icon.abpack ", ABName::None},
        {"", ABName::None},
    };
    // The named values run from 1 without gaps in table order, so Icon in the fifth row must be 5.
    // Rows that expect None do not advance the counter. A name inserted in the middle of the enum
    // would shift the later numbers and fail here.
    int value = 1;
    for (const auto& c : cases) {
        EXPECT_EQ(ABManager::GetABNameFromABPath(c.path), c.name) << c.path;
        if (c.name != ABName::None) {
            EXPECT_EQ(static_cast<int>(c.name), value++) << c.path;
        }
    }
}

TEST_F(ABManagerTest, PackerRefusesBadInput) {
    // The packer exits with 2 for a wrong command line and with 1 when the arguments are fine but
    // the input cannot be packed.
    EXPECT_EQ(RunPack(""), 2);
    EXPECT_EQ(RunPack("--level 12 a b"), 2);
    EXPECT_EQ(RunPack("'" + temp_.str() + "/no-such-folder' '" + temp_.str() + "/x.abpack'"), 1);
    temp_.Write("badjson/bundle.json", "{oops");
    EXPECT_EQ(RunPack("'" + temp_.str() + "/badjson' '" + temp_.str() + "/x.abpack'"), 1);
    // This description is valid JSON, but it lists a.txt, which is not in the folder.
    temp_.Write("missingfile/bundle.json", R"({"assets": [{"name": "a", "type": "TextAsset", "file": "a.txt"}]})");
    EXPECT_EQ(RunPack("'" + temp_.str() + "/missingfile' '" + temp_.str() + "/x.abpack'"), 1);
    // The failed runs that named this output must not leave a partial file behind.
    EXPECT_FALSE(std::filesystem::exists(temp_.path() / "x.abpack"));
    // A manifest from packed bundles.
    const std::string icon = temp_.str() + "/icon.abpack";
    // The dependency is only a name stored in the bundle; no atlas bundle is built here.
    ASSERT_EQ(RunPack("--name Common/Icon/icon.abpack --dep Common/Atlas/atlas.abpack '" + kFixtures + "/icon' '" +
                      icon + "'"),
              0);
    // With --manifest the output comes first and the packed bundles follow, the reverse of the
    // normal folder and output order.
    ASSERT_EQ(RunPack("--manifest --name Common '" + temp_.str() + "/Common' '" + icon + "'"), 0);
    auto manifestBundle = engine::AssetBundle::LoadFromFile(temp_.str() + "/Common");
    ASSERT_TRUE(manifestBundle);
    auto manifest = manifestBundle->LoadAsset<engine::AssetBundleManifest>("AssetBundleManifest");
    ASSERT_TRUE(manifest);
    // The name given with --dep went into the icon bundle and from there into the manifest, under
    // the bundle's packed name and not its file path.
    EXPECT_EQ(manifest->GetAllDependencies("Common/Icon/icon.abpack"),
              std::vector<std::string>{"Common/Atlas/atlas.abpack"});
}

}  // namespace
