// Asset bundles on libzip: opening and checking the archive and its "bundle.json", lazy asset decoding,
// and the set of loaded bundle names.
#include "engine/assets/AssetBundle.h"
#include "engine/core/JsonLimits.h"

#include "engine/assets/AssetTypes.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/SafePath.h"

#include <nlohmann/json.hpp>
#include <zip.h>

#include <algorithm>
#include <map>
#include <set>

namespace engine {

namespace {

// Opens zip archives as bundles and decodes their assets on demand. Both load functions end in
// Open, which checks the description, fills the asset list and registers the bundle; nothing is
// decoded there. LoadAsset later finds an entry, runs the loader for its type with callbacks for
// files and other assets, and keeps the result or the failure in the entry. The name set and the
// bundle list are shared state that must change together: Open adds to both, while Unload or the
// destructor removes from both.
struct AssetEntry {
    std::string name;
    std::string type;
    nlohmann::json description;
    AssetPtr loaded;
    bool failed = false;
};

// The names block a second load under the same name. The hook is added on the first use of this
// function, and later calls skip it because the static is already initialized.
std::set<std::string>& LoadedNames() {
    // Engine::ResetStatics (test fixtures) unloads every bundle.
    static const bool kResetHook = (Engine::AddResetHook([] { AssetBundle::ResetStatics(); }), true);
    (void)kResetHook;
    static std::set<std::string> names;
    return names;
}

// Plain pointers in load order that keep no bundle alive, so a bundle must take itself out before
// it is gone.
std::vector<AssetBundle*>& LoadedBundles() {
    static std::vector<AssetBundle*> bundles;
    return bundles;
}

}  // namespace

struct AssetBundle::Impl {
    std::string where;    // file path or "memory", for logs
    std::string memory;   // owns the bytes of a bundle loaded from memory
    zip_t* archive = nullptr;
    std::vector<AssetEntry> assets;
    bool registered = false;

    ~Impl() {
        // Runs before the members are destroyed, so a bundle opened from memory still has its
        // bytes while the archive closes. Discarding writes nothing back.
        if (archive != nullptr) zip_discard(archive);
    }

