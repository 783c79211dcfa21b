// engine::Prefs: the key-value settings store (int, float and string by key), kept in the SQLite file
// "prefs.sqlite" in the persistent data folder and written through on every change, so that a crash loses
// nothing. Opened lazily in the current persistent folder (and again when that folder changes). A file that
// is not a readable store is moved aside as "prefs.sqlite.corrupt-<ticks>" with a logged error and the store
// starts empty. A key holds one kind of value: reading it as another kind gives the default. Main thread only.
#pragma once

#include <string>

namespace engine {

class Prefs {
public:
    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0);
    static std::string GetString(const std::string& key, const std::string& defaultValue = {});
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Every change is already on disk; kept for callers that save explicitly.
    static void Save();

    static std::string FilePath();  // in the current persistent folder
    static void Close();
    static void ResetStatics();  // closes the file, forgets the cache
};

}  // namespace engine
