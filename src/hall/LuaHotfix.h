// LuaHotfix: keeps one game's Lua scripts current on a map node. It compares the game's package version file
// on the resource server with the local copy by MD5 digest; when they differ it empties the game's folder,
// fetches every listed script and runs them in an interpreter of its own, then calls the caller back.
// Code is fetched only over verified https, every script name is joined under the game's folder by the safe
// path helper, and the version file is written only once every script of the update is saved, so a failed
// update is found again at the next comparison. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Routine.h"
#include "lua/LuaStack.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace bingo {

class LuaEnv;

class LuaHotfix : public engine::Cloneable<LuaHotfix> {
public:
    using StringMap = lua::OrderedMap<std::string, std::string>;

    std::unique_ptr<LuaEnv> luaenv;
    std::string path;
    std::string assetPath;
    std::string gameName;
    int hotfixLenght = 0;
    std::string sceneABPath;
    StringMap hotfixList;
    StringMap assetBundleList;
    bool isNeedUpdate = false;
    std::function<void()> callBack;

    LuaHotfix();
    // A copy starts with nothing checked: no interpreter, lists or callback of its own yet.
    LuaHotfix(const LuaHotfix& other);
    ~LuaHotfix() override;

    // Its view-template component type "LuaHotfix" (no fields: a map node's template carries it).
    static void RegisterViewType();

    // Starts the check of the game whose package folder is downloadUrl (its last part names the game).
    // Refused, with an error log and nothing else done: a game name that is empty, "." or ".." or that the
    // safe path helper refuses, and an address that is not https.
    void Load(std::function<void()> callBack, const std::string& downloadUrl);
    void Remove();
    const StringMap& GetAssetBundleUpdateList() const { return assetBundleList; }
    bool IsNeedUpdate() const { return isNeedUpdate; }

    // The MD5 digest of the whole file; none for a missing file, the empty text (logged) when it cannot be
    // read. Two digests match only when both are present and not empty.
    static std::optional<std::string> GetFileMD5Hash(const std::string& file);
    static bool SameDigest(const std::optional<std::string>& a, const std::optional<std::string>& b);

protected:
    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine CheckUpdate(std::string url, std::string fileName);
    engine::Routine DownloadScripts(std::string url, std::string versionBytes);
    // Runs folder/fileName in luaenv, points LuaHotfix at this component and reads both lists; false (logged)
    // when the chunk fails or a list or the "scene" entry is missing.
    bool ReadVersionFile(const std::string& folder, const std::string& fileName);
    void DoAllLuaScripts();
    // assetPath + "/lua/" + name + ".txt"; none (logged) for a name the safe path helper refuses.
    std::optional<std::string> ScriptFile(const std::string& name) const;
};

}  // namespace bingo
