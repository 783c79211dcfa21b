// ImageTest: the colour, time, HMAC and texture-scaling helpers of the test scenes. At start it colours
// rightImage "#10219A", logs the current time with its ticks and logs the HMAC-SHA256 of a test text.
// Sizes are in pixels; source pixels are read row by row from the bottom row. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/image/Texture2D.h"
#include "engine/ui/Image.h"

#include <memory>
#include <optional>
#include <string>

namespace bingo {

class ImageTest : public engine::Cloneable<ImageTest> {
public:
    // Test values of this component only; they sign nothing else.
    static constexpr const char* kTestText =
        "Hello, this is my message. It is signed with a fixed test key to show the HMAC-SHA256 of a text of the "
        "test scene; the result is logged as hexadecimal text";
    static constexpr const char* kTestKey = "TestKey2026abc";

    engine::Ref<engine::Image> leftImage, rightImage;
    std::shared_ptr<engine::Texture2D> leftTexture, rightTexture;

    ImageTest() { SetReceivesUpdates(false); }
    ImageTest(const ImageTest&) = default;
    void RemapReferences(const engine::CloneMap& map) override;

    void TextFor();
    // A rectangle cut out with bilinear sampling; width and height clamped to what the source holds from
    // the start point, the result ceil(width) x ceil(height). Null, logged, for an empty source.
    static std::shared_ptr<engine::Texture2D> ScaleTextureCutOut(const engine::Texture2D* texture, float startX,
                                                                 float startY, float width, float height);
    // Nearest-neighbour scaling to width x height. Null, logged, for an empty source or a size below 1.
    static std::shared_ptr<engine::Texture2D> CreateThumbnail(const engine::Texture2D* texture, int width, int height);
    // Bilinear to fit the aspect ratio of the source into width or height.
    static std::shared_ptr<engine::Texture2D> ScaleMinTexture(const engine::Texture2D* texture, int width, int height);
    static std::shared_ptr<engine::Texture2D> Bilinear(const engine::Texture2D* texture, int width, int height);

    // "#RRGGBB" or "#RRGGBBAA"; none for other text.
    static std::optional<engine::Color> ParseHtmlColor(const std::string& text);

protected:
    void Start() override;
};

}  // namespace bingo
