// Texture pixels, PNG and JPEG round trips, bad image data, and sprites.
#include "engine/image/Sprite.h"
#include "engine/image/Texture2D.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>

namespace {

using engine::Color32;
using engine::Texture2D;

// A texture whose pixel (x, y) encodes its own coordinates, so that flips and offsets show.
Texture2D Gradient(int w, int h) {
    // Red runs from 0 to 255 along x and green along y. With a width of 17, x = 1 gives 255 / 16 =
    // 15. The max in the divisor avoids a division by zero when a side is one pixel long.
    Texture2D t(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t.SetPixel(x, y, Color32{static_cast<std::uint8_t>(x * 255 / std::max(1, w - 1)),
                                     static_cast<std::uint8_t>(y * 255 / std::max(1, h - 1)), 128, 255});
    return t;
}

TEST(Texture2DTest, PixelsOutsideReadBlackAndIgnoreWrites) {
    Texture2D t(4, 3);
    t.SetPixel(4, 0, Color32{1, 2, 3, 4});
    t.SetPixel(-1, 0, Color32{1, 2, 3, 4});
    // Also shows that the write to x = 4 above didn't land anywhere it could be read back.
    EXPECT_EQ(t.GetPixel(4, 0), Color32{});
    EXPECT_EQ(t.GetPixel(0, -1), Color32{});
    t.SetPixel(3, 2, Color32{9, 8, 7, 6});
    EXPECT_EQ(t.GetPixel(3, 2), (Color32{9, 8, 7, 6}));
    // The block covers x = 3 and 4 in a texture 4 wide. One column sticks out, so the whole read
    // comes back empty instead of being trimmed.
    EXPECT_TRUE(t.GetPixels(3, 2, 2, 1).empty());
    // A 2 x 2 block needs 4 colours and gets 3; the full 4 x 3 texture below needs 12 and gets 11.
    // Both writes are refused as a whole.
    EXPECT_FALSE(t.SetPixels(0, 0, 2, 2, std::vector<Color32>(3)));
    EXPECT_FALSE(t.SetPixels32(std::vector<Color32>(11)));
}

TEST(Texture2DTest, PngRoundTripKeepsPixelsAndOrientation) {
    // The sides differ, so swapped dimensions would show as well as flipped rows.
    Texture2D src = Gradient(17, 9);
    src.SetPixel(0, 0, Color32{255, 0, 0, 10});  // bottom-left, semi transparent
    const auto png = src.EncodeToPNG();
    ASSERT_FALSE(png.empty());
    Texture2D back;
    ASSERT_TRUE(back.LoadImage(png.data(), png.size()));
    EXPECT_EQ(back.width(), 17);
    EXPECT_EQ(back.height(), 9);
    // PNG is lossless, so the comparison is exact and includes the alpha of 10 in the corner.
    EXPECT_EQ(back.GetPixels32(), src.GetPixels32());
}

TEST(Texture2DTest, JpegRoundTripIsCloseAndQualityChangesSize) {
    Texture2D src = Gradient(64, 32);
    const auto high = src.EncodeToJPG(95);
    const auto low = src.EncodeToJPG(10);
    ASSERT_FALSE(high.empty());
    EXPECT_LT(low.size(), high.size());
    Texture2D back;
    ASSERT_TRUE(back.LoadImage(high.data(), high.size()));
    ASSERT_EQ(back.width(), 64);
    ASSERT_EQ(back.height(), 32);
    // Three corners and a point near the middle are enough to catch a flip. JPEG is lossy, so
    // colours may differ by up to 12. It stores no alpha, so that comes back as 255.
    for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 31}, {32, 16}}) {
        const auto a = src.GetPixel(x, y), b = back.GetPixel(x, y);
        EXPECT_NEAR(a.r, b.r, 12) << x << "," << y;
        EXPECT_NEAR(a.g, b.g, 12) << x << "," << y;
        EXPECT_EQ(b.a, 255);
    }
}

