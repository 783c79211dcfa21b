// The image, time and HMAC helpers of the test scenes.
#include "debug/ImageTest.h"

#include "engine/core/Hmac.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace bingo {

namespace {

// Scales textures on the CPU, parses HTML colours and, at start, logs a time and a message
// authentication code. The texture methods first ask Usable, which logs and refuses bad input,
// then fill a new texture pixel by pixel and call Apply after the last one. Blending goes through
// ColorF, so values are rounded to bytes only once, at the end. ScaleMinTexture just works out a
// size and leaves the sampling to Bilinear. The source is only read, and the result is a new
// shared texture.
struct ColorF {
    float r, g, b, a;
};

ColorF ToFloat(engine::Color32 c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }

// Clamping comes first so that a value outside 0 to 1 cannot wrap around in the byte. 0.5 gives
// 127.5, which lround takes to 128.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

engine::Color32 ToColor32(ColorF c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

ColorF Lerp(ColorF a, ColorF b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The pixel at index; past the end, the last pixel.
engine::Color32 PixelAt(const std::vector<engine::Color32>& pixels, long long index) {
    if (index < 0) index = 0;
    // An empty vector would leave the index at -1 here, so callers must have passed Usable first.
    if (index >= static_cast<long long>(pixels.size())) index = static_cast<long long>(pixels.size()) - 1;
    return pixels[static_cast<std::size_t>(index)];
}

bool Usable(const engine::Texture2D* texture, int width, int height, const char* what) {
    // The null test has to stay first, since the others read through the pointer.
    if (!texture || texture->width() < 1 || texture->height() < 1 || texture->GetPixels32().empty()) {
        engine::Log::Error(std::string("ImageTest.") + what + ": 没有图片");
        return false;
    }
    if (width < 1 || height < 1) {
        engine::Log::Error(std::string("ImageTest.") + what + ": 尺寸不对 " + std::to_string(width) + "x" +
                           std::to_string(height));
        return false;
    }
    return true;
}

// Round half to even, as the engine's integer rounding does.
int RoundToInt(double v) { return static_cast<int>(std::nearbyint(v)); }

std::string UtcText(const engine::DateTime& t) {
    // The tick count is moved to the Unix epoch and cut down to whole seconds, so fractions of a
    // second are missing from the text.
    const std::time_t seconds = static_cast<std::time_t>((t.Ticks - engine::DateTime::UnixEpochTicks) /
                                                         engine::DateTime::TicksPerSecond);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

}  // namespace

// Only the two image references are remapped; leftTexture and rightTexture are shared pointers, so
// a copy goes on sharing the textures of its source.
void ImageTest::RemapReferences(const engine::CloneMap& map) {
    leftImage = map.Map(leftImage);
    rightImage = map.Map(rightImage);
}

std::optional<engine::Color> ImageTest::ParseHtmlColor(const std::string& text) {
    // The length test guards text[0] and also ensures complete digit pairs: 7 characters hold
    // three pairs, 9 hold four.
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
    // Alpha keeps this 1 when the text has only three pairs.
    float channels[4] = {1, 1, 1, 1};
    for (std::size_t i = 1, k = 0; i < text.size(); i += 2, ++k) {
        int value = 0;
        for (std::size_t j = i; j < i + 2; ++j) {
            const char c = text[j];
            int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0) return std::nullopt;
            // The high digit comes first: "9A" gives 9, then 9 * 16 + 10 = 154, which becomes
            // about 0.604 as a channel.
            value = value * 16 + digit;
        }
        channels[k] = value / 255.0f;
    }
    return engine::Color{channels[0], channels[1], channels[2], channels[3]};
}

void ImageTest::Start() {
    // The result is dereferenced unchecked because this literal parses; another text here must
    // keep to the accepted form.
    if (auto* image = rightImage.get()) image->SetColor(*ParseHtmlColor("#10219A"));
    const engine::DateTime now = engine::WallClock::UtcNow();
    // An offset of 480 minutes adds 28800 seconds' worth of ticks. The 60LL makes the product
    // 64-bit.
    const engine::DateTime local{now.Ticks + engine::WallClock::UtcOffsetMinutes() * 60LL * engine::DateTime::TicksPerSecond};
    engine::Log::Info("dateTime:" + UtcText(now) + "  dateTime.Ticks:" + std::to_string(now.Ticks) +
                      "  dateTime.ToLocalTime().Ticks:" + std::to_string(local.Ticks));
    const engine::Sha256Mac mac = engine::HmacSha256(kTestKey, kTestText);
    engine::Log::Info(std::string("Data: ") + kTestText);
    engine::Log::Info("MAC: " + engine::ToHex(mac));
    engine::Log::Info("macBytes.Length: " + std::to_string(mac.size()));
}

void ImageTest::TextFor() {
    for (int m = 0; m < 4; ++m) engine::Log::Info("37行 第二循环 m:" + std::to_string(m));
}

std::shared_ptr<engine::Texture2D> ImageTest::ScaleTextureCutOut(const engine::Texture2D* texture, float startX,
                                                                 float startY, float width, float height) {
    // The 1 x 1 only satisfies the size test of Usable; the requested size is limited by the
    // clamps below instead.
    if (!Usable(texture, 1, 1, "ScaleTextureCutOut")) return nullptr;
    const int sw = texture->width(), sh = texture->height();
    // With a source 100 wide, startX 80.5 and width 50, 19.5 remain and the result is 20 pixels
    // wide. A start beyond the edge leaves 0, and the inner max keeps the upper bound of the clamp
    // from falling below its lower one.
    width = std::clamp(width, 0.0f, std::max(static_cast<float>(sw) - startX, 0.0f));
    height = std::clamp(height, 0.0f, std::max(static_cast<float>(sh) - startY, 0.0f));
    const int w = static_cast<int>(std::ceil(width)), h = static_cast<int>(std::ceil(height));
    auto result = std::make_shared<engine::Texture2D>(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float px = static_cast<float>(x) + startX, py = static_cast<float>(y) + startY;
            const int x0 = std::clamp(static_cast<int>(std::floor(px)), 0, sw - 1);
            const int y0 = std::clamp(static_cast<int>(std::floor(py)), 0, sh - 1);
            // On the last column or row the neighbour is the pixel itself, so the edge colour is
            // blended with itself instead of reading outside the source.
            const int x1 = std::min(sw - 1, x0 + 1), y1 = std::min(sh - 1, y0 + 1);
            const float fx = px - static_cast<float>(x0), fy = py - static_cast<float>(y0);
            const ColorF c00 = ToFloat(texture->GetPixel(x0, y0)), c10 = ToFloat(texture->GetPixel(x1, y0));
            const ColorF c01 = ToFloat(texture->GetPixel(x0, y1)), c11 = ToFloat(texture->GetPixel(x1, y1));
            // The four weights add up to 1, so a plain area keeps its colour. With fx 0.25 and fy
            // 0.5 they are 0.375, 0.125, 0.375 and 0.125.
            const float w00 = (1 - fx) * (1 - fy), w10 = fx * (1 - fy), w01 = (1 - fx) * fy, w11 = fx * fy;
            const ColorF c{c00.r * w00 + c10.r * w10 + c01.r * w01 + c11.r * w11,
                           c00.g * w00 + c10.g * w10 + c01.g * w01 + c11.g * w11,
                           c00.b * w00 + c10.b * w10 + c01.b * w01 + c11.b * w11,
                           c00.a * w00 + c10.a * w10 + c01.a * w01 + c11.a * w11};
            result->SetPixel(x, y, ToColor32(c));
        }
    }
    result->anisoLevel = 2;
    result->Apply();
    return result;
}

std::shared_ptr<engine::Texture2D> ImageTest::CreateThumbnail(const engine::Texture2D* texture, int width, int height) {
    if (!Usable(texture, width, height, "CreateThumbnail")) return nullptr;
    const auto& pixels = texture->GetPixels32();
    const int sw = texture->width(), sh = texture->height();
    auto result = std::make_shared<engine::Texture2D>(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The cast makes the division a floating-point one; as integers x / width would be 0
            // throughout. Pixel 1 of 2 from a source 4 wide reads column 2.
            const int sx = RoundToInt(static_cast<double>(x) / width * sw);
            const int sy = RoundToInt(static_cast<double>(y) / height * sh);
            // Pixels lie row after row, so column 2 of row 1 in a source 4 wide is index 6. The
            // wide type keeps the product from overflowing int.
            result->SetPixel(x, y, PixelAt(pixels, sx + static_cast<long long>(sy) * sw));
        }
    }
    result->Apply();
    return result;
}

