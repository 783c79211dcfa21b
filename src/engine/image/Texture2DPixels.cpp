// Float colour access, the format and readable tags, and the readable copy of a texture.
#include "engine/core/Log.h"
#include "engine/image/Texture2D.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

Color ToFloat(Color32 c) {
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

// The range checks come before the cast, so the rounded value stays within 0..255 and the byte
// can't wrap. Rounds to nearest: 0.5 gives 127.5, stored as 128.
std::uint8_t ToByte(float v) {
    if (!(v > 0.0f)) return 0;  // also not-a-number
    if (v >= 1.0f) return 255;
    return static_cast<std::uint8_t>(std::lround(v * 255.0f));
}

}  // namespace

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain)
    : format_(format), mipmap_(mipChain) {
    Reinitialize(width, height);
}

std::vector<Color> Texture2D::GetPixels() const {
    if (!readable_) {
        Log::Error("Texture2D.GetPixels: texture '" + name() + "' is not readable");
        return {};
    }
    std::vector<Color> out;
    out.reserve(pixels_.size());
    for (const Color32& c : pixels_) out.push_back(ToFloat(c));
    return out;
}

bool Texture2D::SetPixels(const std::vector<Color>& pixels) {
    // The sizes are compared before the first write, so a mismatch leaves the old pixels whole.
    // Unlike the reads, writing doesn't look at readable_.
    if (pixels.size() != pixels_.size()) return false;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const Color& c = pixels[i];
        pixels_[i] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
    }
    return true;
}

Color Texture2D::GetPixelFloat(int x, int y) const {
    if (!readable_) {
        Log::Error("Texture2D.GetPixel: texture '" + name() + "' is not readable");
        return Color::clear();
    }
    return ToFloat(GetPixel(x, y));
}

// Starts from a default texture, which is already RGBA32, readable and without mipmaps, then takes
// over size, pixels and name. pixels_ is copied directly because GetPixels would refuse an
// unreadable source. anisoLevel and the apply count stay at their defaults.
std::shared_ptr<Texture2D> Texture2D::Duplicate() const {
    auto copy = std::make_shared<Texture2D>();
    copy->width_ = width_;
    copy->height_ = height_;
    copy->pixels_ = pixels_;
    copy->SetName(name());
    return copy;
}

}  // namespace engine
