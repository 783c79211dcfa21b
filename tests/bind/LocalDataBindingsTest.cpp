// The local-data utilities as the scripts call them: word filter, INI files, save files and JSON.
#include "config/CsvMgr.h"
#include "config/CsvReaderRegistry.h"
#include "config/GameSetting.h"
#include "config/csvsensitive_word_english.h"
#include "lua/LuaEnv.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Each check is Lua source run in the shared interpreter, so it goes through the names and
// conversions that scripts use. Run executes statements, whose globals stay for later lines; Eval
// turns one expression into text to compare; Fails passes when the chunk ends in an error.
class LocalDataScripts : public testsupport::EngineFixture {
protected:
    LocalDataScripts() {
    }
    ~LocalDataScripts() override {
    }

    bingo::LuaEnv& env() { return bingo::LuaEnv::Shared(); }
    // ASSERT_TRUE returns from Run alone, so after a failed chunk the calling test still goes on
    // to its next line.
    void Run(const std::string& code) { ASSERT_TRUE(env().DoString(code, "test").ok) << log.All(); }
    // The chunk's first result as text (tostring), "<error>" when it fails.
    std::string Eval(const std::string& expr) {
        // tostring lets numbers, booleans and nil share one text comparison: 7 gives "7" and a
        // missing value gives "nil". The argument must be an expression, since it is placed inside
        // the call's parentheses.
        auto r = env().DoString("return tostring(" + expr + ")", "test");
        if (!r.ok || r.values.empty()) return "<error>";
        lua_State* L = env().state();
        r.values[0].Push(L);
        // The pointer from lua_tostring belongs to the Lua string on the stack, so the text is
        // copied before the pop.
        std::string out = lua_tostring(L, -1);
        lua_pop(L, 1);
        return out;
    }
    bool Fails(const std::string& code) { return !env().DoString(code, "expected failure").ok; }
    // Nothing is escaped: the text must hold no apostrophe and no backslash, or the Lua literal
    // changes.
    std::string Quote(const std::string& s) { return "'" + s + "'"; }

    testsupport::LogCapture log{true};
};

TEST_F(LocalDataScripts, HandleStringFiltersInTheCurrentLanguage) {
    std::filesystem::create_directories(persistentDir() + "/config");
    // Binary mode keeps the \r\n endings as written. The temporary stream closes at the end of the
    // statement, so the file is complete before any reader opens it. The first row is the column
    // name, the second the one word.
    std::ofstream(persistentDir() + "/config/sensitive_word_english.csv", std::ios::binary)
        << "bolckword_english\r\nbad\r\n";
    bingo::GameSetting::RegisterReaders();
    // With no language model set yet, the text comes back unchanged; the same call gives another
    // result once the model is in place.
    EXPECT_EQ(Eval("GameSetting.HandleString('so bad')"), "so bad");
    auto english = std::make_shared<bingo::LanguageModel>();
    english->Id = 10;
    english->Name = "english";
    bingo::GameSetting::languageModel = english;
    EXPECT_EQ(Eval("GameSetting.HandleString('so bad')"), "so ***");
    EXPECT_EQ(Eval("csvsensitive_word_english.isInit"), "true");
    EXPECT_EQ(Eval("csvsensitive_word_english.stringArr[1]"), "bad");
    // Matching ignores case: the list holds "bad", and 'BAD' is still masked with one star per
    // letter.
    EXPECT_EQ(Eval("csvsensitive_word_english.Handle_sensitive_wordString('BAD')"), "***");
}