TEST(Texture2DTest, BadImageDataIsRefusedAndLeavesTextureUnchanged) {
    Texture2D src = Gradient(8, 8);
    // Valid encodings, which the truncated cases below are cut from.
    auto png = src.EncodeToPNG();
    auto jpg = src.EncodeToJPG(80);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"truncated png", std::vector<std::uint8_t>(png.begin(), png.begin() + static_cast<long>(png.size() / 2))},
        {"truncated jpeg", std::vector<std::uint8_t>(jpg.begin(), jpg.begin() + 40)},
        {"png signature only", std::vector<std::uint8_t>(png.begin(), png.begin() + 8)},
    };
    for (auto& c : cases) {
        // Made anew for each case, so that the error count of exactly one belongs to this case
        // alone.
        testsupport::LogCapture log(true);
        Texture2D t(2, 2);
        // A marker pixel: a failed load must keep both the old size and the old content.
        t.SetPixel(1, 1, Color32{1, 1, 1, 1});
        EXPECT_FALSE(t.LoadImage(c.bytes.data(), c.bytes.size())) << c.what;
        EXPECT_EQ(log.Count(engine::LogType::Error), 1u) << c.what;
        EXPECT_EQ(t.width(), 2) << c.what;
        EXPECT_EQ(t.GetPixel(1, 1), (Color32{1, 1, 1, 1})) << c.what;
    }
}

TEST(Texture2DTest, OversizedPngHeaderIsRefusedBeforeDecoding) {
    // A valid 1x1 PNG whose header is patched to claim 100000 x 100000 pixels.
    Texture2D one(1, 1);
    auto png = one.EncodeToPNG();
    // The header edits below write up to byte 23, so the data must reach at least that far.
    ASSERT_GT(png.size(), 24u);
    // 0x000186A0 is 100000, most significant byte first as PNG stores its integers.
    const std::uint8_t big[4] = {0x00, 0x01, 0x86, 0xA0};
    // Width starts at byte 16, after the 8-byte signature, the 4-byte chunk length and the 4-byte
    // "IHDR" tag. Height follows at byte 20.
    std::copy(big, big + 4, png.begin() + 16);
    std::copy(big, big + 4, png.begin() + 20);
    testsupport::LogCapture log(true);
    Texture2D t;
    EXPECT_FALSE(t.LoadImage(png.data(), png.size()));
    EXPECT_EQ(t.width(), 0);
}

TEST(Texture2DTest, APngThatDeclaresMorePixelsThanItsBytesCanHoldIsRefusedBeforeDecoding) {
    // A valid 1x1 PNG whose header claims 8192 x 8192 pixels (inside the side limits), its CRC made right.
    Texture2D one(1, 1);
    auto png = one.EncodeToPNG();
    // 0x00002000 is 8192.
    const std::uint8_t side[4] = {0x00, 0x00, 0x20, 0x00};
    std::copy(side, side + 4, png.begin() + 16);
    std::copy(side, side + 4, png.begin() + 20);
    // A PNG chunk's CRC covers its type and data but not its length, so it starts at byte 12 and
    // runs for 4 + 13 = 17 bytes. The result belongs right behind them, at byte 29.
    const uLong crc = crc32(0, png.data() + 12, 17);  // "IHDR" and its 13 bytes
    // Stored most significant byte first: i = 0 takes the top 8 bits with a shift of 24, i = 3 the
    // lowest with a shift of 0.
    for (int i = 0; i < 4; ++i) png[29 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    testsupport::LogCapture log(true);
    Texture2D t;
    EXPECT_FALSE(t.LoadImage(png.data(), png.size()));
    EXPECT_EQ(t.width(), 0);
    // Matching the message proves that the size check refused the file, and not some later
    // decoding error.
    EXPECT_TRUE(log.Contains("PNG size 8192x8192 refused: " + std::to_string(png.size()) + " bytes can't hold it",
                             engine::LogType::Error))
        << log.All();
}

TEST(SpriteTest, CreateChecksRectangle) {
    auto tex = std::make_shared<Texture2D>(100, 50);
    tex->SetName("atlas");
    // 10 + 90 = 100 ends exactly on the texture's right edge, which is still allowed.
    auto s = engine::Sprite::Create(tex, {10, 0, 90, 50}, 0.5f, 0.5f);
    ASSERT_TRUE(s);
    // The sprite takes its name from the texture.
    EXPECT_EQ(s->name(), "atlas");
    EXPECT_FLOAT_EQ(s->width(), 90);
    EXPECT_EQ(s->texture(), tex);
    testsupport::LogCapture log(true);
    // 11 + 90 = 101 is one pixel past the edge. This and the null texture below log one error
    // each.
    EXPECT_FALSE(engine::Sprite::Create(tex, {11, 0, 90, 50}));
    EXPECT_FALSE(engine::Sprite::Create(nullptr, {0, 0, 1, 1}));
    EXPECT_EQ(log.Count(engine::LogType::Error), 2u);
}

}  // namespace
