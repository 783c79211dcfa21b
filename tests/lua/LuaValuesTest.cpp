// Values across the boundary: numbers, 64-bit integers, strings with any bytes, lists, maps, ordered maps.
#include "support/lua/LuaTestFixture.h"

#include <cstdint>
#include <limits>

namespace bingotest {
namespace {

using bingo::lua::OrderedMap;
using bingo::lua::Push;
using bingo::lua::Read;

// Sends C++ values into Lua and reads them back by two routes: SetGlobal and Eval go through
// script expressions, while Push and Read work on the raw stack. Tests that push pop the value
// again, so that -1 names the one just placed. A value that can't be converted must surface as
// LuaArgError.
class LuaValues : public LuaTest {};

TEST_F(LuaValues, SixtyFourBitIntegersRoundTripExactly) {
    // 9007199254740993 is 2^53 + 1, the first whole number a double can't hold; a trip through one
    // would give 9007199254740992.
    const std::int64_t values[] = {0, -1, 9007199254740993LL, std::numeric_limits<std::int64_t>::max(),
                                   std::numeric_limits<std::int64_t>::min()};
    for (std::int64_t v : values) {
        env().SetGlobal("x", v);
        EXPECT_EQ(Eval<std::int64_t>("x"), v);
        // 0 and -1 would compare equal even if stored as floats, so the subtype is checked too.
        EXPECT_EQ(Eval<std::string>("math.type(x)"), "integer");
    }
    EXPECT_EQ(Eval<std::int64_t>("9007199254740993 + 2"), 9007199254740995LL);
}

TEST_F(LuaValues, IntegerReadsCheckTheirRange) {
    // 2^40 fits 64 bits but not 32; its low 32 bits are all zero, so a plain cut would read 0.
    Push(L(), std::int64_t{1} << 40);
    EXPECT_THROW(Read<std::int32_t>(L(), -1), bingo::lua::LuaArgError);
    lua_pop(L(), 1);
    Push(L(), 2.75);
    EXPECT_EQ(Read<std::int32_t>(L(), -1), 2);  // cut toward zero
    lua_pop(L(), 1);
    // Lua's own conversion would turn this text into 12; Read must refuse it.
    lua_pushliteral(L(), "12");
    EXPECT_THROW(Read<std::int32_t>(L(), -1), bingo::lua::LuaArgError);
    lua_pop(L(), 1);
}

TEST_F(LuaValues, StringsCarryEveryByte) {
    // The length is given because the literal alone would end at its zero byte.
    std::string bytes("a\0b\xff", 4);
    env().SetGlobal("s", bytes);
    EXPECT_EQ(Eval<int>("#s"), 4);
    EXPECT_EQ(Eval<std::string>("s"), bytes);
    std::vector<std::uint8_t> raw = {0, 1, 2, 255};
    env().SetGlobal("b", raw);
    EXPECT_EQ(Eval<std::vector<std::uint8_t>>("b"), raw);
}

TEST_F(LuaValues, ListsAndMapsConvertBothWays) {
    env().SetGlobal("list", std::vector<int>{5, 6, 7});
    EXPECT_EQ(Eval<int>("list[1] + list[3]"), 12);
    EXPECT_EQ((Eval<std::vector<int>>("{1, 2, 3}")), (std::vector<int>{1, 2, 3}));
    std::map<std::string, std::string> m = {{"a", "1"}, {"b", "2"}};
    env().SetGlobal("m", m);
    EXPECT_EQ(Eval<std::string>("m.a .. m.b"), "12");
    EXPECT_EQ((Eval<std::map<std::string, int>>("{x = 1, y = 2}")), (std::map<std::string, int>{{"x", 1}, {"y", 2}}));
    EXPECT_EQ((Eval<std::optional<int>>("nil")), std::nullopt);
}

TEST_F(LuaValues, AMapEntryOfTheWrongKindIsAnError) {
    auto r = env().DoString("return {x = 'not a number'}", "test");
    ASSERT_TRUE(r.ok);
    r.values[0].Push(L());
    // One unreadable entry fails the whole map instead of being dropped.
    EXPECT_THROW((Read<std::map<std::string, int>>(L(), -1)), bingo::lua::LuaArgError);
    lua_pop(L(), 1);
}

TEST_F(LuaValues, OrderedMapsKeepTheirOrderInPairs) {
    OrderedMap<std::string, int> m;
    // The names are out of alphabetical order to tell insertion order from sorting. size() is
    // evaluated before m[k] inserts, so zeta gets 0 and omega 4.
    for (const char* k : {"zeta", "alpha", "mid", "beta", "omega"}) m[k] = static_cast<int>(m.size());
    env().SetGlobal("m", m);
    Run("m.alpha = nil; m.extra = 9; seen = {}; for k, v in pairs(m) do seen[#seen + 1] = k end");
    EXPECT_EQ(Eval<std::vector<std::string>>("seen"),
              (std::vector<std::string>{"zeta", "mid", "beta", "omega", "extra"}));
    auto back = Eval<OrderedMap<std::string, int>>("m");
    std::vector<std::string> keys;
    for (const auto& [k, v] : back) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"zeta", "mid", "beta", "omega", "extra"}));
}

}  // namespace
}  // namespace bingotest
