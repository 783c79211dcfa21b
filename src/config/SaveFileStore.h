// The key-value save files: typed values under keys, one JSON file per save name, every save replacing the
// file through a temporary file. Main thread only.
//
// File: a JSON object from key to {"type": <type name>, "value": <value>}. A relative save name lies under
// the persistent data folder (joined with the safe path helper); an absolute one must lie inside that
// folder. Loading checks the stored type, so a value comes back as what it was saved as.
#pragma once

#include "config/JsonHelper.h"

#include <stdexcept>
#include <string>

namespace bingo {

// Every failure of a save or a load: a refused save name, a missing file or key, a damaged file, a value
// stored as another type, a value that cannot be stored.
class SaveFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SaveFileStore {
public:
    // Type names of the stored values.
    static constexpr const char* kAny = "any";
    static constexpr const char* kTextAnyMap = "map<text,any>";
    static constexpr const char* kTextTextMap = "map<text,text>";
    static constexpr const char* kTextList = "list<text>";

    // Adds or replaces key in the file (creating it). A file that is not a save file is moved aside to
    // its name + ".damaged" (logged) and a new one started, so a broken file never blocks saving and its
    // bytes are kept. Throws SaveFileError; the file is unchanged then.
    static void Save(const std::string& key, const std::string& type, const Json& value, const std::string& filePath);
    // The value stored under key. Throws SaveFileError for a missing file or key, a damaged file or another
    // stored type.
    static Json Load(const std::string& key, const std::string& type, const std::string& filePath);
    static bool KeyExists(const std::string& key, const std::string& filePath);

    // The full path of a save name; throws SaveFileError for a refused one.
    static std::string ResolvePath(const std::string& filePath);

    static constexpr std::size_t kMaxFileBytes = 64u * 1024u * 1024u;
};

}  // namespace bingo
