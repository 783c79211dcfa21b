// Material property look-ups.
#include "engine/ui/Material.h"

#include "engine/image/Texture2D.h"

namespace engine {

// Looks properties up by name in one map per kind, using find so that asking for a missing name
// adds no entry. The kinds are independent: one name can hold both a float and a colour.
float Material::GetFloat(const std::string& name) const {
    const auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}

Vector4 Material::GetVector(const std::string& name) const {
    const auto it = vectors_.find(name);
    return it == vectors_.end() ? Vector4{} : it->second;
}

Color Material::GetColor(const std::string& name) const {
    const auto it = colors_.find(name);
    return it == colors_.end() ? Color::white() : it->second;
}

std::shared_ptr<Texture2D> Material::GetTexture(const std::string& name) const {
    const auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second;
}

bool Material::HasProperty(const std::string& name) const {
    // A texture stored as null still counts as present.
    return floats_.count(name) || vectors_.count(name) || colors_.count(name) || textures_.count(name);
}

}  // namespace engine
