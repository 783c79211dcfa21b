// engine::Material: a shader name and named properties (floats, vectors, colours, textures) as data.
// Graphics share a material; Instantiate-like copies are plain copies.
#pragma once

#include "engine/assets/Asset.h"
#include "engine/core/Math.h"

#include <map>
#include <memory>
#include <string>

namespace engine {

// Stores shader properties by name in four maps, one per value type, which the setters overwrite
// and the getters read with a default for absent names. Integers share the float map, and the main
// colour and texture are ordinary entries under fixed names, so both ways of access see the same
// value.
class Texture2D;

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr bool operator==(const Vector4&) const = default;
};

class Material : public Asset {
public:
    Material() = default;
    explicit Material(std::string shaderName) : shader(std::move(shaderName)) {}
    // The copy gets its own maps, but the texture pointers in them still refer to the same
    // Texture2D objects.
    Material(const Material& other) = default;
    static constexpr const char* kAssetType = "Material";
    const char* TypeName() const override { return kAssetType; }

    std::string shader;

    void SetFloat(const std::string& name, float value) { floats_[name] = value; }
    // Goes through a float, so whole numbers are exact only up to 16777216 in size; 16777217 reads
    // back as 16777216.
    void SetInt(const std::string& name, int value) { floats_[name] = static_cast<float>(value); }
    void SetVector(const std::string& name, Vector4 value) { vectors_[name] = value; }
    void SetColor(const std::string& name, Color value) { colors_[name] = value; }
    void SetTexture(const std::string& name, std::shared_ptr<Texture2D> texture) { textures_[name] = std::move(texture); }

    // Missing properties read as 0, a zero vector, white or null.
    float GetFloat(const std::string& name) const;
    // Truncates towards zero: a float set to 2.7 reads as 2, and -2.7 as -2.
    int GetInt(const std::string& name) const { return static_cast<int>(GetFloat(name)); }
    Vector4 GetVector(const std::string& name) const;
    Color GetColor(const std::string& name) const;
    std::shared_ptr<Texture2D> GetTexture(const std::string& name) const;
    bool HasProperty(const std::string& name) const;

    // The main colour ("_Color") and texture ("_MainTex").
    Color color() const { return GetColor("_Color"); }
    void SetColor(Color c) { SetColor("_Color", c); }
    std::shared_ptr<Texture2D> mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture2D> t) { SetTexture("_MainTex", std::move(t)); }

    const std::map<std::string, float>& floats() const { return floats_; }
    const std::map<std::string, Vector4>& vectors() const { return vectors_; }
    const std::map<std::string, Color>& colors() const { return colors_; }

private:
    std::map<std::string, float> floats_;
    std::map<std::string, Vector4> vectors_;
    std::map<std::string, Color> colors_;
    // shared_ptr accepts an incomplete type here, so the forward declaration of Texture2D is
    // enough for this header.
    std::map<std::string, std::shared_ptr<Texture2D>> textures_;
};

}  // namespace engine
