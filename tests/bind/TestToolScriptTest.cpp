// The scripts reach the small test components' helpers, and none of the GM panel's operations.
#include "debug/ImageTest.h"
#include "support/lua/LuaTestFixture.h"

#include <gtest/gtest.h>

namespace {

// Runs the helpers in Lua, leaves the resulting sizes in globals that the C++ side reads back, and
// checks that two other names are nil there.
class TestToolScriptTest : public bingotest::LuaTest {};

TEST_F(TestToolScriptTest, TextureHelpersFromScripts) {
    Run(R"(
        local src = Texture2D(200, 400)
        local t = ImageTest.ScaleMinTexture(src, 100, 100)
        w, h = t.width, t.height
        local c = ImageTest.ScaleTextureCutOut(src, 190, 0, 20, 3.5)
        cw, ch = c.width, c.height
    )");
    // The smaller ratio, 100 / 400, scales both sides, so 200 x 400 becomes 50 x 100.
    EXPECT_EQ(Eval<int>("w"), 50);
    EXPECT_EQ(Eval<int>("h"), 100);
    // From x 190 only 10 of the 200 columns are left, so the width of 20 is cut to 10; the height
    // of 3.5 comes out as 4.
    EXPECT_EQ(Eval<int>("cw"), 10);
    EXPECT_EQ(Eval<int>("ch"), 4);
}

TEST_F(TestToolScriptTest, NoPanelOperationInTheScripts) {
    EXPECT_TRUE(Eval<bool>("TestEditBtnControl == nil"));
    EXPECT_TRUE(Eval<bool>("TestRecordCommonAwardCardInfo == nil"));
}

}  // namespace
