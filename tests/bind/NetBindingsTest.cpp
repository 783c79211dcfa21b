// Package and Player as the scripts use them.
#include "support/lua/LuaTestFixture.h"

#include "net/Package.h"
#include "base/Player.h"
#include "config/csvSystemUIBtnModel.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/platform/Prefs.h"

#include <functional>
#include <cctype>
#include <vector>

namespace bingotest {
namespace {

// Scripts and C++ code drive the same Package, AutoBuffer and Player types here, and their results
// are compared byte for byte or field by field. Player keeps its state in statics that outlive a
// test, so the fixture resets them on both sides of each one.
class NetBindings : public LuaTest {
protected:
    NetBindings() { bingo::Player::ResetStatics(); }
    ~NetBindings() override { bingo::Player::ResetStatics(); }

    // Lua strings may hold zero bytes, so buffers are compared as std::string built from a range,
    // never from a C string. The two overloads take an owned vector and a borrowed view.
    std::string Bytes(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }
    std::string Bytes(std::span<const std::uint8_t> v) { return std::string(v.begin(), v.end()); }
};

// Takes ints so that a case can list values such as 255 without a cast on each; every value is
// narrowed to one byte.
std::vector<std::uint8_t> U8(std::initializer_list<int> v) {
    std::vector<std::uint8_t> out;
    for (int b : v) out.push_back(static_cast<std::uint8_t>(b));
    return out;
}

// The result only borrows the vector. A temporary argument is good until the end of the full
// expression, which is long enough for the write calls in the table below.
std::span<const std::uint8_t> Span(const std::vector<std::uint8_t>& v) { return v; }

// One typed write as a script calls it and as the host makes it.
struct WriteCase {
    // The receiver is left out, so that the same text can follow "b:" for a buffer and "p:" for a
    // package.
    const char* call;  // a method call on the script's buffer
    // For a package this is applied to its m_Buffer, so the host side goes around Package's own
    // methods.
    std::function<void(bingo::AutoBuffer&)> write;
    // The WriteBuffer cases set this to false and are then run on AutoBuffer alone.
    bool onPackage = true;  // Package has the same method
};

const std::vector<WriteCase>& WriteCases() {
    // The cases also fix which overload a script value selects: 'h\195\169llo' must match the text
    // write, '\0\1\255' the byte write, and a second argument the write with a length. Lua escapes
    // are decimal, so \195\169 is the same pair as \xC3\xA9. The smallest int32 is spelled
    // -2147483647 - 1 because 2147483648 does not fit an int literal.
    static const std::vector<WriteCase> cases = {
        {"WriteByte(200)", [](bingo::AutoBuffer& b) { b.Write(std::uint8_t{200}); }},
        {"WriteShort(-2)", [](bingo::AutoBuffer& b) { b.Write(std::int16_t{-2}); }},
        {"WriteUShort(65535)", [](bingo::AutoBuffer& b) { b.Write(std::uint16_t{65535}); }},
        {"Write(-5)", [](bingo::AutoBuffer& b) { b.Write(std::int32_t{-5}); }},
        {"WriteInt(-2147483648)", [](bingo::AutoBuffer& b) { b.Write(std::int32_t{-2147483647 - 1}); }},
        {"WriteUInt(4294967295)", [](bingo::AutoBuffer& b) { b.Write(std::uint32_t{4294967295u}); }},
        {"WriteLong(-9007199254740993)", [](bingo::AutoBuffer& b) { b.Write(std::int64_t{-9007199254740993LL}); }},
        {"Write('h\\195\\169llo')", [](bingo::AutoBuffer& b) { b.Write(std::string("h\xC3\xA9llo")); }},
        {"WriteString('abc')", [](bingo::AutoBuffer& b) { b.Write(std::string("abc")); }},
        {"Write(nil)", [](bingo::AutoBuffer& b) { b.Write(static_cast<const char*>(nullptr)); }},
        {"Write('\\0\\1\\255')", [](bingo::AutoBuffer& b) { b.Write(U8({0, 1, 255})); }},
        {"Write('\\10\\11\\12', 2)", [](bingo::AutoBuffer& b) { b.Write(Span(U8({10, 11, 12})), 2); }},
        {"Write('\\10', 0)", [](bingo::AutoBuffer& b) { b.Write(Span(U8({10})), 0); }},
        {"WriteBuffer('\\1\\2\\3\\4')", [](bingo::AutoBuffer& b) { b.WriteBuffer(U8({1, 2, 3, 4})); }, false},
        {"WriteBuffer('\\1\\2\\3\\4', 1, 2, true)",
         [](bingo::AutoBuffer& b) { b.WriteBuffer(U8({1, 2, 3, 4}), 1, 2, true); }, false},
        {"WriteBuffer('\\1\\2\\3\\4', 0, 4, false)",
         [](bingo::AutoBuffer& b) { b.WriteBuffer(U8({1, 2, 3, 4}), 0, 4, false); }, false},
    };
    return cases;
}

TEST_F(NetBindings, EveryTypedWriteGivesTheHostsBytes) {
    for (const auto& c : WriteCases()) {
        // On a buffer that already holds a field, so that a write in front shows.
        bingo::AutoBuffer host(1024);
        // 0x01020304 is 16909060 in decimal, the number the script writes first. Four different
        // bytes also make a change in byte order visible.
        host.Write(std::int32_t{0x01020304});
        c.write(host);
        Run(std::string("b = AutoBuffer(1024); b:WriteInt(16909060); b:") + c.call);
        EXPECT_EQ(Eval<std::string>("b.m_Buffer"), Bytes(host.Data())) << "AutoBuffer:" << c.call;
        // The count is checked apart from the bytes, so a write that stores the right data but
        // advances wrongly is caught.
        EXPECT_EQ(Eval<int>("b:GetDataCount()"), host.GetDataCount()) << c.call;
        if (!c.onPackage) continue;
        // A new package for each case keeps a failure tied to one call.
        bingo::Package package(7);
        // The host writes to the inner buffer while the script calls the package, so equal frames
        // show that Package's methods pass their values on unchanged.
        c.write(package.m_Buffer);
        Run(std::string("p = Package(7); p:") + c.call);
        EXPECT_EQ(Eval<std::string>("p:GetBuffer()"), Bytes(package.GetBuffer())) << "Package:" << c.call;
    }
    // All of them one after another in one package.
    bingo::Package all(9);
    // Both sides walk the table in the same order, one writing as it goes and the other collecting
    // one long script. This catches a write that is right alone but disturbs the one after it.
    std::string script = "p = Package(9)";
    for (const auto& c : WriteCases()) {
        if (!c.onPackage) continue;
        c.write(all.m_Buffer);
        script += std::string("; p:") + c.call;
    }
    Run(script);
    EXPECT_EQ(Eval<std::string>("p:GetBuffer()"), Bytes(all.GetBuffer()));
}

TEST_F(NetBindings, AScriptRebuildsAPackageFromAFrame) {
    bingo::Package sent(1005);
    sent.Write(std::int32_t{-5});
    sent.Write(std::string("name"));
    sent.WriteLong(42);
    const auto frame = sent.GetBuffer();
    // The frame reaches Lua as a string, so the script can append to it and take its length with
    // #.
    env().SetGlobal("frame", frame);
    // Only the first len bytes count: what follows the frame is not taken.
    Run("q = Package(frame .. 'junk', #frame)");
    // Both ids come out of the frame itself, since the script passed only bytes and a length.
    EXPECT_EQ(Eval<int>("q.msgid"), 1005);
    EXPECT_EQ(Eval<int>("q.mid"), 1005);
    // Reading starts at 8 because the frame's header takes the first eight bytes; the first field
    // follows it.
    EXPECT_EQ(Eval<int>("q.m_iPosition"), 8);
    // A received package holds the whole frame.
    EXPECT_EQ(Eval<std::string>("q.m_Buffer.m_Buffer"), Bytes(frame));
    // The four bytes of 'junk' are not counted in the length.
    EXPECT_EQ(Eval<int>("q:getLen()"), static_cast<int>(frame.size()));
    // Reset brings the position back to the first field, so the reads can follow in the order of
    // the writes.
    Run("q:Reset(); a = q:ReadInt(); s = q:ReadString(); l = q:ReadLong()");
    EXPECT_EQ(Eval<int>("a"), -5);
    EXPECT_EQ(Eval<std::string>("s"), "name");
    EXPECT_EQ(Eval<std::int64_t>("l"), 42);
    // The id constructor is still chosen by one argument.
    EXPECT_EQ(Eval<std::string>("Package(4):getHexStr()"), "0400C02800000004");
}

// Bad arguments are script errors and leave the buffer as it was.
TEST_F(NetBindings, BadWritesAreScriptErrorsAndWriteNothing) {
    // Each object gets one good field first, so a refused write that clears, shifts or extends the
    // content shows up in the comparison with these snapshots.
    Run("b = AutoBuffer(16); b:WriteInt(7); p = Package(3); p:WriteInt(7)");
    const std::string bufferBefore = Eval<std::string>("b.m_Buffer");
    const std::string packageBefore = Eval<std::string>("p:GetBuffer()");
    // Many of these sit just past a limit. Two bytes from index 2 of 'abc' would need index 3,
    // 40000 exceeds the int16 maximum of 32767, and a string of 65536 bytes is one longer than a
    // 16-bit length can state. WriteBuffer accepts one argument or all four, so the call with
    // three is refused.
    const char* bad[] = {
        "b:WriteBuffer('abc', 2, 2, true)", "b:WriteBuffer('abc', -1, 1, true)", "b:WriteBuffer('abc', 0, 4, false)",
        "b:WriteBuffer('abc', 0, -1, true)", "b:WriteBuffer({}, 0, 1, true)", "b:WriteBuffer('abc', 'x', 1, true)",
        "b:WriteBuffer('abc', 0, 1, 'yes')", "b:WriteBuffer('abc', 0, 1)", "b:WriteBuffer({})", "b:WriteBuffer()",
        "b:Write('abc', 4)", "b:Write('abc', -1)", "b:Write(5, 1)", "b:Write(nil, 0)", "b:Write({})", "b:Write(1.5)",
        "b:Write(2^40)", "b:WriteByte(256)", "b:WriteShort(40000)", "b:WriteUShort(-1)", "b:WriteInt(2^31)",
        "b:WriteUInt(-1)", "b:WriteLong('x')", "b:WriteString({})", "b:Write(string.rep('x', 65536))",
        "p:Write('abc', 4)", "p:Write(5, 1)", "p:WriteShort(-40000)", "p:WriteUShort(70000)", "p:WriteLong({})",
        "Package('abc', 4)", "Package('abc', -1)", "Package({}, 1)", "Package()", "Package('x')",
    };
    // The contents are compared after each call and not once at the end, so the message names the
    // call that did the damage. It also means that GetBuffer must give the same bytes however
    // often it is called.
    for (const char* code : bad) {
        EXPECT_FALSE(env().DoString(code, "bad write").ok) << code;
        EXPECT_EQ(Eval<std::string>("b.m_Buffer"), bufferBefore) << code;
        EXPECT_EQ(Eval<std::string>("p:GetBuffer()"), packageBefore) << code;
    }
}

// The stored-settings helpers from a script reach the settings store and survive its reload.
TEST_F(NetBindings, StoredSettingsFromAScriptSurviveAReload) {
    // With pid 12 the sign is "12_", so the script's key becomes "12_k".
    bingo::Player::pid = 12;
    Run("Player.SetPlayerPrefsinfo(Player.GetPlayerPrefsSign() .. 'k', 5); "
        "Player.SetPlayerGuidePrefsinfo('guideText', 'step \\226\\156\\147'); "
        "Player.L_SetcardDictId(199); Player.L_SetcardDictId(200); Player.L_SetcardDictId(200)");
    // The host reads the setting under its full key, without going through the helper that built
    // it.
    EXPECT_EQ(engine::Prefs::GetInt("12_k"), 5);
    ASSERT_TRUE(engine::Prefs::HasKey(""));
    EXPECT_GE(engine::Prefs::GetInt("", -1), 0);
    EXPECT_LE(engine::Prefs::GetInt("", -1), 23);
    EXPECT_EQ(engine::Prefs::GetString("guideText"), "step \xE2\x9C\x93");
    // Card 199 lands under l_cardDict1 and card 200 under l_cardDict2. Card 200 was set twice but
    // is stored once.
    EXPECT_EQ(engine::Prefs::GetString("l_cardDict1"), "199$");
    EXPECT_EQ(engine::Prefs::GetString("l_cardDict2"), "200$");
    EXPECT_EQ(bingo::Player::l_cardCur, 2);

    engine::Prefs::ResetStatics();  // the store is read again from its file
    // Clearing Player as well means that the values below can come only from the store. It also
    // clears the pid, which is why the script now spells out '12_k'.
    bingo::Player::ResetStatics();
    EXPECT_EQ(Eval<int>("Player.GetPlayerPrefsinfo('12_k')"), 5);
    // A key that was never stored reads as 0 and is not an error.
    EXPECT_EQ(Eval<int>("Player.GetPlayerPrefsinfo('absent')"), 0);
    EXPECT_EQ(Eval<int>("Player.L_GetcardDictId(2)['200']"), 2);
    // Asking for group 2 fills the host's dictionary with that group alone, so 199 is not in it.
    EXPECT_EQ(bingo::Player::l_cardDict, (std::map<std::string, std::int32_t>{{"200", 2}}));
    // A group with nothing stored gives nil, which a script must check before indexing.
    EXPECT_TRUE(Eval<bool>("Player.L_GetcardDictId(3) == nil"));
    EXPECT_EQ(engine::Prefs::GetString("guideText"), "step \xE2\x9C\x93");

    // Bad arguments store nothing.
    for (const char* code : {"Player.SetPlayerPrefsinfo('12_k', 'x')", "Player.SetPlayerPrefsinfo('12_k', 2^40)",
                             "Player.SetPlayerGuidePrefsinfo('guideText', {})", "Player.L_SetcardDictId('x')",
                             "Player.GetPlayerPrefsinfo({})"}) {
        EXPECT_FALSE(env().DoString(code, "bad setting").ok) << code;
    }
    // The refused calls aimed at keys that already hold values, so an overwrite with 0 or an empty
    // text would show here.
    EXPECT_EQ(engine::Prefs::GetInt("12_k"), 5);
    EXPECT_EQ(engine::Prefs::GetString("guideText"), "step \xE2\x9C\x93");
    EXPECT_EQ(engine::Prefs::GetString("l_cardDict1"), "199$");
}

TEST_F(NetBindings, AScriptGetsTheDeviceIdOnAPhoneAndAFreshOneElsewhere) {
    engine::Device::SetDeviceUniqueIdentifier("phone-42");
    engine::Application::SetMobilePlatform(true);
    EXPECT_EQ(Eval<std::string>("Player.GetDeviceID()"), "phone-42");
    engine::Application::SetMobilePlatform(false);
    // Two calls in a row show that the id is made anew each time off a phone, so a script that
    // needs a stable one has to keep it.
    const std::string a = Eval<std::string>("Player.GetDeviceID()");
    const std::string b = Eval<std::string>("Player.GetDeviceID()");
    // A GUID: 8-4-4-4-12 lower-case hexadecimal digits.
    const auto isGuid = [](const std::string& s) {
        // 32 digits and 4 dashes make 36 characters.
        if (s.size() != 36) return false;
        for (std::size_t i = 0; i < s.size(); ++i) {
            // The first dash follows eight digits, and each later one comes five places on: four
            // digits and a dash.
            const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
            // The comparison works both ways: a missing dash at 8 fails, and so does an extra one
            // at 9.
            if (dash != (s[i] == '-')) return false;
            // The cast matters because the cctype functions are undefined for negative char
            // values. isxdigit also accepts A to F, hence the separate test for upper case below.
            if (!dash && !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
            if (std::isupper(static_cast<unsigned char>(s[i]))) return false;
        }
        return true;
    };
    EXPECT_TRUE(isGuid(a)) << a;
    EXPECT_NE(a, b);
}

TEST_F(NetBindings, PlayerValueFieldsAreTheHostsOwn) {
    EXPECT_FLOAT_EQ(Eval<float>("Player.Color1.r + Player.Color2.g + Player.Color3.a"), 3.0f);
    // One statement replaces a whole colour and the other changes a single component in place. The
    // second works only if the script gets the host's object and not a copy.
    Run("Player.Color2 = Color(0.5, 0.25, 0, 1); Player.Color3.b = 0.75");
    EXPECT_FLOAT_EQ(bingo::Player::Color2.r, 0.5f);
    EXPECT_FLOAT_EQ(bingo::Player::Color2.g, 0.25f);
    EXPECT_FLOAT_EQ(bingo::Player::Color3.b, 0.75f);
    bingo::Player::TargetAwardTime = {1234};
    EXPECT_EQ(Eval<std::int64_t>("Player.TargetAwardTime.Ticks"), 1234);
    // Assigning one time to another carries its ticks over, and writing Ticks through the field
    // reaches the host's value.
    Run("Player.loginTime = Player.TargetAwardTime; Player.signTipsTime.Ticks = 99");
    EXPECT_EQ(bingo::Player::loginTime.Ticks, 1234);
    EXPECT_EQ(bingo::Player::signTipsTime.Ticks, 99);
    auto row = std::make_shared<bingo::SystemUIBtnModel>();
    row->Id = 31;
    // The field is a shared pointer: a script reads the row through it, and assigning nil empties
    // it.
    bingo::Player::ClickSystemUIBtnModel = row;
    EXPECT_EQ(Eval<int>("Player.ClickSystemUIBtnModel.Id"), 31);
    Run("Player.ClickSystemUIBtnModel = nil");
    EXPECT_FALSE(bingo::Player::ClickSystemUIBtnModel);
    EXPECT_FALSE(env().DoString("Player.Color1 = 'red'", "bad colour").ok);
    // The refused assignment must leave the colour untouched, so the red component is still 1.
    EXPECT_FLOAT_EQ(bingo::Player::Color1.r, 1.0f);
}

TEST_F(NetBindings, EveryListedNameIsReachable) {
    // Entries are whole Lua expressions, so a method is looked up on a temporary buffer and a
    // static on the Player table.
    const char* values[] = {
        "AutoBuffer(8).Write", "AutoBuffer(8).WriteByte", "AutoBuffer(8).WriteShort", "AutoBuffer(8).WriteUShort",
        "AutoBuffer(8).WriteInt", "AutoBuffer(8).WriteUInt", "AutoBuffer(8).WriteLong", "AutoBuffer(8).WriteString",
        "AutoBuffer(8).WriteBuffer", "Player.SetPlayerPrefsinfo", "Player.GetPlayerPrefsinfo",
        "Player.SetPlayerGuidePrefsinfo", "Player.GetPlayerPrefsSign", "Player.L_SetcardDictId",
        "Player.L_GetcardDictId", "Player.GetDeviceID", "Player.RefreshPageInfo", "Player.loginTime",
        "Player.signTipsTime", "Player.TargetAwardTime", "Player.Color1", "Player.Color2", "Player.Color3",
    };
    // Comparing with nil finds a missing name without calling the method. The brackets keep each
    // entry one operand.
    for (const char* name : values) EXPECT_TRUE(Eval<bool>(std::string("(") + name + ") ~= nil")) << name;
    // Fields that are empty at start: known keys take a value (an unknown key refuses it).
    for (const char* name : {"UserFBIconSp", "ClickSystemUIBtnModel", "ClickHolidayActivityModel"}) {
        EXPECT_TRUE(env().DoString(std::string("Player.") + name + " = nil", "empty field").ok) << name;
    }
    // This gives the loop above its meaning: if unknown keys accepted nil too, the assignments
    // there would prove nothing.
    EXPECT_FALSE(env().DoString("Player.NoSuchField = nil", "unknown field").ok);
    // A nil first argument has to be accepted without a script error.
    Run("Player.RefreshPageInfo(nil, 2)");
}

TEST_F(NetBindings, AScriptBuildsTheSameFrameAsTheHost) {
    bingo::Package host(100);
    host.Write(std::int32_t{0});
    host.Write(std::string("abc"));
    host.Write(std::string("android"));
    // Below -2^53, so the frames differ if the script's number is rounded through a double on its
    // way.
    host.WriteLong(-9007199254740993LL);
    host.WriteShort(-2);
    host.Write(std::uint8_t{7});
    // The script mixes Write with the named methods: Write(0) must choose the four-byte integer,
    // and WriteString must give what the host's string Write gives.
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
    // The package is built from the finished frame, as a received one is, and held by a shared
    // pointer so that the script and the test use one object.
    auto wire = std::make_shared<bingo::Package>(frame, static_cast<int>(frame.size()));
    env().SetGlobal("p", wire);
    // The reads must follow the order of the writes. The last one splits the text "1#2#3" at each
    // # into the list 1, 2, 3.
    Run("p:Reset(); a = p:ReadInt(); b = p:ReadLong(); c = p:ReadString(); d = p:ReadIntLst()");
    EXPECT_EQ(Eval<int>("a"), -5);
    EXPECT_EQ(Eval<std::int64_t>("b"), 9007199254740993LL);
    EXPECT_EQ(Eval<std::string>("c"), "name");
    EXPECT_EQ(Eval<std::vector<int>>("d"), (std::vector<int>{1, 2, 3}));
    // Both sides see the position the script's reads moved, which shows that no copy was made.
    EXPECT_EQ(wire->m_iPosition, Eval<int>("p.m_iPosition"));
    // A kept package handed on under another id keeps its mid.
    Run("p.msgid = 5000");
    // Id() follows msgid, while mid keeps the 129 the frame arrived with and refuses assignment
    // from a script.
    EXPECT_EQ(wire->Id(), 5000);
    EXPECT_EQ(wire->mid, 129);
    EXPECT_FALSE(env().DoString("p.mid = 1", "mid is read-only").ok);
}

TEST_F(NetBindings, PackageErrorsAndBadWritesAreScriptErrors) {
    Run("p = Package(1)");
    // The cases share one package and run in order. Position 5000 lies far past the data, so the
    // read fails, and '1#x' fails because its second part is not a number.
    const char* bad[] = {"p:Write(2^40)", "p:Write({})", "p:WriteByte(300)", "p.m_iPosition = 5000; p:ReadInt()",
                         "p:Reset(); p:Write('1#x'); p:ResetLocalMessage(); p:ReadIntArr(2)"};
    for (const char* code : bad) EXPECT_FALSE(env().DoString(code, "bad package use").ok) << code;
    // After those failures the same package still reads once its position is put back inside the
    // data.
    EXPECT_TRUE(env().DoString("p.m_iPosition = 0; return p:ReadInt()", "still usable").ok);
}

TEST_F(NetBindings, PlayerStateIsSharedWithTheScripts) {
    // The starting pid after the fixture's reset is -1, not 0.
    EXPECT_EQ(Eval<std::int64_t>("Player.pid"), -1);
    Run("Player.pid = 9007199254740993; Player.name = 'Ann'; Player.gameId = 7; Player.SpareFloat1 = 0.5");
    EXPECT_EQ(bingo::Player::pid, 9007199254740993LL);
    EXPECT_EQ(bingo::Player::name, "Ann");
    EXPECT_EQ(bingo::Player::gameId, 7);
    EXPECT_FLOAT_EQ(bingo::Player::SpareFloat1, 0.5f);
    // The host replaces the whole dictionary after the script already has Player, and the script
    // must see the new content. AddItem then adds 2 to the 10, giving the total of 12.
    bingo::Player::itemDict = {{3, 10}};
    EXPECT_EQ(Eval<int>("Player.itemDict[3]"), 10);
    Run("Player.AddItem(4, 2)");
    EXPECT_EQ(bingo::Player::itemDict.at(4), 2);
    EXPECT_EQ(Eval<std::int64_t>("Player.GetItemTotalCount()"), 12);
    EXPECT_EQ(Eval<int>("Player.currentScene"), 0);
    // Secrets are not reachable.
    bingo::Player::appleToken = "secret-token";
    // The host field was filled just before, so the nil comes from the missing name and not from
    // an empty value.
    EXPECT_TRUE(Eval<bool>("Player.appleToken == nil"));
}

TEST_F(NetBindings, TheActionHookTakesALuaFunction) {
    // The host keeps the Lua function as a callable of its own. Each call from C++ runs in the
    // same environment, so calls ends at 2.
    Run("calls = 0; Player.l_Action = function() calls = calls + 1 end");
    ASSERT_TRUE(bingo::Player::l_Action);
    bingo::Player::l_Action();
    bingo::Player::l_Action();
    EXPECT_EQ(Eval<int>("calls"), 2);
}

}  // namespace
}  // namespace bingotest