TEST_F(LocalDataScripts, IniFilesFromScripts) {
    const std::string path = persistentDir() + "/s.ini";
    Run("ini = InIReader(" + Quote(path) + ")");
    // The one Write takes an integer, a float, a boolean and a string, and the Lua type decides
    // the stored text.
    Run("ini:Write('A', 'x', 1); ini:Write('A', 'f', 0.5); ini:Write('A', 'b', true); ini:Write('A', 's', 'hi')");
    // _contents holds the file line by line: the section heading, then the keys in the order
    // written. The boolean is stored as "True", with a capital.
    EXPECT_EQ(Eval("table.concat(ini._contents, '|')"), "[A]|x=1|f=0.5|b=True|s=hi");
    // A second reader on the same path finds the values without any explicit save, so each Write
    // has already reached the file.
    Run("again = InIReader(" + Quote(path) + ")");
    EXPECT_EQ(Eval("again:ReadInt32('A', 'x', 0)"), "1");
    EXPECT_EQ(Eval("again:ReadDouble('A', 'f', 0)"), "0.5");
    EXPECT_EQ(Eval("again:ReadBoolean('A', 'b', false)"), "true");
    EXPECT_EQ(Eval("again:ReadString('A', 's', '')"), "hi");
    // Key c is absent, so the default comes back. It counts as one character although é takes two
    // bytes in UTF-8.
    EXPECT_EQ(Eval("again:ReadChar('A', 'c', 'é')"), "é");
    EXPECT_EQ(Eval("again:ReadTimeSpan('A', 't', 15)"), "15");
    // Reading the absent key t above also stored its default. The 15 counts units of 100 ns, so 15
    // x 0.0000001 s is written as 00:00:00.0000015.
    EXPECT_EQ(Eval("again:FindValue('A', 't')"), "00:00:00.0000015");
    EXPECT_EQ(Eval("again:FindValue('A', 'none')"), "nil");
    EXPECT_EQ(Eval("again:GetSections()[1]"), "A");
    // A value containing '=' is refused with a false result, not with a Lua error as in the three
    // cases below.
    EXPECT_EQ(Eval("again:Write('A', 'x', 'a=b')"), "false");
    // 300 lies outside the byte range 0 to 255, and even a default is checked against it.
    EXPECT_TRUE(Fails("again:ReadByte('A', 'x', 300)"));
    EXPECT_TRUE(Fails("again:ReadChar('A', 'c', 'ab')"));
    EXPECT_TRUE(Fails("again:Write('A', 'x', {})"));
}

TEST_F(LocalDataScripts, SaveFilesKeepLuaValues) {
    Run("SaveFileControl.Save_Obj('o', {1, 2, {k = 'v', n = 1.5}}, 'save.json')");
    Run("o = SaveFileControl.Load_Obj('o', 'save.json')");
    EXPECT_EQ(Eval("#o .. ':' .. o[3].k .. ':' .. o[3].n"), "3:v:1.5");
    // The integer subtype survives the round trip; a 1 read back as 1.0 would report "float".
    EXPECT_EQ(Eval("math.type(o[1])"), "integer");
    Run("SaveFileControl.Save_Obj('n', 7, 'save.json')");
    EXPECT_EQ(Eval("SaveFileControl.Load_Obj('n', 'save.json')"), "7");
    Run("SaveFileControl.Save_StringStringDic('d', {a = 'x', b = 'y'}, 'save.json')");
    EXPECT_EQ(Eval("SaveFileControl.Load_StringStringDic('d', 'save.json').b"), "y");
    Run("SaveFileControl.Save_StringObjDic('m', {a = {1}, b = true}, 'save.json')");
    EXPECT_EQ(Eval("SaveFileControl.Load_StringObjDic('m', 'save.json').a[1]"), "1");
    Run("SaveFileControl.Save_StringList('l', {'p', 'q'}, 'save.json')");
    EXPECT_EQ(Eval("table.concat(SaveFileControl.Load_StringList('l', 'save.json'), ',')"), "p,q");
    // Errors reach the script as errors.
    EXPECT_TRUE(Fails("SaveFileControl.Load_Obj('missing', 'save.json')"));
    EXPECT_TRUE(Fails("SaveFileControl.Load_Obj('o', 'nofile.json')"));
    EXPECT_TRUE(Fails("SaveFileControl.Save_Obj('f', print, 'save.json')"));
    // A table that contains itself has no finite JSON form, so the save must end in an error
    // instead of endless recursion.
    EXPECT_TRUE(Fails("local t = {} t.self = t SaveFileControl.Save_Obj('c', t, 'save.json')"));
    EXPECT_TRUE(Fails("SaveFileControl.Save_Obj('x', 1, '../out.json')"));
    // 0/0 is NaN, which JSON numbers cannot express.
    EXPECT_TRUE(Fails("SaveFileControl.Save_Obj('x', 0/0, 'save.json')"));
    // The failed saves above leave the file readable, with the earlier value of 'n' still in it.
    EXPECT_EQ(Eval("SaveFileControl.Load_Obj('n', 'save.json')"), "7");
}

