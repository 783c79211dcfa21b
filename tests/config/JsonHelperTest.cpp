// JSON conversions, the dictionary shapes and the JSON file reader.
#include "config/JsonHelper.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using bingo::Json;
using bingo::JsonHelper;

// Fixes how the JSON conversions answer, by exact text and by kind of failure. FromJSON and
// ToUserInfoModel turn bad input into none, while Parse, the dictionary readers and Readjson
// throw: Json::parse_error for broken syntax, JsonShapeError for valid JSON of the wrong form.
// Member order counts in several expectations, since objects and dictionaries are to keep the
// order of the text. The tests share no state; the file reader's test makes its own folder and log
// capture.
TEST(JsonHelper, ToJSONGivesCompactTextAndNoneForNone) {
    EXPECT_EQ(JsonHelper::ToJSON(std::optional<Json>()), std::nullopt);
    // Member b goes in first and has to come out first; an object type that sorted its members
    // would give a before b.
    EXPECT_EQ(JsonHelper::ToJSON(std::optional<Json>(Json{{"b", 1}, {"a", "x"}})), "{\"b\":1,\"a\":\"x\"}");
    bingo::UserInfoModel m;
    m.uid = "7";
    m.name = "Ann";
    EXPECT_EQ(JsonHelper::ToJSON(m),
              "{\"uid\":\"7\",\"name\":\"Ann\",\"level\":\"\",\"exp\":\"\",\"vipLevel\":\"\",\"vipPoint\":\"\","
              "\"head\":\"\",\"iconFBId\":\"\",\"iconId\":\"\",\"loginTime\":\"\",\"clubId\":\"\"}");
    // Text that is not UTF-8 does not stop the conversion.
    EXPECT_EQ(JsonHelper::ToJSON(Json("a\xff")), "\"a\xEF\xBF\xBD\"");
}

TEST(JsonHelper, FromJSONTurnsEveryFailureIntoNone) {
    EXPECT_EQ(JsonHelper::FromJSON<std::vector<int>>("[1,2]"), (std::vector<int>{1, 2}));
    // Both kinds of failure are here: text that is broken, cut short or followed by a second
    // value, and valid JSON whose shape or element type does not fit a vector of int.
    const char* bad[] = {"not json", "", "[1,", "{\"a\":1}", "[\"x\"]", "[1] [2]"};
    for (const char* text : bad) EXPECT_EQ(JsonHelper::FromJSON<std::vector<int>>(text), std::nullopt) << text;
    // ... while the dictionary readers pass the error on.
    EXPECT_THROW(JsonHelper::GetString_String_Dic("not json"), Json::parse_error);
}

TEST(JsonHelper, ToUserInfoModelFillsTheMembersPresent) {
    const auto m = JsonHelper::ToUserInfoModel("{\"uid\":\"12\",\"name\":\"Bo\"}");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->uid, "12");
    EXPECT_EQ(m->name, "Bo");
    EXPECT_EQ(m->level, "");
    EXPECT_EQ(m->clubId, "");
    // Numbers become their text; members of another shape, or another value, give none.
    EXPECT_EQ(JsonHelper::ToUserInfoModel("{\"level\":5,\"extra\":[1]}")->level, "5");
    // An object as a member, an array at the root and a cut-off text all give none, so a caller
    // cannot tell a wrong shape from broken syntax.
    EXPECT_EQ(JsonHelper::ToUserInfoModel("{\"uid\":{}}"), std::nullopt);
    EXPECT_EQ(JsonHelper::ToUserInfoModel("[]"), std::nullopt);
    EXPECT_EQ(JsonHelper::ToUserInfoModel("{"), std::nullopt);
    // What the application object writes reads back the same.
    bingo::UserInfoModel full{"1", "n", "2", "3", "4", "5", "h", "fb", "6", "20260101", "c"};
    const auto back = JsonHelper::ToUserInfoModel(JsonHelper::ToJSON(full));
    ASSERT_TRUE(back);
    EXPECT_EQ(JsonHelper::ToJSON(*back), JsonHelper::ToJSON(full));
}

