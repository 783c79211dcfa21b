// Settings store on SQLite: one table of (key, kind, value), cached in memory, written through.
#include "engine/platform/Prefs.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"

#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <variant>

namespace engine {
namespace {

// Serves settings from a map in memory and copies each change to an SQLite file in Application's
// persistent folder. Reads and writes first call Ensure, which opens the file and loads its rows,
// or does so again when the folder has changed. When the file can't be used, the database pointer
// stays null and the map works alone until the folder changes or Close is called. The shared Store
// has no lock of its own, so calls must not overlap.
constexpr const char* kFileName = "prefs.sqlite";

using Value = std::variant<int, float, std::string>;

struct Store {
    sqlite3* db = nullptr;
    std::string folder;  // the persistent folder it was opened in
    // Means that opening was tried for this folder, even if it failed and db is null. Without it
    // each access would retry a broken file and log again.
    bool open = false;
    std::map<std::string, Value> values;
};

Store& S() {
    static Store store;
    return store;
}

// Empties the map as well, so settings held in memory only are lost here. Statements must be
// finalized before this, because sqlite3_close refuses a connection that still has some.
void CloseDb() {
    auto& s = S();
    if (s.db) sqlite3_close(s.db);
    s.db = nullptr;
    s.open = false;
    s.values.clear();
}

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Opens the file and reads every row; false when the file is not a usable store, with the SQLite result
// code of the failure in code (SQLITE_CORRUPT also for a failed integrity check).
bool TryOpen(const std::string& path, sqlite3*& db, std::map<std::string, Value>& values, std::string& why, int& code) {
    db = nullptr;
    code = SQLITE_OK;
    if (const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        rc != SQLITE_OK) {
        // Keeps the low byte, the primary result code, because Ensure compares with primary codes
        // such as SQLITE_BUSY.
        code = rc & 0xFF;
        // SQLite can hand back a connection even when opening fails. It holds the message, so the
        // text is copied first, and it still has to be closed.
        why = db ? sqlite3_errmsg(db) : "out of memory";
        if (db) sqlite3_close(db);
        db = nullptr;
        return false;
    }
    sqlite3_busy_timeout(db, 2000);
    sqlite3_stmt* check = nullptr;
    // Opening alone doesn't read the file; this first statement does, and so finds out that a file
    // is no database.
    bool ok = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
              sqlite3_step(check) == SQLITE_ROW;
    if (ok) {
        const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        ok = verdict && std::string(verdict) == "ok";
        // A failed check comes as an ordinary row with the problem as text, not as an error code,
        // so the code is set by hand.
        if (!ok) code = SQLITE_CORRUPT;
    }
    sqlite3_finalize(check);
    ok = ok && Exec(db, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value)");
    sqlite3_stmt* rows = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &rows, nullptr) == SQLITE_OK;
    while (ok) {
        const int rc = sqlite3_step(rows);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) {
            ok = false;
            break;
        }
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(rows, 0));
        // SQLite allows NULL in a TEXT primary key, and such a row has no name to store it under.
        if (!key) continue;
        // The kinds are the ones Write stores: 0 int, 1 float; 2 and unknown numbers are read as
        // text.
        switch (sqlite3_column_int(rows, 1)) {
            case 0: values[key] = static_cast<int>(sqlite3_column_int64(rows, 2)); break;
            case 1: values[key] = static_cast<float>(sqlite3_column_double(rows, 2)); break;
            default: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(rows, 2));
                // The byte count keeps text with zero bytes inside whole. It is asked for after
                // sqlite3_column_text, so it counts the UTF-8 form.
                values[key] = std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(rows, 2)));
            }
        }
    }
    if (!ok) {
        // Message and code are taken before the clean-up below, which ends the connection they
        // belong to.
        why = sqlite3_errmsg(db);
        if (code == SQLITE_OK) code = sqlite3_errcode(db) & 0xFF;
        // Makes sure a failure doesn't reach Ensure as SQLITE_OK.
        if (code == SQLITE_OK) code = SQLITE_ERROR;
    }
    sqlite3_finalize(rows);
    if (!ok) {
        sqlite3_close(db);
        db = nullptr;
        // Drops the rows read before the failure, so a retry or memory-only use doesn't start from
        // half a store.
        values.clear();
    }
    return ok;
}