TEST_F(LocalDataScripts, JsonFromScripts) {
    EXPECT_EQ(Eval("JsonHelper.ToJSON(nil)"), "nil");
    EXPECT_EQ(Eval("JsonHelper.ToJSON({1, 'a', true})"), "[1,\"a\",true]");
    // An empty table could be a list or a map; it is written as an object, {} and not [].
    EXPECT_EQ(Eval("JsonHelper.ToJSON({k = {}})"), "{\"k\":{}}");
    EXPECT_EQ(Eval("JsonHelper.FromJSON('not json')"), "nil");
    // Unlike FromJSON, which answers nil for bad text, the typed dictionary reader raises an
    // error.
    EXPECT_TRUE(Fails("JsonHelper.GetString_String_Dic('not json')"));
    // pairs gives no fixed order for a plain Lua table, so the expected z,a,m requires the parsed
    // object to keep the order of the source text.
    Run("t = JsonHelper.FromJSON('{\"z\":1,\"a\":[1,2],\"m\":{\"q\":null}}') keys = {} "
        "for k in pairs(t) do keys[#keys + 1] = k end");
    EXPECT_EQ(Eval("table.concat(keys, ',')"), "z,a,m");
    // JSON keys are strings; "5" must become the integer 5 for this index to find it.
    EXPECT_EQ(Eval("JsonHelper.GetInt_Int_Dic('{\"5\":6}')[5]"), "6");
    EXPECT_EQ(Eval("JsonHelper.GetString_Int_Dic('{\"k\":6}').k"), "6");
    Run("u = JsonHelper.ToUserInfoModel('{\"uid\":\"3\",\"name\":\"Al\"}')");
    // level is absent from the JSON and reads as an empty string, not nil, which would make the
    // concatenation fail.
    EXPECT_EQ(Eval("u.uid .. u.name .. '[' .. u.level .. ']'"), "3Al[]");
    EXPECT_EQ(Eval("JsonHelper.ToUserInfoModel('[]')"), "nil");
    // A record written by a script comes out with its fields by name, in their order.
    Run("r = UserInfoModel() r.uid = '9'");
    // The 21 characters end just after the comma that follows the name field, so the check does
    // not depend on the later fields.
    EXPECT_EQ(Eval("string.sub(JsonHelper.ToJSON(r), 1, 21)"), "{\"uid\":\"9\",\"name\":\"\",");
    // Other host objects by their readable fields; a table may be shared, not hold itself.
    Run("w = sensitive_word_englishModel() w.bolckword_english = 'x'");
    EXPECT_EQ(Eval("JsonHelper.ToJSON(w)"), "{\"bolckword_english\":\"x\"}");
    Run("shared = {1}");
    // The length of b shows that the second use of the shared table is written out in full.
    EXPECT_EQ(Eval("#JsonHelper.FromJSON(JsonHelper.ToJSON({a = shared, b = shared})).b"), "1");
    EXPECT_TRUE(Fails("local t = {} t[1] = t JsonHelper.ToJSON(t)"));
    EXPECT_TRUE(Fails("JsonHelper.ToJSON({f = print})"));
    std::ofstream(persistentDir() + "/o.json") << "{\"a\":1,\"b\":[2]}";
    std::ofstream(persistentDir() + "/arr.json") << "[1]";
    Run("j = JsonHelper.Readjson(" + Quote(persistentDir() + "/o.json") + ")");
    EXPECT_EQ(Eval("j.b[1]"), "2");
    EXPECT_TRUE(log.Contains("item.Key:a  item.Value:1"));
    // The file is valid JSON, but its top level is an array, and Readjson needs an object with
    // keys.
    EXPECT_TRUE(Fails("JsonHelper.Readjson(" + Quote(persistentDir() + "/arr.json") + ")"));
}

}  // namespace
