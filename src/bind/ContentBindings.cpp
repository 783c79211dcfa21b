// Script bindings of the bundle registry (ABManager, the ABName values, the bundles it holds) and of the
// zip and folder helpers MyIO and MyIO.Zip. A path a script gives these helpers is a path under the
// persistent data folder (relative to it, or absolute inside it); archives and folders to read may also
// lie in the shipped-files folder. Any other path is a script error and touches nothing.
#include "lua/LuaClass.h"

#include "content/ABManager.h"
#include "content/MyIO.h"
#include "engine/assets/AssetBundle.h"
#include "engine/platform/Application.h"
#include "engine/platform/SafePath.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bingo {

namespace {

namespace fs = std::filesystem;

// The class table of the enumeration: its values by name.
struct ABNameValues {};
// MyIO.Zip, reached through MyIO.
struct ZipClassTable {};

// path inside root or root itself (lexically, no ".." left), as a full path; none otherwise.
std::optional<std::string> Inside(const std::string& root, const std::string& path) {
    // Without a root there is nothing to be inside of. Joining a path to an empty root would give
    // back the bare relative path, which would then depend on the process's working directory.
    if (root.empty()) return std::nullopt;
    // front() needs a non-empty path, and ScriptPath refuses the empty one before it calls this.
    if (path.front() != '/') {
        // A relative path is checked as the script wrote it, before the join. With the root /data,
        // an accepted "maps/a.zip" becomes /data/maps/a.zip.
        if (!engine::SafePath::IsSafe(path)) return std::nullopt;
        return (fs::path(root) / path).lexically_normal().string();
    }
    // Normalizing comes before the comparison, so that /data/x/../../etc is judged as /etc and not
    // by its first folder.
    const fs::path full = fs::path(path).lexically_normal();
    // The comparison goes by whole path components, not by a text prefix. With the root /data,
    // /data/a gives "a" and passes, /data gives "." and passes, but /database/a gives
    // "../database/a" and is refused, though its text begins with "/data".
    const fs::path rel = full.lexically_relative(fs::path(root).lexically_normal());
    // An empty result means that no relative path exists, for example when the root is relative
    // and the path absolute. The test must come first, since begin() of an empty path can't be
    // dereferenced.
    if (rel.empty() || *rel.begin() == "..") return std::nullopt;
    return full.string();
}

// What a helper will do with a path. Write allows the persistent data folder alone; Read adds the
// shipped-files folder as a second choice.
enum class Access { Write, Read };

// A path from a script: under the persistent data folder, or for reading also under the shipped files.
std::string ScriptPath(const std::string& path, Access access, const char* what) {
    if (path.empty()) throw lua::LuaArgError(std::string(what) + ": an empty path");
    // A std::string can hold a NUL, but file calls that take a C string stop at it, so the path
    // opened would not be the path that was checked.
    if (path.find('\0') != std::string::npos) throw lua::LuaArgError(std::string(what) + ": a NUL in the path");
    // The data folder is tried first and no file is looked up. A relative path that passes
    // therefore resolves into the data folder even for reading. With a data folder set, a script
    // reaches a shipped file by its absolute path.
    if (auto p = Inside(engine::Application::persistentDataPath(), path)) return *p;
    if (access == Access::Read) {
        if (auto p = Inside(engine::Application::streamingAssetsPath(), path)) return *p;
    }
    // Refusal is an exception, not an empty result, so a caller that gets a string back has a full
    // path that passed the check.
    throw lua::LuaArgError(std::string(what) + ": refused path " + path +
                           (access == Access::Read ? " (outside the data and shipped folders)"
                                                   : " (outside the data folder)"));
}

// Checks a whole list and keeps its order. One refused entry throws and drops the list, so the
// caller's operation doesn't start with part of its sources.
std::vector<std::string> ScriptPaths(const std::vector<std::string>& paths, Access access, const char* what) {
    std::vector<std::string> out;
    out.reserve(paths.size());
    for (const auto& p : paths) out.push_back(ScriptPath(p, access, what));
    return out;
}

}  // namespace

}  // namespace bingo

namespace bingo::lua {

// Lets a getter return the empty tag ZipClassTable and have Lua receive a class table. The
// specialization must stand before the bindings below, which use it for the Zip property of MyIO.
template <>
struct Stack<bingo::ZipClassTable> {
    static constexpr bool kValue = true;
    static void Push(lua_State* L, const bingo::ZipClassTable&) {
        // The type looked up is MyIO::Zip, not the tag, so MyIO.Zip.Compression finds the
        // functions registered for "MyIO.Zip".
        detail::PushClassTable(L, &detail::TypeOf<bingo::MyIO::Zip>());
    }
};

}  // namespace bingo::lua

