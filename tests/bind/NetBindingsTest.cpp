// Package and Player as the scripts use them.
#include "support/lua/LuaTestFixture.h"

#include "net/Package.h"
#include "base/Player.h"

namespace bingotest {
namespace {

class NetBindings : public LuaTest {
protected:
    NetBindings() { bingo::Player::ResetStatics(); }
    ~NetBindings() override { bingo::Player::ResetStatics(); }
};

TEST_F(NetBindings, AScriptBuildsTheSameFrameAsTheHost) {
    bingo::Package host(100);
    host.Write(std::int32_t{0});
    host.Write(std::string("abc"));
    host.Write(std::string("android"));
    host.WriteLong(-9007199254740993LL);
    host.WriteShort(-2);
    host.Write(std::uint8_t{7});
    Run("p = Package(100); p:Write(0); p:Write('abc'); p:WriteString('android'); p:WriteLong(-9007199254740993); "
        "p:WriteShort(-2); p:WriteByte(7); frame = p:GetBuffer()");
    auto frame = host.GetBuffer();
    EXPECT_EQ(Eval<std::string>("frame"), std::string(frame.begin(), frame.end()));
    EXPECT_EQ(Eval<std::string>("p:getHexStr()"), host.getHexStr());
    EXPECT_EQ(Eval<int>("p.msgid"), 100);
    EXPECT_EQ(Eval<int>("p.mid"), 100);
}

TEST_F(NetBindings, AScriptReadsAHostPackageInOrder) {
    bingo::Package built(129);
    built.Write(std::int32_t{-5});
    built.WriteLong(9007199254740993LL);
    built.Write(std::string("name"));
    built.Write(std::string("1#2#3"));
    auto frame = built.GetBuffer();
    auto wire = std::make_shared<bingo::Package>(frame, static_cast<int>(frame.size()));
    env().SetGlobal("p", wire);
    Run("p:Reset(); a = p:ReadInt(); b = p:ReadLong(); c = p:ReadString(); d = p:ReadIntLst()");
    EXPECT_EQ(Eval<int>("a"), -5);
    EXPECT_EQ(Eval<std::int64_t>("b"), 9007199254740993LL);
    EXPECT_EQ(Eval<std::string>("c"), "name");
    EXPECT_EQ(Eval<std::vector<int>>("d"), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(wire->m_iPosition, Eval<int>("p.m_iPosition"));
    // A kept package handed on under another id keeps its mid.
    Run("p.msgid = 5000");
    EXPECT_EQ(wire->Id(), 5000);
    EXPECT_EQ(wire->mid, 129);
    EXPECT_FALSE(env().DoString("p.mid = 1", "mid is read-only").ok);
}

TEST_F(NetBindings, PackageErrorsAndBadWritesAreScriptErrors) {
    Run("p = Package(1)");
    const char* bad[] = {"p:Write(2^40)", "p:Write({})", "p:WriteByte(300)", "p.m_iPosition = 5000; p:ReadInt()",
                         "p:Reset(); p:Write('1#x'); p:ResetLocalMessage(); p:ReadIntArr(2)"};
    for (const char* code : bad) EXPECT_FALSE(env().DoString(code, "bad package use").ok) << code;
    EXPECT_TRUE(env().DoString("p.m_iPosition = 0; return p:ReadInt()", "still usable").ok);
}

TEST_F(NetBindings, PlayerStateIsSharedWithTheScripts) {
    EXPECT_EQ(Eval<std::int64_t>("Player.pid"), -1);
    Run("Player.pid = 9007199254740993; Player.name = 'Ann'; Player.gameId = 7; Player.SpareFloat1 = 0.5");
    EXPECT_EQ(bingo::Player::pid, 9007199254740993LL);
    EXPECT_EQ(bingo::Player::name, "Ann");
    EXPECT_EQ(bingo::Player::gameId, 7);
    EXPECT_FLOAT_EQ(bingo::Player::SpareFloat1, 0.5f);
    bingo::Player::itemDict = {{3, 10}};
    EXPECT_EQ(Eval<int>("Player.itemDict[3]"), 10);
    Run("Player.AddItem(4, 2)");
    EXPECT_EQ(bingo::Player::itemDict.at(4), 2);
    EXPECT_EQ(Eval<std::int64_t>("Player.GetItemTotalCount()"), 12);
    EXPECT_EQ(Eval<int>("Player.currentScene"), 0);
    // Secrets are not reachable.
    bingo::Player::appleToken = "secret-token";
    EXPECT_TRUE(Eval<bool>("Player.appleToken == nil"));
}

TEST_F(NetBindings, TheActionHookTakesALuaFunction) {
    Run("calls = 0; Player.l_Action = function() calls = calls + 1 end");
    ASSERT_TRUE(bingo::Player::l_Action);
    bingo::Player::l_Action();
    bingo::Player::l_Action();
    EXPECT_EQ(Eval<int>("calls"), 2);
}

}  // namespace
}  // namespace bingotest
