// Base of every loadable asset (textures, sprites, text assets, view templates, clips, ...): a name, a type
// name used by bundle look-ups, and an unloaded state that bundles set when they unload their objects.
#pragma once

#include <memory>
#include <string>

namespace engine {

class Asset {
public:
    virtual ~Asset() = default;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // The type name that bundle look-ups match ("Texture2D", "Sprite", "TextAsset", "GameObject", ...).
    virtual const char* TypeName() const = 0;

    // Set by AssetBundle::Unload(true): the asset's contents are released and it reads as gone.
    bool isUnloaded() const { return unloaded_; }
    void MarkUnloaded() {
        unloaded_ = true;
        ReleaseContents();
    }

protected:
    // Frees the asset's data (pixels, bytes, ...) when its bundle unloads it.
    virtual void ReleaseContents() {}

private:
    std::string name_;
    bool unloaded_ = false;
};

using AssetPtr = std::shared_ptr<Asset>;

// Casts an asset to a concrete type; null when the asset is null or of another type.
template <typename T>
std::shared_ptr<T> AssetCast(const AssetPtr& asset) {
    return std::dynamic_pointer_cast<T>(asset);
}

}  // namespace engine
