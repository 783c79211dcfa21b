// Build settings: the flat JSON object in the shipped file "build-settings.json" (built-in ids, keys and
// deployment constants such as the scramble bytes), read once and kept for the run.
#pragma once

#include "engine/core/Engine.h"

#include <cstdint>
#include <optional>
#include <string>

namespace bingo {

class BuildSettings {
public:
    // The file read on first use: the shipped folder's "build-settings.json".
    static std::string DefaultPath();

    // Reads the file at path and replaces the loaded settings. A missing or malformed file, or one that is
    // not a flat JSON object, logs an error, leaves no settings and returns false. Keys that begin with '_'
    // are notes and are skipped. Any thread.
    static bool Load(const std::string& path);

    // Lookups load the default file on first use. A missing key, or a value of another kind, gives none.
    static std::optional<std::int64_t> GetInt(const std::string& key);
    static std::optional<std::string> GetString(const std::string& key);
    static std::optional<bool> GetBool(const std::string& key);
    static bool Has(const std::string& key);

    // For tests: sets one value as if it were in the file (loads the file first if not yet loaded).
    static void SetInt(const std::string& key, std::int64_t value);
    static void SetString(const std::string& key, const std::string& value);

    static void ResetStatics();  // forget everything; the next lookup reads the default file again
};
ENGINE_RESET_HOOK(BuildSettings);

}  // namespace bingo
