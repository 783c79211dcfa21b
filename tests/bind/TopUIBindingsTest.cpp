// The overlay's script entry points: the toast, the game-scene switches, the layouts and the panel's
// reconnect, as the scripts call them.
#include "support/ui/TopUIFixture.h"

#include "lua/LuaEnv.h"
#include "support/LogCapture.h"

namespace topuitest {
namespace {

// Sends short Lua chunks to the shared interpreter and checks their effect on the C++ overlay
// objects that the base fixture provides. The interpreter's statics are reset before and after
// each test, so globals set by one chunk don't reach the next test. Within a test the chunks build
// on each other, and their order matters.
class TopUIBindingsTest : public TopUIFixture {
protected:
    TopUIBindingsTest() { LuaEnv::ResetStatics(); }
    ~TopUIBindingsTest() override { LuaEnv::ResetStatics(); }

    // False when the chunk fails to compile or raises an error, which lets a test expect a failing
    // call as well as a working one.
    bool Run(const std::string& code) { return LuaEnv::Shared().DoString(code, "test").ok; }

    testsupport::LogCapture log{true};
};

TEST_F(TopUIBindingsTest, ScriptsReachTheOverlay) {
    ASSERT_TRUE(Run("TopUI.Instance:ShowMessage('from a script')")) << log.All();
    EXPECT_EQ(top->error_text->text(), "from a script");

    ASSERT_TRUE(Run("TopUI.Instance:StartGameSceneNetTimer()")) << log.All();
    EXPECT_TRUE(top->isStartGameNetTimer);
    EXPECT_FLOAT_EQ(top->gameTimer, 20);
    ASSERT_TRUE(Run("TopUI.Instance:CheckGameNet()")) << log.All();
    EXPECT_TRUE(top->isCheckNetInGameScene);
    ASSERT_TRUE(Run("TopUI.Instance:InitGameSceneNetThings()")) << log.All();
    EXPECT_FALSE(top->isCheckNetInGameScene);
    // The call above left the flag false, so the true read below can only come from this
    // assignment to the field.
    ASSERT_TRUE(Run("TopUI.Instance.isCheckNetInGameScene = true")) << log.All();
    EXPECT_TRUE(top->isCheckNetInGameScene);

    ASSERT_TRUE(Run("TopUI.Instance:SetDisconnectType(1)")) << log.All();
    EXPECT_FALSE(top->quiteBtn->activeSelf());
    ASSERT_TRUE(Run("TopUI.Instance:ShowDisconnect()")) << log.All();
    EXPECT_TRUE(PanelShown());
    // Only that the call goes through is checked; its result stays unread in ok.
    ASSERT_TRUE(Run("ok = TopUI.Instance:CheckIsShowRecUI()")) << log.All();

    ASSERT_TRUE(Run("TopUI.Instance.disconnUI:OnReconnect()")) << log.All();
    EXPECT_TRUE(panel->begainReconnect());
    EXPECT_FALSE(PanelShown());
}

TEST_F(TopUIBindingsTest, AnUnknownLayoutChangesNothing) {
    // Layout 0 gives a known start with the quit button shown, since layout 1 would hide it. An
    // unknown number such as 5 runs without an error and leaves the button and the position alone,
    // while a text that is no number makes the call itself fail.
    ASSERT_TRUE(Run("TopUI.Instance:SetDisconnectType(0)")) << log.All();
    const auto before = top->reconnBtn->transform()->position();
    ASSERT_TRUE(Run("TopUI.Instance:SetDisconnectType(5)")) << log.All();
    EXPECT_TRUE(top->quiteBtn->activeSelf());
    EXPECT_EQ(top->reconnBtn->transform()->position(), before);
    EXPECT_FALSE(Run("TopUI.Instance:SetDisconnectType('middle')")) << "not a number";
}

}  // namespace
}  // namespace topuitest
