// Utilities of the shell: file lists, copies and deletions, file hashes, the free disk space, two text
// helpers, the current language's fonts, and the pop-open and press tweens. All calls on the main thread.
#pragma once

#include "engine/core/Routine.h"

#include "engine/core/Engine.h"

#include "base/Paths.h"
#include "engine/tween/Tween.h"
#include "lua/LuaScripts.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Font;
class GameObject;
}  // namespace engine

namespace bingo {

class Helper {
public:
    // The persistent data folder itself: the root of the downloaded scripts.
    static std::string GetAssetsPath() { return Paths::GetAssetsPath(); }
    // The script file at path, unscrambled; none when missing (logged, reported, "LuaNotFound_Path" = 1).
    static std::optional<std::vector<std::uint8_t>> getLuaScript(const std::string& path,
                                                                 const std::string& luaScriptPath = {}) {
        return LuaScriptFile::getLuaScript(path, luaScriptPath);
    }

    // When no file is at path, creates it (and its folder) with the bytes. An existing file is deleted and
    // nothing is written in its place.
    static void CreatFile(const std::string& path, std::span<const std::uint8_t> bytes);
    // Appends the full paths ('\\' turned into '/') of all files under folder, the folder's own files first
    // (sorted by name) and then each sub-folder (sorted) in turn, skipping any path containing one of the
    // excluded texts. Returns list. Raises on a missing folder.
    static std::vector<std::string>& GetFiles(const std::string& folder, std::vector<std::string>& list,
                                              const std::vector<std::string>& excluded);
    // Copies the file, creating the destination's folder, overwriting through a temporary file.
    static void Copy(const std::string& source, const std::string& destination);
    // Copies every file under source except ".meta" and ".zip" files to the same place under destination.
    static void CopyDirectory(const std::string& source, const std::string& destination);
    // Deletes the files and sub-folders directly in folder whose path contains none of the excluded texts;
    // the first error ends it silently.
    static void DelectDir(const std::string& folder, const std::vector<std::string>& excluded);

    // MD5 of the file's bytes, 32 lower-case hex digits; on any error a log line and the empty text.
    static std::string GetMD5HashFromFile(const std::string& file);
    // SHA-1 of the file's bytes as 20 upper-case hex pairs joined by "-". Raises when the file can't be read.
    static std::string GetFileHash(const std::string& file);
    // Free space of the device's storage in MB (engine::Device). When it cannot be measured: the event
    // "UpdateError" to the product analytics, a log line, the hot-update error trace, and 1024.
    static std::int64_t GetFreeDiskSpace();
    // A frame-driven routine that loads path (a URL or a file path) with the engine's web loader and ends;
    // the result is not used. sceneName is kept for the callers.
    static engine::Routine loadAssets(std::string path, std::string sceneName);

    // Upper-cases every a-z that starts a word.
    static std::string UpFirst(std::string_view text);
    // Splits at every two-character sequence backslash + 'n' (not at line breaks), empty parts included.
    static std::vector<std::string> SplitStringWithChangeLine(std::string_view text);

    // The asset fontName of the current language's font bundle; none before a language is chosen or when
    // the bundle or the font is missing (logged by the loader).
    static std::shared_ptr<engine::Font> LoadFont(const std::string& fontName);

    // Pop-open tween: the scale jumps to 0.3 and grows uniformly back to the object's x scale in 0.7 s,
    // elastic-out (amplitude 1.7). A null object is ignored (inactive handle).
    static void UIOpenTweener(engine::GameObject* go);
    static engine::Tween UIOpenTweenerWithReturn(engine::GameObject* go);
    // The same, ending at the former x scale with useOldScale, else at 1.
    static engine::Tween UIOpenTweenerWithReturn(engine::GameObject* go, bool useOldScale);

    // Press bounce of this instance: ignored within 0.3 s of real time of its last accepted press; else the
    // scale grows by 0.2 on x and y (shrinks where negative) in 0.1 s and comes back in 0.1 s, bounce-out.
    void ButtonClickTweener(engine::GameObject* go);
    // The same, also ignored while any guarded bounce of the application runs (isReadToClickBig false).
    // The flag comes back when the bounce completes, is killed, or its object is destroyed.
    void ButtonClickTweenerWithSeq(engine::GameObject* go);

    static constexpr float kPressDebounceSeconds = 0.3f;
    float lastClick = 0;   // real time of the last accepted press, ButtonClickTweener
    float lastClick2 = 0;  // the same for ButtonClickTweenerWithSeq
    static inline bool isReadToClickBig = true;
    static void ResetStatics() { isReadToClickBig = true; }
};
ENGINE_RESET_HOOK(Helper);

}  // namespace bingo
