// RGBA textures: pixels in memory (row 0 is the bottom row), PNG and JPEG decoding, JPEG and PNG encoding.
#pragma once

#include "engine/assets/Asset.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr Color32() = default;
    constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    friend bool operator==(const Color32&, const Color32&) = default;
};

// The pixel layout a texture was made with; pixels are held as RGBA either way, the tag travels with copies.
enum class TextureFormat { RGBA32, BGRA32 };

class Texture2D : public Asset {
public:
    // Largest accepted decoded size: an image claiming more pixels is refused before any allocation.
    static constexpr int kMaxDimension = 16384;
    static constexpr std::uint64_t kMaxPixels = 64ull * 1024 * 1024;

    Texture2D() = default;
    // A texture of width x height transparent black pixels; sizes are clamped to 0..kMaxDimension.
    Texture2D(int width, int height);
    Texture2D(int width, int height, TextureFormat format, bool mipChain);

    static constexpr const char* kAssetType = "Texture2D";
    const char* TypeName() const override { return kAssetType; }

    int width() const { return width_; }
    int height() const { return height_; }

    // Out-of-range coordinates read transparent black and writes are ignored.
    Color32 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color32 color);
    // Row-major from the bottom row, width * height entries.
    const std::vector<Color32>& GetPixels32() const { return pixels_; }
    // Ignored (false) unless pixels holds exactly width * height entries.
    bool SetPixels32(const std::vector<Color32>& pixels);
    // A block of the texture; empty when the block does not lie inside the texture.
    std::vector<Color32> GetPixels(int x, int y, int blockWidth, int blockHeight) const;
    bool SetPixels(int x, int y, int blockWidth, int blockHeight, const std::vector<Color32>& pixels);
    // Resizes to width x height transparent black pixels.
    void Reinitialize(int width, int height);

    TextureFormat format() const { return format_; }
    bool mipmap() const { return mipmap_; }
    // A texture made unreadable (as pictures from the gallery or a social SDK come) refuses pixel reads and
    // encoding with a logged error; Duplicate gives the readable copy.
    bool isReadable() const { return readable_; }
    void SetReadable(bool readable) { readable_ = readable; }

    // Every pixel as RGBA floats 0..1, row-major from the bottom row; empty (logged) when not readable.
    std::vector<Color> GetPixels() const;
    // Writes every pixel (floats clamped to 0..1 and rounded); false unless width * height entries.
    bool SetPixels(const std::vector<Color>& pixels);
    // One pixel as floats; out of range reads transparent black.
    Color GetPixelFloat(int x, int y) const;
    // A readable deep copy of the same size, RGBA32, no mipmaps: what drawing into a render target and
    // reading it back gives. Works on unreadable textures too.
    std::shared_ptr<Texture2D> Duplicate() const;

    // Pixels live only in memory; Apply counts uploads so that callers can be checked for it.
    void Apply() { ++applyCount_; }
    int applyCount() const { return applyCount_; }
    int anisoLevel = 1;

    // Decodes PNG or JPEG bytes (detected by signature) into this texture, replacing its size and pixels.
    // Corrupt, truncated, unknown or oversized data: false with a logged error, texture unchanged.
    bool LoadImage(const std::uint8_t* data, std::size_t size);
    bool LoadImage(const std::string& bytes) {
        return LoadImage(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    // Encodes as baseline JPEG at quality 1..100 (clamped); alpha is dropped. Empty for an empty texture.
    std::vector<std::uint8_t> EncodeToJPG(int quality = 75) const;
    // Encodes as 8-bit RGBA PNG. Empty for an empty texture.
    std::vector<std::uint8_t> EncodeToPNG() const;

protected:
    void ReleaseContents() override;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Color32> pixels_;
    int applyCount_ = 0;
    TextureFormat format_ = TextureFormat::RGBA32;
    bool mipmap_ = false;
    bool readable_ = true;
};

}  // namespace engine