std::shared_ptr<engine::Texture2D> ImageTest::ScaleMinTexture(const engine::Texture2D* texture, int width, int height) {
    if (!Usable(texture, width, height, "ScaleMinTexture")) return nullptr;
    const double ratio = static_cast<double>(texture->width()) / texture->height();
    // The longer side of the source decides which requested size is used; the other is derived.
    // 200x100 into 50x50 gives 50x25, and 100x200 gives 25x50. A very long, thin source can round
    // the derived side to 0, which Bilinear then logs and answers with null.
    if (texture->width() < texture->height()) return Bilinear(texture, RoundToInt(ratio * height), height);
    return Bilinear(texture, width, RoundToInt(width / ratio));
}

std::shared_ptr<engine::Texture2D> ImageTest::Bilinear(const engine::Texture2D* texture, int width, int height) {
    if (!Usable(texture, width, height, "Bilinear")) return nullptr;
    const auto& pixels = texture->GetPixels32();
    const int sw = texture->width(), sh = texture->height();
    auto result = std::make_shared<engine::Texture2D>(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Scaling by sw - 1 keeps the position below the last column, as x / width stays under
            // 1: with sw 5 and width 4, x = 3 lands on 3.
            const double sx = static_cast<double>(x) / width * (sw - 1);
            const double sy = static_cast<double>(y) / height * (sh - 1);
            const long long base = RoundToInt(sx) + static_cast<long long>(RoundToInt(sy)) * sw;
            const float fx = static_cast<float>(sx - std::floor(sx)), fy = static_cast<float>(sy - std::floor(sy));
            const ColorF top = Lerp(ToFloat(PixelAt(pixels, base)), ToFloat(PixelAt(pixels, base + 1)), fx);
            const ColorF bottom = Lerp(ToFloat(PixelAt(pixels, base + sw)), ToFloat(PixelAt(pixels, base + sw + 1)), fx);
            // The two rows are already blended along x; this blends them along y, still in floats.
            result->SetPixel(x, y, ToColor32(Lerp(top, bottom, fy)));
        }
    }
    result->Apply();
    return result;
}

}  // namespace bingo