    // Returns a file's whole contents or nothing, never a part. A closed archive or an absent file
    // gives nothing without a log line here, while a refused name, an oversized file or damage is
    // logged.
    std::optional<std::string> Read(const std::string& file) {
        if (archive == nullptr) return std::nullopt;
        if (!SafePath::IsSafe(file)) {
            Log::Error("AssetBundle " + where + ": refused file name " + file);
            return std::nullopt;
        }
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(archive, file.c_str(), ZIP_FL_ENC_RAW, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
            !(st.valid & ZIP_STAT_INDEX)) {
            return std::nullopt;
        }
        // The limit is 2147483648 bytes, checked before the buffer is allocated because the size
        // comes from the archive itself.
        if (st.size > (1ull << 31)) {
            Log::Error("AssetBundle " + where + ": file " + file + " is too large");
            return std::nullopt;
        }
        zip_file_t* zf = zip_fopen_index(archive, st.index, 0);
        if (zf == nullptr) return std::nullopt;
        std::string bytes(static_cast<std::size_t>(st.size), '\0');
        zip_int64_t got = 0;
        // zip_fread may deliver less than asked, so the loop continues from where the last read
        // stopped; zero or an error ends it.
        while (static_cast<zip_uint64_t>(got) < st.size) {
            const zip_int64_t n = zip_fread(zf, bytes.data() + got, st.size - static_cast<zip_uint64_t>(got));
            if (n <= 0) break;
            got += n;
        }
        // A short read or a CRC mismatch at the end means the bundle is damaged.
        char extra;
        // The extra one-byte read must return 0. It makes libzip reach the end of the data, where
        // the checksum is compared, and it also catches a file longer than its stated size: with
        // 100 stated and 101 present it would return 1.
        const bool ok = static_cast<zip_uint64_t>(got) == st.size && zip_fread(zf, &extra, 1) == 0;
        zip_fclose(zf);
        if (!ok) {
            Log::Error("AssetBundle " + where + ": file " + file + " is damaged");
            return std::nullopt;
        }
        return bytes;
    }
};

AssetBundle::AssetBundle(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

AssetBundle::~AssetBundle() {
    // After Unload the name may already belong to a newer bundle, so erasing it again here would
    // drop that bundle's registration.
    if (!unloaded_ && impl_ && impl_->registered) {
        LoadedNames().erase(name_);
        std::erase(LoadedBundles(), this);
    }
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path) {
    auto impl = std::make_unique<Impl>();
    impl->where = path;
    int err = 0;
    // ZIP_CHECKCONS adds consistency checks on the archive, so a damaged structure fails here
    // instead of at a later read.
    impl->archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (impl->archive == nullptr) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        Log::Error("AssetBundle: cannot open " + path + ": " + zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return nullptr;
    }
    return Open(std::move(impl), path);
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::string bytes) {
    auto impl = std::make_unique<Impl>();
    impl->where = "memory";
    impl->memory = std::move(bytes);
    zip_error_t ze;
    zip_error_init(&ze);
    // The 0 tells libzip not to free the buffer, which impl->memory owns. Impl stays on the heap
    // when its unique_ptr moves, so the address given here remains valid.
    zip_source_t* src = zip_source_buffer_create(impl->memory.data(), impl->memory.size(), 0, &ze);
    if (src != nullptr) impl->archive = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &ze);
    if (impl->archive == nullptr) {
        Log::Error(std::string("AssetBundle: cannot open bundle bytes: ") + zip_error_strerror(&ze));
        // A successful open takes over the source; after a failed one it is still ours and must be
        // freed.
        if (src != nullptr) zip_source_free(src);
        zip_error_fini(&ze);
        return nullptr;
    }
    zip_error_fini(&ze);
    return Open(std::move(impl), "memory");
}

// Takes ownership of the archive through impl: each failing return destroys impl and so closes the
// archive. Registration comes last, so a rejected bundle leaves no trace in the shared lists.
std::shared_ptr<AssetBundle> AssetBundle::Open(std::unique_ptr<Impl> impl, const std::string& where) {
    auto fail = [&](const std::string& why) {
        Log::Error("AssetBundle " + where + ": " + why);
        return nullptr;
    };
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(impl->archive, "bundle.json", 0, &st) != 0) return fail("no bundle.json");
    // 16u << 20 is 16777216 bytes, far below the limit in Read, and is checked before the text is
    // loaded and parsed.
    if ((st.valid & ZIP_STAT_SIZE) && st.size > kMaxDescriptionBytes) return fail("bundle.json is too large");
    auto text = impl->Read("bundle.json");
    if (!text) return fail("bundle.json cannot be read");
    std::string why;
    const auto parsed = ParseJson(*text, &why);
    if (!parsed) return fail("bundle.json: " + why);
    const nlohmann::json& doc = *parsed;
    if (!doc.is_object()) return fail("bundle.json is not a JSON object");
    auto nameIt = doc.find("name");
    if (nameIt == doc.end() || !nameIt->is_string() || nameIt->get<std::string>().empty()) {
        return fail("bundle.json has no name");
    }
    const std::string name = nameIt->get<std::string>();
    std::vector<std::string> deps;
    if (auto d = doc.find("dependencies"); d != doc.end()) {
        if (!d->is_array()) return fail("\"dependencies\" is not a list");
        for (const auto& dep : *d) {
            if (!dep.is_string()) return fail("a dependency is not a name");
            deps.push_back(dep.get<std::string>());
        }
    }
    auto assets = doc.find("assets");
    if (assets != doc.end() && !assets->is_array()) return fail("\"assets\" is not a list");
    if (assets != doc.end()) {
        for (const auto& a : *assets) {
            if (!a.is_object() || !a.contains("name") || !a["name"].is_string() || !a.contains("type") ||
                !a["type"].is_string()) {
                return fail("an asset without a name or a type");
            }
            // The whole JSON object is kept as the description, so a loader can read fields that
            // aren't checked here.
            impl->assets.push_back({a["name"].get<std::string>(), a["type"].get<std::string>(), a, nullptr});
        }
    }
    // A manifest bundle carries its manifest in bundle.json; it is served as the asset of that name.
    if (auto m = doc.find("manifest"); m != doc.end()) {
        nlohmann::json entry = {{"name", "AssetBundleManifest"}, {"type", "AssetBundleManifest"}, {"manifest", *m}};
        // Added after the listed assets. Lookups take the first match, so a listed asset of the
        // same name and type would come before it.
        impl->assets.push_back({"AssetBundleManifest", "AssetBundleManifest", std::move(entry), nullptr});
    }
    if (LoadedNames().count(name) != 0) {
        return fail("The AssetBundle '" + name +
                    "' can't be loaded because another AssetBundle with the same files is already loaded.");
    }
    impl->registered = true;
    // Must be owned by a shared_ptr, since LoadAsset and FindLoadedWith get references to the
    // bundle from itself.
    auto bundle = std::make_shared<AssetBundle>(std::move(impl));
    bundle->name_ = name;
    bundle->dependencies_ = std::move(deps);
    LoadedNames().insert(name);
    LoadedBundles().push_back(bundle.get());
    return bundle;
}

bool AssetBundle::Contains(const std::string& assetName) const {
    if (unloaded_) return false;
    return std::any_of(impl_->assets.begin(), impl_->assets.end(),
                       [&](const AssetEntry& e) { return e.name == assetName; });
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> out;
    if (unloaded_) return out;
    for (const auto& e : impl_->assets) {
        if (std::find(out.begin(), out.end(), e.name) == out.end()) out.push_back(e.name);
    }
    return out;
}

