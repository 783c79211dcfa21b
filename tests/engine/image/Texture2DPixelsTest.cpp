// Float colour access, the format and readable tags, and the readable copy of a texture.
#include "engine/image/Texture2D.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using engine::Color;
using engine::Color32;
using engine::Texture2D;
using engine::TextureFormat;

// Writes float colours, which are stored as bytes, and reads them back in both forms. A second
// test shows what a texture refuses once it is marked unreadable.
TEST(Texture2DPixelsTest, FloatReadsAndWritesRoundTripThroughBytes) {
    Texture2D t(2, 1);
    ASSERT_TRUE(t.SetPixels(std::vector<Color>{{1.0f, 0.5f, 0.0f, 1.0f}, {2.0f, -1.0f, 0.2f, 0.0f}}));
    // 0.5 x 255 = 127.5 is stored as 128.
    EXPECT_EQ(t.GetPixel(0, 0), (Color32{255, 128, 0, 255}));
    EXPECT_EQ(t.GetPixel(1, 0), (Color32{255, 0, 51, 0}));  // out-of-range floats clamp
    const std::vector<Color> back = t.GetPixels();
    ASSERT_EQ(back.size(), 2u);
    // The float comes from the stored byte, so 0.5 returns as 128 / 255, about 0.502.
    EXPECT_FLOAT_EQ(back[0].g, 128 / 255.0f);
    EXPECT_FLOAT_EQ(t.GetPixelFloat(1, 0).b, 51 / 255.0f);
    EXPECT_FALSE(t.SetPixels(std::vector<Color>(3)));  // wrong count: ignored
    EXPECT_EQ(t.GetPixel(0, 0), (Color32{255, 128, 0, 255}));
}

TEST(Texture2DPixelsTest, AnUnreadableTextureRefusesReadsAndEncodingUntilDuplicated) {
    testsupport::LogCapture log(true);
    Texture2D t(3, 2, TextureFormat::BGRA32, true);
    EXPECT_EQ(t.format(), TextureFormat::BGRA32);
    EXPECT_TRUE(t.mipmap());
    // Marks one pixel off the origin, so the copy can be checked for content and position.
    t.SetPixel(2, 1, {10, 20, 30, 40});
    t.SetReadable(false);
    EXPECT_TRUE(t.GetPixels().empty());
    EXPECT_TRUE(t.EncodeToJPG().empty());
    EXPECT_TRUE(t.EncodeToPNG().empty());
    // At least one error for each of the three refused calls.
    EXPECT_GE(log.Count(engine::LogType::Error), 3u);

    auto copy = t.Duplicate();
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isReadable());
    // The copy doesn't take over the source's BGRA32 format, mipmap flag or unreadable state; only
    // size and pixels carry over.
    EXPECT_EQ(copy->format(), TextureFormat::RGBA32);
    EXPECT_FALSE(copy->mipmap());
    EXPECT_EQ(copy->width(), 3);
    EXPECT_EQ(copy->height(), 2);
    EXPECT_EQ(copy->GetPixel(2, 1), (Color32{10, 20, 30, 40}));
    EXPECT_FALSE(copy->EncodeToJPG().empty());
    // A deep copy: writing the copy leaves the source alone.
    copy->SetPixel(2, 1, {});
    // Reading a single pixel still works on the unreadable source, unlike the block read above.
    EXPECT_EQ(t.GetPixel(2, 1), (Color32{10, 20, 30, 40}));
}

}  // namespace
