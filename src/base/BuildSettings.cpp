// Build settings reader: one flat JSON object, loaded lazily under a lock so any thread may ask.
#include "base/BuildSettings.h"

#include "engine/core/Log.h"
#include "engine/platform/Application.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <mutex>
#include <sstream>

namespace bingo {
namespace {

// Keeps one process-wide set of plain settings in memory, filled from a JSON file on first use and
// then answered from there. The public methods take the mutex and work through Find, which
// triggers the lazy load, so the helpers expect the lock to be held already. The mutex is not
// recursive: a helper that called a public lookup would deadlock. Values set by hand live in the
// same object as those from the file, so a new load or a reset drops them.
struct State {
    std::mutex mutex;
    bool loaded = false;
    nlohmann::json values = nlohmann::json::object();
};

State& S() {
    static State state;
    return state;
}

bool LoadLocked(State& s, const std::string& path) {
    // Set before the file is opened, so a missing or broken file is reported once and not read
    // again at each lookup.
    s.loaded = true;
    s.values = nlohmann::json::object();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        engine::Log::Error("BuildSettings: can't read " + path);
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, bad JSON comes back as a discarded value, which the next test
    // catches together with arrays and bare values.
    nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        engine::Log::Error("BuildSettings: " + path + " is not a JSON object");
        return false;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (!it.key().empty() && it.key()[0] == '_') continue;
        // An object or array under one key costs only that key; the rest of the file still loads.
        if (it.value().is_structured()) {
            engine::Log::Error("BuildSettings: " + path + " key " + it.key() + " is not a plain value; skipped");
            continue;
        }
        s.values[it.key()] = it.value();
    }
    return true;
}

// The pointer goes into the shared object, so it is good only while the lock is held and nothing
// is changed. The getters copy the value out before they return.
const nlohmann::json* Find(State& s, const std::string& key) {
    if (!s.loaded) LoadLocked(s, BuildSettings::DefaultPath());
    auto it = s.values.find(key);
    return it == s.values.end() ? nullptr : &*it;
}

}  // namespace

std::string BuildSettings::DefaultPath() {
    return engine::Application::streamingAssetsPath() + "/build-settings.json";
}

bool BuildSettings::Load(const std::string& path) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return LoadLocked(s, path);
}

std::optional<std::int64_t> BuildSettings::GetInt(const std::string& key) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    const nlohmann::json* v = Find(s, key);
    // The kind must match exactly, with no conversion: 5 is accepted, while 5.0 and "5" both give
    // none.
    if (!v || !v->is_number_integer()) return std::nullopt;
    return v->get<std::int64_t>();
}

std::optional<std::string> BuildSettings::GetString(const std::string& key) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    const nlohmann::json* v = Find(s, key);
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

std::optional<bool> BuildSettings::GetBool(const std::string& key) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    const nlohmann::json* v = Find(s, key);
    if (!v || !v->is_boolean()) return std::nullopt;
    return v->get<bool>();
}

bool BuildSettings::Has(const std::string& key) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return Find(s, key) != nullptr;
}

void BuildSettings::SetInt(const std::string& key, std::int64_t value) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    // Called only for its lazy load. Without it, the first later lookup would load the file and
    // wipe the value set here.
    Find(s, key);
    s.values[key] = value;
}

void BuildSettings::SetString(const std::string& key, const std::string& value) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    Find(s, key);
    s.values[key] = value;
}

void BuildSettings::ResetStatics() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    // Clearing the flag is what makes the next lookup read the file again; emptying the values
    // alone would leave every key missing.
    s.loaded = false;
    s.values = nlohmann::json::object();
}

}  // namespace bingo
