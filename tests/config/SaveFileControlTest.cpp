// Save files: typed values saved and loaded back, errors passed on, damaged files and refused names.
#include "config/SaveFileControl.h"

#include "engine/platform/Application.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using bingo::Json;
using bingo::SaveFileControl;
using bingo::SaveFileError;

// Fixture that points the persistent data folder at a fresh temporary directory, so the relative
// names used by the tests resolve inside it. The application statics are reset before the path is
// set and again after each test, so a data path never carries over into the next one.
class SaveFiles : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Application::ResetStatics();
        engine::Application::SetPersistentDataPath(dir.str());
    }
    void TearDown() override { engine::Application::ResetStatics(); }

    testsupport::TempDir dir;
    testsupport::LogCapture log{true};
};

TEST_F(SaveFiles, EveryValueTypeLoadsBackEqual) {
    const Json values[] = {Json(nullptr), Json(true), Json(-7), Json(2.5), Json(1.0), Json("text ü"),
                           Json::array({1, "a", Json::object({{"z", 1}, {"y", 2}})}), Json::object()};
    for (const auto& v : values) {
        SaveFileControl::Save_Obj("any", v, "save.json");
        const Json back = SaveFileControl::Load_Obj("any", "save.json");
        EXPECT_EQ(back, v) << v.dump();
        // Json equality treats 1 and 1.0 as the same number, so comparing values is not enough. If
        // 1.0 came back as the integer 1, the check above would pass and this one would fail.
        EXPECT_EQ(back.type(), v.type()) << v.dump();
    }
    bingo::OrderedMap<std::string, Json> objDic;
    objDic.InsertOrAssign("n", Json(3));
    objDic.InsertOrAssign("l", Json::array({"x"}));
    SaveFileControl::Save_StringObjDic("objs", objDic, "save.json");
    const auto objBack = SaveFileControl::Load_StringObjDic("objs", "save.json");
    ASSERT_EQ(objBack.size(), 2u);
    // "n" was inserted first although "l" sorts before it, so this shows that the dictionary keeps
    // insertion order through the file.
    EXPECT_EQ(objBack.front().first, "n");
    EXPECT_EQ(*objBack.Find("l"), Json::array({"x"}));

    bingo::OrderedMap<std::string, std::string> textDic;
    textDic.InsertOrAssign("b", "2");
    textDic.InsertOrAssign("a", "");
    SaveFileControl::Save_StringStringDic("texts", textDic, "save.json");
    const auto textBack = SaveFileControl::Load_StringStringDic("texts", "save.json");
    ASSERT_EQ(textBack.size(), 2u);
    EXPECT_EQ(textBack.front(), (std::pair<std::string, std::string>{"b", "2"}));

    const std::vector<std::string> list{"one", "", "three"};
    // The test never creates "sub", so the save has to make the folder itself. The empty middle
    // element must keep its place rather than be dropped.
    SaveFileControl::Save_StringList("list", list, "sub/other.json");
    EXPECT_EQ(SaveFileControl::Load_StringList("list", "sub/other.json"), list);
    // Keys of one file live side by side; the last save of a key wins.
    SaveFileControl::Save_Obj("any", Json(9), "save.json");
    EXPECT_EQ(SaveFileControl::Load_Obj("any", "save.json"), Json(9));
    EXPECT_EQ(SaveFileControl::Load_StringList("list", "sub/other.json"), list);
    EXPECT_EQ(SaveFileControl::Load_StringStringDic("texts", "save.json").size(), 2u);
    // An absolute name inside the data folder is the same file.
    EXPECT_EQ(SaveFileControl::Load_Obj("any", (dir.path() / "save.json").string()), Json(9));
}

TEST_F(SaveFiles, MissingFilesKeysAndOtherTypesAreErrors) {
    EXPECT_THROW(SaveFileControl::Load_Obj("k", "none.json"), SaveFileError);
    // The key is stored as a list of texts. The loads below then fail for different reasons: a key
    // that is not there, and the right key asked for as another type.
    SaveFileControl::Save_StringList("k", {"a"}, "f.json");
    EXPECT_THROW(SaveFileControl::Load_Obj("other", "f.json"), SaveFileError);
    EXPECT_THROW(SaveFileControl::Load_Obj("k", "f.json"), SaveFileError);
    EXPECT_THROW(SaveFileControl::Load_StringStringDic("k", "f.json"), SaveFileError);
    EXPECT_EQ(SaveFileControl::Load_StringList("k", "f.json"), std::vector<std::string>{"a"});
    // Text that is not UTF-8 cannot be stored; the file keeps what it had.
    EXPECT_THROW(SaveFileControl::Save_Obj("bad", Json("\xff"), "f.json"), SaveFileError);
    EXPECT_EQ(SaveFileControl::Load_StringList("k", "f.json"), std::vector<std::string>{"a"});
}

TEST_F(SaveFiles, NamesOutsideTheDataFolderAreRefused) {
    // "a/../../x.json" goes down one level and up two, so it ends outside. The last two are
    // absolute: one climbs out through the data folder, the other is the folder itself and not a
    // file in it.
    const std::string refused[] = {"", "../x.json", "a/../../x.json", "a\\b.json", "/etc/x.json",
                                   (dir.path() / ".." / "x.json").string(), dir.str()};
    for (const auto& name : refused) {
        EXPECT_THROW(SaveFileControl::Save_Obj("k", Json(1), name), SaveFileError) << name;
        EXPECT_THROW(SaveFileControl::Load_Obj("k", name), SaveFileError) << name;
    }
    // "../x.json" would have landed here, so this confirms that nothing was written before the
    // refusal.
    EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "x.json"));
}

TEST_F(SaveFiles, ADamagedFileIsKeptAsideAndSavingGoesOn) {
    // Four kinds of damage: text that does not parse, a top level that is not an object, an entry
    // that is not an object, and an entry whose type is a number instead of text.
    const std::string damaged[] = {"{not json", "[1]", "{\"k\":3}", "{\"k\":{\"type\":1,\"value\":2}}"};
    for (const auto& bytes : damaged) {
        dir.Write("d.json", bytes);
        EXPECT_THROW(SaveFileControl::Load_Obj("k", "d.json"), SaveFileError) << bytes;
        SaveFileControl::Save_Obj("k", Json("new"), "d.json");
        EXPECT_EQ(SaveFileControl::Load_Obj("k", "d.json"), Json("new"));
        // Each round replaces the copy set aside by the round before, so the copy must equal the
        // current bytes.
        EXPECT_EQ(dir.Read("d.json.damaged"), bytes);
    }
    EXPECT_TRUE(log.Contains("d.json.damaged", engine::LogType::Error));
    // A stored value of the wrong shape for its type is an error on load, not a crash.
    dir.Write("s.json", "{\"k\":{\"type\":\"list<text>\",\"value\":[1]}}");
    // The stored type matches the one asked for, so only the check of the elements can reject the
    // number 1.
    EXPECT_THROW(SaveFileControl::Load_StringList("k", "s.json"), SaveFileError);
}

}  // namespace
