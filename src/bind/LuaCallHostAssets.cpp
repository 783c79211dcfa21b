// The script API's common asset loader and the well-known sprite bundles, and the audio operations.
#include "bind/LuaCallHost.h"

#include "content/ABManager.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/Log.h"
#include "engine/image/Sprite.h"
#include "engine/platform/Application.h"
#include "engine/platform/SafePath.h"
#include "base/Player.h"
#include "services/sdk/SdkServices.h"
#include "content/BundleAssets.h"
#include "startup/GameManager.h"

#include <filesystem>

namespace bingo {

namespace {

// Each of these paths serves twice: as the key under which ABManager registers the bundle and as
// the file's place below the persistent data folder. Changing one changes both.
constexpr const char* kItemBundle = "Common/Item/item.abpack";
constexpr const char* kIconBundle = "Common/Icon/icon.abpack";
constexpr const char* kAchievementBundle = "Common/Achievement/achievement.abpack";
constexpr const char* kHeadKuangBundle = "Common/HeadImage/headimage.abpack";

// Sent when the bundle file is missing or does not load. An asset name that is not found in a
// loaded bundle sends nothing from here.
void ReportNil(const char* failure, const std::string& abPath, const std::string& assetName) {
    nlohmann::ordered_json p;
    p["parameter_1"] = failure;
    p["parameter_2"] = abPath;
    p["parameter_3"] = assetName;
    sdk::SdkServices::ProductAnalytics().Track("GetAssetFromAB_nil", p);
}

// The bundle file of a path under the persistent data folder; none for a path that would leave it.
std::optional<std::string> BundleFile(const std::string& abPath) {
    return engine::SafePath::Join(engine::Application::persistentDataPath(), abPath);
}

bool IsFile(const std::string& path) {
    // The error_code overload reports a file system error as false instead of throwing.
    // WellKnownSprite has no try block and depends on that. A directory gives false too.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// The sprite of a well-known bundle: registered, else loaded from its file and registered; no event.
std::shared_ptr<engine::Sprite> WellKnownSprite(const std::string& abPath, const std::string& name) {
    // A null bundle counts as not loaded, whether or not the path is registered, and the file is
    // tried next. GetAssetFromAB treats a registered path without a bundle as an error instead.
    engine::AssetBundlePtr bundle = ABManager::GetABWithPath(abPath);
    if (!bundle) {
        const auto file = BundleFile(abPath);
        if (!file || !IsFile(*file)) return nullptr;
        bundle = engine::AssetBundle::LoadFromFile(*file);
        if (!bundle) return nullptr;
        // Registers only after a successful load, so a failed attempt leaves no entry behind and a
        // later call tries the file again.
        ABManager::SaveABWithPath(abPath, bundle);
    }
    return bundle->LoadAsset<engine::Sprite>(name);
}

}  // namespace

engine::AssetPtr LuaCallHost::GetAssetFromAB(const std::string& abPath, const std::string& assetName,
                                             const std::string& type, std::int32_t, bool) {
    try {
        // Asks the dictionary itself, so a path that is registered without a bundle can be told
        // apart from an unknown one. The first throws, is logged in the catch below and gives null
        // without touching the file; the second goes on to load. The last two parameters are
        // unnamed because they have no influence on the result.
        if (ABManager::path_Ab_Dic.count(abPath) != 0) {
            engine::AssetBundlePtr bundle = ABManager::GetABWithPath(abPath);
            if (!bundle) throw std::runtime_error("ab包 " + abPath + " 已登记但没有加载");
            return bundle->LoadAsset(assetName, type);
        }
        const auto file = BundleFile(abPath);
        // The order matters: file is empty for a path that would leave the folder, and it may be
        // dereferenced only after that test. Both cases send the same event.
        if (!file || !IsFile(*file)) {
            ReportNil("File not Exists,Line180", abPath, assetName);
            return nullptr;
        }
        engine::AssetBundlePtr bundle = engine::AssetBundle::LoadFromFile(*file);
        if (!bundle) {
            ReportNil("Incomplete  File ,Line166", abPath, assetName);
            return nullptr;
        }
        // Happens before the asset lookup, so the bundle stays registered even when assetName is
        // not in it, and the next call for this path takes the branch at the top.
        ABManager::SaveABWithPath(abPath, bundle);
        return bundle->LoadAsset(assetName, type);
    } catch (const std::exception& e) {
        // Standard exceptions end here as a log line and a null result, so callers have to check
        // for null and need not catch them.
        engine::Log::Error(std::string("171行  ex:") + e.what());
        return nullptr;
    }
}

std::shared_ptr<engine::Sprite> LuaCallHost::GetItemImage(const std::string& name) {
    // Goes through WellKnownSprite, so a missing bundle file gives null without an analytics
    // event.
    return WellKnownSprite(kItemBundle, name);
}

std::shared_ptr<engine::Sprite> LuaCallHost::GetIconImage(const std::string& name) {
    return WellKnownSprite(kIconBundle, name);
}

std::shared_ptr<engine::Sprite> LuaCallHost::GetAchievementImage(const std::string& name) {
    // Goes through the common loader, so unlike the item and icon sprites a missing or unreadable
    // bundle is reported. Passing the sprite type keeps assets of the same name but another type
    // from matching.
    return engine::AssetCast<engine::Sprite>(GetAssetFromAB(kAchievementBundle, name, engine::Sprite::kAssetType));
}

std::shared_ptr<engine::Sprite> LuaCallHost::GetHeadKuangImage(const std::string& name) {
    return engine::AssetCast<engine::Sprite>(GetAssetFromAB(kHeadKuangBundle, name, engine::Sprite::kAssetType));
}

std::shared_ptr<engine::Sprite> LuaCallHost::GetThumbnailIconImage(const std::string&, std::int32_t) { return nullptr; }

void LuaCallHost::Install() {
    // The lambda narrows the five-parameter function to the three arguments of a loader; default
    // arguments do not carry over when a function is passed as a value.
    BundleAssets::SetLoader([](const std::string& abPath, const std::string& assetName, const std::string& type) {
        return GetAssetFromAB(abPath, assetName, type);
    });
    InstallPictureSizes();
}

void LuaCallHost::InstallPictureSizes() {
    Player::picRowsAndColumns = [](std::int32_t levelId) {
        // The hook returns a plain vector, so a level without picture sizes is seen by Player as
        // an empty list.
        return GetPicRowsAndColumns(levelId).value_or(std::vector<std::int32_t>{});
    };
}

namespace {
// Only the loader here: Player's hook is a static of another file, whose initialisation may come later; it
// is installed on first use (GetFinshRow).
[[maybe_unused]] const bool kInstalled = (BundleAssets::SetLoader([](const std::string& abPath,
                                                                   const std::string& assetName,
                                                                   const std::string& type) {
    // The outer expression runs for its side effect during static initialisation. The comma
    // operator then gives kInstalled the value true, whatever SetLoader returns.
    return LuaCallHost::GetAssetFromAB(abPath, assetName, type);
}), true);

// Looks the instance up on each call, so nothing is held on to when the object goes away. what is
// the operation's name for the log line, and the audio operations do nothing more on null.
GameManager* AppGameManager(const char* what) {
    GameManager* gm = GameManager::Instance.get();
    if (!gm) engine::Log::Error(std::string(what) + ": 没有 GameManager");
    return gm;
}
}  // namespace

void LuaCallHost::ADDPlayAudio(std::int32_t channel, const std::string& name, bool loop) {
    if (GameManager* gm = AppGameManager("ADDPlayAudio")) gm->PlayAudio(channel, name, loop);
}

void LuaCallHost::AddPlayHallAudio(std::int32_t channel, const std::string& name, bool loop) {
    // The last argument is fixed at 1.0f here, so scripts cannot choose it.
    if (GameManager* gm = AppGameManager("AddPlayHallAudio")) gm->PlayHallAudio(channel, name, loop, 1.0f);
}

void LuaCallHost::LuaPlayAudioFromAssetBundle(std::int32_t channel, const std::string& abPath,
                                              const std::string& clipName, bool loop) {
    if (GameManager* gm = AppGameManager("LuaPlayAudioFromAssetBundle")) gm->PlayAudioFromAssetBundle(channel, abPath, clipName, loop);
}

}  // namespace bingo
