// The registry of loadable asset types by name: how a bundle or the resources folder turns an entry
// (its description and its file's bytes) into an asset. Built-in: Texture2D, Sprite, TextAsset,
// GameObject (view templates) and AssetBundleManifest; the engine's media assets (AudioClip, Font,
// Material, see engine/ui/MediaAssets.h) come with RegisterUiTemplateTypes, which the look-ups call first.
// Other asset classes register their own loader from their own .cpp file, e.g.
//   namespace { const bool kRegistered = engine::AssetTypes::Register("Video", {".mp4"}, &LoadVideo); }
#pragma once

#include "engine/assets/Asset.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// What a loader gets: the entry ({"name", "type", "file", ...}) and access to its source's files and
// assets. Main thread.
struct AssetLoadContext {
    const nlohmann::json& entry;
    std::string name;
    // Bytes of a file of the same source (bundle or resources folder), none when missing or refused.
    std::function<std::optional<std::string>(const std::string& file)> readFile;
    // Another asset of the same source by name and type (null when missing).
    std::function<AssetPtr(const std::string& name, const std::string& type)> loadAsset;

    // The entry's "file" read through readFile; none (with a logged error) when missing.
    std::optional<std::string> ReadEntryFile() const;
};

// Returns the asset, or null after logging why.
using AssetLoader = std::function<AssetPtr(const AssetLoadContext&)>;

class AssetTypes {
public:
    // Registers type with the file name endings that hold it (used by the resources folder and the
    // packer). The first registration of a type wins; a second one is ignored with a warning. Returns true
    // so that it can initialise a static.
    static bool Register(const std::string& type, std::vector<std::string> extensions, AssetLoader loader);
    static const AssetLoader* Find(const std::string& type);
    // Registered types whose endings match the file name, in registration order.
    static std::vector<std::string> TypesForFile(const std::string& fileName);
    // The registered ending that the file name carries (the longest), or "".
    static std::string ExtensionOf(const std::string& fileName);
    static const std::vector<std::string>& ExtensionsOf(const std::string& type);
};

// A text or binary file as an asset.
class TextAsset : public Asset {
public:
    static constexpr const char* kAssetType = "TextAsset";
    explicit TextAsset(std::string bytes = {}) : bytes_(std::move(bytes)) {}
    const char* TypeName() const override { return kAssetType; }
    const std::string& text() const { return bytes_; }
    const std::string& bytes() const { return bytes_; }

protected:
    void ReleaseContents() override { bytes_.clear(); }

private:
    std::string bytes_;
};

}  // namespace engine