namespace bingo {

BINGO_LUA_BINDING(ContentRegistry) {
    lua::Class<engine::AssetBundle>("AssetBundle")
        .Property("name", [](const engine::AssetBundle& b) { return b.name(); })
        .Property("isUnloaded", [](const engine::AssetBundle& b) { return b.isUnloaded(); })
        .Method("Contains", &engine::AssetBundle::Contains)
        .Method("GetAllAssetNames", &engine::AssetBundle::GetAllAssetNames)
        .Method("LoadAsset",
                [](engine::AssetBundle& b, const std::string& name, std::optional<std::string> type) {
                    // A script may leave out the type; LoadAsset then gets an empty string in its
                    // place.
                    return b.LoadAsset(name, type.value_or(std::string()));
                })
        .Method("Unload", &engine::AssetBundle::Unload);

    // Kept as a named object, because the loop below goes on adding properties to it.
    lua::Class<ABNameValues> names("ABName");
    // Each script name is paired with its enumerator, so the numbers follow the enumeration if it
    // changes. A new enumerator stays unknown to scripts until it gets a row here.
    static const std::pair<const char*, ABName> kNames[] = {
        {"None", ABName::None},
        {"Hall_PlayMainLine", ABName::Hall_PlayMainLine},
        {"Hall_Map", ABName::Hall_Map},
        {"Hall_LeftActive", ABName::Hall_LeftActive},
        {"Hall_BottomGame", ABName::Hall_BottomGame},
        {"Icon", ABName::Icon},
        {"Item", ABName::Item},
        {"Achievement", ABName::Achievement},
        {"UserInfo", ABName::UserInfo},
        {"Challenge", ABName::Challenge},
        {"HeadKuang", ABName::HeadKuang},
        {"VipIcon", ABName::VipIcon},
        {"VipPrefab", ABName::VipPrefab},
        {"Shop", ABName::Shop},
        {"UIDailyAward", ABName::UIDailyAward},
        {"Pet", ABName::Pet},
        {"UIPetPrefab", ABName::UIPetPrefab},
        {"UIRankList", ABName::UIRankList},
        {"UIHoliday", ABName::UIHoliday},
        {"UIRecommend", ABName::UIRecommend},
        {"UIreconnection", ABName::UIreconnection},
        {"UINextVersion", ABName::UINextVersion},
        {"NextVersion", ABName::NextVersion},
    };
    for (const auto& [name, value] : kNames) {
        // The plain copy is what the lambda captures: before C++20 a structured binding can't be
        // captured. Capturing by value also matters because the getter runs long after the loop
        // has ended.
        const ABName v = value;
        // Scripts see the values as integers. GetABNameFromABPath below returns an integer too, so
        // a script can compare its result with ABName.Icon directly.
        names.StaticProperty(name, [v] { return static_cast<int>(v); });
    }

    // gameResDic has a getter and no setter, so scripts read it here and change it through the
    // save and destroy functions; path_Ab_Dic is bound as the field itself.
    lua::Class<ABManager>("ABManager")
        .StaticField("path_Ab_Dic", &ABManager::path_Ab_Dic)
        .StaticProperty("gameResDic", [] { return ABManager::gameResDic; })
        .StaticFunction("SaveABWithPath", &ABManager::SaveABWithPath)
        .StaticFunction("GetABWithPath", &ABManager::GetABWithPath)
        .StaticFunction("GetABFromEachDic", &ABManager::GetABFromEachDic)
        .StaticFunction("SaveGameResABWithLocalPath", &ABManager::SaveGameResABWithLocalPath)
        .StaticFunction("DestoryABWithPath", &ABManager::DestoryABWithPath)
        .StaticFunction("DestoryGameResABWithGameId", &ABManager::DestoryGameResABWithGameId)
        .StaticFunction("GetABNameFromABPath",
                        [](const std::string& path) { return static_cast<int>(ABManager::GetABNameFromABPath(path)); })
        .StaticFunction("ClearAll", &ABManager::ClearAll);
}

// The paths are checked while the arguments of the MyIO call are evaluated, so a refused path
// throws before the helper runs. If several arguments of one call are bad, C++ doesn't fix which
// of them is reported.
BINGO_LUA_BINDING(ContentMyIO) {
    using S = const std::string&;
    lua::Class<MyIO::Zip>("MyIO.Zip")
        .NoGlobal()
        // Unpacking that fails (a bad archive, a refused entry) is a script error with the reason.
        .StaticFunction("Decompression",
                        [](S source, S target, std::optional<std::vector<std::string>> keep) {
                            std::string error;
                            // The archive may be a shipped one, but the target must lie in the
                            // data folder. A script that gives no keep list passes an empty one.
                            if (!MyIO::Zip::Decompression(ScriptPath(source, Access::Read, "Decompression"),
                                                          ScriptPath(target, Access::Write, "Decompression"),
                                                          keep.value_or(std::vector<std::string>{}), &error))
                                throw lua::LuaArgError("Decompression: " + error);
                        })
        .StaticFunction("Compression",
                        [](S zipedFileName, int zipLevel, const std::vector<std::string>& source) {
                            // The result goes back to the script as it is, unlike in
                            // Decompression, where a failure is raised. A refused path is still a
                            // script error here.
                            return MyIO::Zip::Compression(ScriptPath(zipedFileName, Access::Write, "Compression"),
                                                          zipLevel, ScriptPaths(source, Access::Read, "Compression"));
                        })
        // (sourceDirectory, destDirectory, zipLevel) or (currentDirectory, platform_str, destDirectory,
        // zipLevel, sourceDirectory).
        .StaticFunction("CompressionDirectory",
                        [](S first, const lua::LuaRef& second, const lua::LuaRef& third, std::optional<int> level,
                           std::optional<std::vector<std::string>> sources) {
                            // One Lua name serves two C++ overloads, so the second and third
                            // arguments come as untyped references and are read once the form is
                            // known. The state is needed to push them.
                            lua_State* L = second.state();
                            if (!L) throw lua::LuaArgError("CompressionDirectory: a destination is needed");
                            // Pushes the value, reads it as a string and pops it again, so the
                            // stack height is the same afterwards, whether or not the value could
                            // be read.
                            const auto read = [L](const lua::LuaRef& r) {
                                r.Push(L);
                                auto v = lua::TryRead<std::string>(L, -1);
                                lua_pop(L, 1);
                                return v;
                            };
                            // The fourth argument tells the forms apart. ("maps", "out.zip", 6)
                            // has none, so 6 is read from the third place; ("root", "p",
                            // "out.zip", 6, {"a"}) has its level in the fourth and takes the
                            // longer form.
                            if (!level) {
                                const auto dest = read(second);
                                // Read by hand because the helper above yields strings, while the
                                // third argument is a number in this form. The pop keeps the stack
                                // balanced.
                                third.Push(L);
                                const auto zipLevel = lua::TryRead<int>(L, -1);
                                lua_pop(L, 1);
                                // Both values are tested before they are dereferenced below;
                                // either one missing or of the wrong type gives the same error.
                                if (!dest || !zipLevel)
                                    throw lua::LuaArgError("CompressionDirectory: (source, destination, level) expected");
                                return MyIO::Zip::CompressionDirectory(
                                    ScriptPath(first, Access::Read, "CompressionDirectory"),
                                    ScriptPath(*dest, Access::Write, "CompressionDirectory"), *zipLevel);
                            }
                            const auto platform = read(second);
                            const auto dest = read(third);
                            if (!platform || !dest)
                                throw lua::LuaArgError(
                                    "CompressionDirectory: (root, platform, destination, level, sources) expected");
                            // Without a source list the long form reports false instead of raising
                            // an error. This comes before the path checks, so a bad root or
                            // destination goes unreported in that case.
                            if (!sources) return false;
                            return MyIO::Zip::CompressionDirectory(
                                ScriptPath(first, Access::Read, "CompressionDirectory"), *platform,
                                ScriptPath(*dest, Access::Write, "CompressionDirectory"), *level,
                                ScriptPaths(*sources, Access::Read, "CompressionDirectory"));
                        })
        .StaticFunction("DecompressionDirectory", [](S) {})
        // A missing source folder or a target that can't be made is a script error with the reason.
        .StaticFunction("CopyFolder", [](S sourcePath, S destPath) {
            std::string error;
            if (!MyIO::Zip::CopyFolder(ScriptPath(sourcePath, Access::Read, "CopyFolder"),
                                       ScriptPath(destPath, Access::Write, "CopyFolder"), &error))
                throw lua::LuaArgError("CopyFolder: " + error);
        });
    lua::Class<MyIO>("MyIO")
        .StaticProperty("Zip", [] { return ZipClassTable{}; })
        // An existing file without overwrite, or a missing source folder, is a script error.
        .StaticFunction("Copy",
                        [](S sourceFolderName, S destFolderName, std::optional<bool> overwrite) {
                            std::string error;
                            // Overwriting has to be asked for: a missing third argument counts as
                            // false.
                            if (!MyIO::Copy(ScriptPath(sourceFolderName, Access::Read, "Copy"),
                                            ScriptPath(destFolderName, Access::Write, "Copy"),
                                            overwrite.value_or(false), &error))
                                throw lua::LuaArgError("Copy: " + error);
                        })
        .StaticFunction("ReplaceSuffix", [](S path, S suffixName) {
            std::string error;
            // The path is asked for with write access, so one in the shipped-files folder is
            // refused here, though Copy would accept it as a source.
            if (!MyIO::ReplaceSuffix(ScriptPath(path, Access::Write, "ReplaceSuffix"), suffixName, &error))
                throw lua::LuaArgError("ReplaceSuffix: " + error);
        });
}

}  // namespace bingo