TEST(JsonHelper, DictionaryShapes) {
    const auto ii = JsonHelper::GetInt_Int_Dic("{\"3\":30,\"-1\":10,\"3\":31}");
    ASSERT_EQ(ii.size(), 2u);
    EXPECT_EQ(ii.front().first, 3);  // a repeated member keeps its first place
    EXPECT_EQ(*ii.Find(3), 31);
    EXPECT_EQ(*ii.Find(-1), 10);
    const auto ss = JsonHelper::GetString_String_Dic("{\"b\":\"x\",\"a\":\"y\"}");
    ASSERT_EQ(ss.size(), 2u);
    EXPECT_EQ(ss.front().first, "b");
    EXPECT_EQ(ss.back().second, "y");
    const auto si = JsonHelper::GetString_Int_Dic("{\"k\":-2147483648}");
    EXPECT_EQ(*si.Find("k"), -2147483648);

    // In turn: no object, a key that is no number, a fraction, a number given as text, one above
    // the largest int (2147483647), and a key with a leading space.
    const char* badIntInt[] = {"[]", "{\"x\":1}", "{\"1\":1.5}", "{\"1\":\"1\"}", "{\"1\":2147483648}", "{\" 1\":1}"};
    for (const char* text : badIntInt) EXPECT_THROW(JsonHelper::GetInt_Int_Dic(text), bingo::JsonShapeError) << text;
    EXPECT_THROW(JsonHelper::GetString_Int_Dic("{\"k\":true}"), bingo::JsonShapeError);
    EXPECT_THROW(JsonHelper::GetString_String_Dic("{\"k\":null}"), bingo::JsonShapeError);
    EXPECT_THROW(JsonHelper::GetString_String_Dic("{\"k\":[]}"), bingo::JsonShapeError);
}

TEST(JsonHelper, DeepNestingIsAnErrorNotACrash) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_THROW(JsonHelper::Parse(deep), bingo::JsonShapeError);
    EXPECT_EQ(JsonHelper::FromJSON<Json>(deep), std::nullopt);
    // The limit is inclusive: exactly kMaxDepth nested arrays still parse.
    const std::string ok = std::string(JsonHelper::kMaxDepth, '[') + std::string(JsonHelper::kMaxDepth, ']');
    EXPECT_NO_THROW(JsonHelper::Parse(ok));
}

TEST(JsonHelper, ReadjsonLogsEachMemberAndReturnsTheObject) {
    testsupport::TempDir dir;
    testsupport::LogCapture log(true);
    const auto obj = dir.Write("o.json", "{\"b\": {\"x\": [1, 2]}, \"a\": \"t\"}");
    const Json j = JsonHelper::Readjson(obj);
    EXPECT_EQ(j.dump(), "{\"b\":{\"x\":[1,2]},\"a\":\"t\"}");
    const auto lines = log.Lines();
    // Two lines for two top-level members; the nested object under b is logged whole as one value,
    // not walked.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].message, "item.Key:b  item.Value:{\"x\":[1,2]}");
    EXPECT_EQ(lines[1].message, "item.Key:a  item.Value:\"t\"");

    EXPECT_THROW(JsonHelper::Readjson(dir.Write("a.json", "[1,2]")), bingo::JsonShapeError);
    EXPECT_THROW(JsonHelper::Readjson(dir.Write("bad.json", "{\"a\":")), Json::parse_error);
    EXPECT_THROW(JsonHelper::Readjson((dir.path() / "missing.json").string()), std::runtime_error);
    // The folder itself exists but cannot be read as a file, and has to fail as the missing path
    // does.
    EXPECT_THROW(JsonHelper::Readjson(dir.str()), std::runtime_error);
}

}  // namespace
