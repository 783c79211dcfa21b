// The package version file "HotfixMain.lua.txt" of content packages: a Lua chunk that sets the global table
// version_code (its "version" a dotted version of two to four numbers). Reading one runs it in an
// interpreter and points the global LuaHotfix at the checking object; the check routine fetches the
// server's copy, stores it beside the local one as "temp_HotfixMain.lua.txt" and compares the two.
// Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

#include <optional>
#include <string>

namespace bingo {

class LuaEnv;

class PackageVersionFile {
public:
    static constexpr const char* kName = "HotfixMain.lua.txt";
    static constexpr const char* kTempName = "temp_HotfixMain.lua.txt";

    // The version a version file sets: runs the file's text as the chunk "chunk" in env, sets the global
    // LuaHotfix to owner and reads version_code["version"]. "0.0.0" when the file does not exist. None,
    // logged, when the chunk fails, sets no such text, or the text is not a dotted version; a chunk that
    // sets no version_code leaves the one of the chunk run before it.
    static std::optional<std::string> ReadVersion(LuaEnv& env, const std::string& file, engine::Component* owner);

    // What a comparison found.
    struct Check {
        enum class Outcome {
            Pending,
            FetchFailed,  // the server's file could not be fetched (error holds why)
            Invalid,      // a version did not read (logged): the check ends without an answer
            Newer,        // the server's version is greater than the local one
            Current,      // equal or older
        };
        Outcome outcome = Outcome::Pending;
        std::string error;
        std::string serverBytes;  // the server's file
        std::string localVersion, serverVersion;
    };

    // Fetches packageUrl + "/HotfixMain.lua.txt" (only over verified https: it is code), reads the local
    // version of localFolder's file, writes the server's bytes as localFolder's temporary version file
    // and reads the server version from it, in the shared interpreter with LuaHotfix = owner. Fills out.
    static engine::Routine Compare(std::string packageUrl, std::string localFolder, engine::Component* owner,
                                   Check* out);

    // True for a "https://" address with a host: code is fetched only over verified https.
    static bool IsCodeUrl(const std::string& url);
};

}  // namespace bingo