// Opens the store in the current persistent folder when needed; false when only the memory cache works.
bool Ensure() {
    auto& s = S();
    const std::string& folder = Application::persistentDataPath();
    if (s.open && s.folder == folder) return s.db != nullptr;
    CloseDb();
    // Set before the attempt, so that the early returns below leave the failure remembered.
    s.open = true;
    s.folder = folder;
    std::error_code ec;
    // The result isn't looked at: if the folder can't be made, opening the file in it fails and is
    // reported below.
    std::filesystem::create_directories(folder, ec);
    const std::string path = folder + "/" + kFileName;
    std::string why;
    int code = SQLITE_OK;
    if (TryOpen(path, s.db, s.values, why, code)) return true;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
        // Another process holds the file past the busy time-out: wait once more, then keep the file as it is.
        if (TryOpen(path, s.db, s.values, why, code)) return true;
    }
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
        Log::Warning("Prefs: the settings store \"" + path + "\" is locked by another process (" + why +
                     "); the file is left as it is and settings are kept in memory only");
        return false;
    }
    // Just these two codes say that the content itself is bad. Other failures, such as missing
    // permission, may pass, so a good file must not be moved away for them.
    if (code != SQLITE_CORRUPT && code != SQLITE_NOTADB) {
        Log::Error("Prefs: the settings store \"" + path + "\" can't be opened (" + why +
                   "); the file is left as it is and settings are kept in memory only");
        return false;
    }
    Log::Error("Prefs: the settings store \"" + path + "\" can't be read (" + why + "); it is moved aside and the "
               "settings start empty");
    // The tick count keeps an earlier copy that was moved aside from being overwritten.
    const std::string aside = path + ".corrupt-" + std::to_string(WallClock::UtcNow().Ticks);
    std::filesystem::rename(path, aside, ec);
    if (ec) {
        Log::Error("Prefs: can't move \"" + path + "\" aside (" + ec.message() + "); settings are kept in memory only");
        return false;
    }
    // SQLite finds these side files by name and could apply an old journal to the new database. A
    // missing one is no error for remove.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) std::filesystem::remove(path + suffix, ec);
    if (!TryOpen(path, s.db, s.values, why, code)) {
        Log::Error("Prefs: can't create \"" + path + "\" (" + why + "); settings are kept in memory only");
        return false;
    }
    return true;
}

void Write(const std::string& key, const Value& value) {
    auto& s = S();
    // Must come before the map is changed: Ensure may clear and reload the map, which would lose
    // the new value.
    const bool onDisk = Ensure();
    s.values[key] = value;
    if (!onDisk) return;
    sqlite3_stmt* st = nullptr;
    // The primary key makes this replace the whole row, so a key that changes from int to text
    // gets its new kind too.
    if (sqlite3_prepare_v2(s.db, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?, ?, ?)", -1, &st, nullptr) !=
        SQLITE_OK) {
        Log::Error(std::string("Prefs: can't write: ") + sqlite3_errmsg(s.db));
        return;
    }
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    // The stored kind is the position in Value: int 0, float 1, string 2. Reordering the variant
    // would make existing files read wrongly.
    sqlite3_bind_int(st, 2, static_cast<int>(value.index()));
    if (const int* i = std::get_if<int>(&value)) sqlite3_bind_int64(st, 3, *i);
    if (const float* f = std::get_if<float>(&value)) sqlite3_bind_double(st, 3, *f);
    if (const std::string* t = std::get_if<std::string>(&value)) {
        sqlite3_bind_text(st, 3, t->data(), static_cast<int>(t->size()), SQLITE_TRANSIENT);
    }
    // The map keeps the new value even if this fails, so it lasts until the store is closed.
    if (sqlite3_step(st) != SQLITE_DONE) Log::Error("Prefs: can't write key \"" + key + "\": " + sqlite3_errmsg(s.db));
    sqlite3_finalize(st);
}

// The type must match the stored one, with no conversion: after SetInt("a", 5), GetFloat("a")
// gives the fallback.
template <class T>
T Read(const std::string& key, const T& fallback) {
    Ensure();
    auto& values = S().values;
    auto it = values.find(key);
    if (it == values.end()) return fallback;
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    return fallback;
}

}  // namespace

int Prefs::GetInt(const std::string& key, int defaultValue) { return Read<int>(key, defaultValue); }
float Prefs::GetFloat(const std::string& key, float defaultValue) { return Read<float>(key, defaultValue); }
std::string Prefs::GetString(const std::string& key, const std::string& defaultValue) {
    return Read<std::string>(key, defaultValue);
}
void Prefs::SetInt(const std::string& key, int value) { Write(key, value); }
void Prefs::SetFloat(const std::string& key, float value) { Write(key, value); }
void Prefs::SetString(const std::string& key, const std::string& value) { Write(key, value); }

bool Prefs::HasKey(const std::string& key) {
    Ensure();
    return S().values.contains(key);
}

void Prefs::DeleteKey(const std::string& key) {
    auto& s = S();
    // Loads the store before erasing; the other way round, loading would bring the key back.
    const bool onDisk = Ensure();
    s.values.erase(key);
    if (!onDisk) return;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(s.db, "DELETE FROM prefs WHERE key = ?", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) != SQLITE_DONE) Log::Error(std::string("Prefs: can't delete a key: ") + sqlite3_errmsg(s.db));
    }
    sqlite3_finalize(st);
}

void Prefs::DeleteAll() {
    auto& s = S();
    const bool onDisk = Ensure();
    s.values.clear();
    // Empties the table but keeps the file and the connection for later writes.
    if (onDisk && !Exec(s.db, "DELETE FROM prefs")) Log::Error(std::string("Prefs: can't clear: ") + sqlite3_errmsg(s.db));
}

// Nothing waits to be saved, since each write is its own committed statement; this just opens the
// store if needed.
void Prefs::Save() { Ensure(); }

// Built from the current folder without opening anything, so the file need not exist.
std::string Prefs::FilePath() { return Application::persistentDataPath() + "/" + kFileName; }

// The next access opens the file again and reloads it. Values that didn't reach the disk are gone.
void Prefs::Close() {
    CloseDb();
    S().folder.clear();
}

// Leaves the file alone, so stored settings come back on the next read from the same folder.
void Prefs::ResetStatics() { Close(); }

}  // namespace engine
