// The registry of loaded asset bundles by bundle path (the first registration wins) and the 22
// well-known hall bundles. Main thread only.
#pragma once

#include "engine/core/Engine.h"

#include "engine/assets/AssetBundle.h"

#include <map>
#include <string>

namespace bingo {

enum class ABName {
    None = 0,
    Hall_PlayMainLine = 1,
    Hall_Map = 2,
    Hall_LeftActive = 3,
    Hall_BottomGame = 4,
    Icon = 5,
    Item = 6,
    Achievement = 7,
    UserInfo = 8,
    Challenge = 9,
    HeadKuang = 10,
    VipIcon = 11,
    VipPrefab = 12,
    Shop = 13,
    UIDailyAward = 14,
    Pet = 15,
    UIPetPrefab = 16,
    UIRankList = 17,
    UIHoliday = 18,
    UIRecommend = 19,
    UIreconnection = 20,
    UINextVersion = 21,
    NextVersion = 22,
};

class ABManager {
public:
    // Bundle path (relative to the persistent data folder) -> bundle; a value may be null when a caller
    // registered an absent bundle. Public: the activity updater removes a key itself after replacing its
    // file.
    static std::map<std::string, engine::AssetBundlePtr> path_Ab_Dic;
    // Per-game registry; nothing adds to it, so it stays empty.
    static std::map<int, std::map<std::string, engine::AssetBundlePtr>> gameResDic;

    // Registers ab under path unless path is already a key (even one holding a null bundle).
    static void SaveABWithPath(const std::string& path, engine::AssetBundlePtr ab);
    // The bundle under path, or null.
    static engine::AssetBundlePtr GetABWithPath(const std::string& path);
    // The bundle under abPathName when present, else the (always empty) per-game entry.
    static engine::AssetBundlePtr GetABFromEachDic(int gameId, const std::string& abPathName);
    static void SaveGameResABWithLocalPath(int gameId, const std::string& abPathName, engine::AssetBundlePtr ab);
    // Unloads the bundle under path (keeping loaded objects) and removes the key; nothing for no key.
    static void DestoryABWithPath(const std::string& path);
    static void DestoryGameResABWithGameId(int gameId);
    // The well-known bundle of an exact (case-sensitive) path, else None.
    static ABName GetABNameFromABPath(const std::string& abPathName);
    // Unloads every registered bundle (keeping loaded objects) and empties path_Ab_Dic.
    static void ClearAll();

    static void ResetStatics();
};
ENGINE_RESET_HOOK(ABManager);

}  // namespace bingo
