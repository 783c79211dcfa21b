// Bundle registry and the table of well-known bundle paths.
#include "content/ABManager.h"

#include <array>
#include <utility>

namespace bingo {

// Loaded bundles are shared through a map keyed by bundle path, with a second map per game that is
// consulted after it. Registering keeps the first bundle of a path, lookups hand out shared
// pointers, and the destroy methods unload a bundle before dropping its key. A separate constant
// table translates well-known paths to ABName values and does not depend on what is loaded.
std::map<std::string, engine::AssetBundlePtr> ABManager::path_Ab_Dic;
std::map<int, std::map<std::string, engine::AssetBundlePtr>> ABManager::gameResDic;

namespace {

// The size must equal the number of rows. A larger one would leave elements with a null path,
// which GetABNameFromABPath must not compare with a string.
constexpr std::array<std::pair<const char*, ABName>, 22> kKnownBundles{{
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
}};

void UnloadAll(const std::map<std::string, engine::AssetBundlePtr>& bundles) {
    for (const auto& [path, bundle] : bundles) {
        // Registered values may be null, hence the test. The argument false keeps assets already
        // loaded from the bundle alive.
        if (bundle) bundle->Unload(false);
    }
}

}  // namespace

void ABManager::SaveABWithPath(const std::string& path, engine::AssetBundlePtr ab) {
    // try_emplace leaves an existing entry as it is and does not unload the bundle that lost. To
    // replace a bundle, its key has to be removed first.
    path_Ab_Dic.try_emplace(path, std::move(ab));
}

engine::AssetBundlePtr ABManager::GetABWithPath(const std::string& path) {
    auto it = path_Ab_Dic.find(path);
    // Null means either no key or a key that holds a null bundle; callers can't tell the two apart
    // from the result.
    return it == path_Ab_Dic.end() ? nullptr : it->second;
}

engine::AssetBundlePtr ABManager::GetABFromEachDic(int gameId, const std::string& abPathName) {
    // A null bundle under the path counts as absent, so the search then moves on to the game's
    // map.
    if (auto ab = GetABWithPath(abPathName)) return ab;
    auto game = gameResDic.find(gameId);
    if (game == gameResDic.end()) return nullptr;
    auto it = game->second.find(abPathName);
    return it == game->second.end() ? nullptr : it->second;
}

void ABManager::SaveGameResABWithLocalPath(int, const std::string&, engine::AssetBundlePtr) {}

void ABManager::DestoryABWithPath(const std::string& path) {
    auto it = path_Ab_Dic.find(path);
    if (it == path_Ab_Dic.end()) return;
    // Unloading comes before the erase, which drops the registry's own reference and makes the
    // iterator invalid.
    if (it->second) it->second->Unload(false);
    path_Ab_Dic.erase(it);
}

void ABManager::DestoryGameResABWithGameId(int gameId) {
    auto it = gameResDic.find(gameId);
    if (it == gameResDic.end()) return;
    UnloadAll(it->second);
    gameResDic.erase(it);
}

ABName ABManager::GetABNameFromABPath(const std::string& abPathName) {
    for (const auto& [path, name] : kKnownBundles) {
        // The left side is a std::string, so this compares characters and not pointers.
        if (abPathName == path) return name;
    }
    return ABName::None;
}

void ABManager::ClearAll() {
    // Only the path map is unloaded and emptied; the per-game maps are left to
    // DestoryGameResABWithGameId.
    UnloadAll(path_Ab_Dic);
    path_Ab_Dic.clear();
}

void ABManager::ResetStatics() {
    // Unlike ClearAll, this drops the references without calling Unload on the bundles.
    path_Ab_Dic.clear();
    gameResDic.clear();
}

}  // namespace bingo