AssetPtr AssetBundle::LoadAsset(const std::string& assetName, const std::string& type) {
    if (unloaded_) {
        Log::Error("AssetBundle " + name_ + " is unloaded: cannot load " + assetName);
        return nullptr;
    }
    // With a type given, both name and type must match, so a texture and a sprite can share a
    // name; without one, the first entry of that name wins.
    const bool anyType = type.empty() || type == "Object";
    auto it = std::find_if(impl_->assets.begin(), impl_->assets.end(), [&](const AssetEntry& e) {
        return e.name == assetName && (anyType || e.type == type);
    });
    if (it == impl_->assets.end()) {
        Log::Error("AssetBundle " + name_ + " has no asset " + assetName + (anyType ? "" : " of type " + type));
        return nullptr;
    }
    // Repeated loads return the same object, so callers share one instance.
    if (it->loaded) return it->loaded;
    // A failure is remembered: later calls return null without running the loader or logging
    // again.
    if (it->failed) return nullptr;
    const AssetLoader* loader = AssetTypes::Find(it->type);
    if (loader == nullptr) {
        Log::Error("AssetBundle " + name_ + ": no loader for the type " + it->type + " of " + assetName);
        it->failed = true;
        return nullptr;
    }
    // The callback for other assets holds only a weak reference, so it doesn't keep the bundle
    // alive and gives null once the bundle is gone.
    std::weak_ptr<AssetBundle> weak = weak_from_this();
    AssetLoadContext ctx{it->description, it->name,
                         [this](const std::string& file) { return impl_->Read(file); },
                         [weak](const std::string& name, const std::string& t) -> AssetPtr {
                             auto self = weak.lock();
                             return self ? self->LoadAsset(name, t) : nullptr;
                         }};
    // Loading may load other assets of this bundle (a sprite's texture); find the entry again afterwards.
    const std::size_t index = static_cast<std::size_t>(it - impl_->assets.begin());
    AssetPtr asset = (*loader)(ctx);
    auto& entry = impl_->assets[index];
    if (!asset) {
        Log::Error("AssetBundle " + name_ + ": " + assetName + " does not load");
        entry.failed = true;
        return nullptr;
    }
    entry.loaded = asset;
    return asset;
}

std::vector<AssetPtr> AssetBundle::LoadAllAssets(const std::string& type) {
    std::vector<AssetPtr> out;
    if (unloaded_) return out;
    const bool anyType = type.empty() || type == "Object";
    for (std::size_t i = 0; i < impl_->assets.size(); ++i) {
        const auto e = impl_->assets[i];
        if (!anyType && e.type != type) continue;
        // Passing the entry's own type matters when all types are wanted: a texture and a sprite
        // both named "icon" each load, where the name alone would give the first one twice. Assets
        // that fail are left out.
        if (auto a = LoadAsset(e.name, e.type)) out.push_back(std::move(a));
    }
    return out;
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    if (unloaded_) return;
    // Set first, so a repeated call does nothing and the destructor leaves the shared lists alone.
    unloaded_ = true;
    LoadedNames().erase(name_);
    std::erase(LoadedBundles(), this);
    for (auto& e : impl_->assets) {
        if (unloadAllLoadedObjects && e.loaded) e.loaded->MarkUnloaded();
        // Drops only the bundle's own reference; an asset held elsewhere lives on.
        e.loaded.reset();
    }
    if (impl_->archive != nullptr) {
        // Must come before the memory is cleared, because an archive opened from memory reads from
        // those bytes.
        zip_discard(impl_->archive);
        impl_->archive = nullptr;
    }
    impl_->memory.clear();
}

std::vector<std::string> AssetBundle::GetAllLoadedAssetBundleNames() {
    // The set is ordered, so the names come out sorted, not in load order.
    return {LoadedNames().begin(), LoadedNames().end()};
}

std::shared_ptr<AssetBundle> AssetBundle::FindLoadedWith(const std::string& assetName, const std::string& type) {
    for (AssetBundle* b : LoadedBundles()) {
        for (const auto& e : b->impl_->assets) {
            if (e.name == assetName && e.type == type) return b->shared_from_this();
        }
    }
    return nullptr;
}

void AssetBundle::UnloadAllAssetBundles(bool unloadAllObjects) {
    // Works on a copy, since each Unload erases its bundle from the list being walked.
    const auto bundles = LoadedBundles();
    for (AssetBundle* b : bundles) b->Unload(unloadAllObjects);
}

// With false, assets that are still held elsewhere keep their data after the reset.
void AssetBundle::ResetStatics() { UnloadAllAssetBundles(false); }

}  // namespace engine
