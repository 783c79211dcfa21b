// engine::SecureStore: credentials by key, in their own file "secure-store.bin" in the persistent folder,
// created readable and writable by the user alone (mode 0600) and encrypted (AES-256-GCM) with a key kept in
// "secure-store.key", also 0600. Values are never logged. An unreadable or tampered file is moved aside with
// a logged error (no values in it) and the store starts empty. Files are replaced by temp file and rename.
// Main thread only.
#pragma once

#include "engine/platform/Secret.h"

#include <optional>
#include <string>

namespace engine {

class SecureStore {
public:
    // False (logged, no value in the log) when the file can't be written.
    static bool Set(const std::string& key, const Secret& value);
    static std::optional<Secret> Get(const std::string& key);
    static bool Has(const std::string& key);
    static bool Delete(const std::string& key);
    static bool Clear();

    static std::string FilePath();
    static std::string KeyPath();
    static void ResetStatics();  // forgets the cache; the files stay
};

}  // namespace engine
