// One file to fetch from a content package folder: the queue item every package owner keeps in its list.
// A plain record; owners read and advance it on the main thread.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bingo {

class MyLoadQuene {
public:
    engine::Ref<engine::GameObject> rootObj;  // carried only
    std::string AssetHost;                    // package folder URL, without a closing "/"
    std::string AssetsMainfiestName;          // the package's manifest bundle; empty for a plain file
    std::string AssetName;                    // bundle name relative to the folder, or a plain file name
    std::string SaveLocalPath;                // absolute local folder that mirrors the package folder
    std::string type;                         // carried only
    std::function<void()> callback;           // carried only
    std::function<void()> action;             // the owner calls it once the item has been saved
    bool isAddToRecommend = false;
    int systemUIId = 0;
    bool isUnload = false;                    // carried only
    std::vector<std::uint8_t> versionBytes;   // the server's package version file, set after construction
    std::function<void(int)> theWholeABHasDownLoadOver;    // carried for the activity updater
    std::function<void(int, int)> miniGameCallBack;        // set by the third form only; never called
    nlohmann::ordered_json jobject;           // float-system items: the server's manifest entry

    MyLoadQuene() = default;
    // Bundle items.
    MyLoadQuene(std::string assetsHost, std::string assetsMainfiestName, std::string assetName,
                std::string saveLocalPath, std::function<void()> action, bool isAddToRecommend1, int systemUIId1,
                std::function<void(int)> theWholeABHasDownLoadOver1);
    // Plain file items.
    MyLoadQuene(std::string assetsHost, std::string assetName, std::string saveLocalPath,
                std::function<void()> action);
    // No caller in the shell; kept for the scripts.
    MyLoadQuene(std::string assetsHost, std::string assetsMainfiestName, std::string assetName,
                std::string saveLocalPath, std::function<void(int, int)> miniGameCallBack_,
                std::function<void()> action);
    // Float-system bundle items.
    MyLoadQuene(std::string assetsHost, std::string assetsMainfiestName, std::string assetName,
                std::string saveLocalPath, nlohmann::ordered_json jObj, std::function<void()> action);

    // True when AssetName names a bundle (ends in ".abpack"): fetched with its manifest and dependencies;
    // any other item is one plain file at AssetHost + "/" + AssetName.
    bool IsBundle() const { return IsBundleName(AssetName); }
    static bool IsBundleName(std::string_view name);
};

}  // namespace bingo
