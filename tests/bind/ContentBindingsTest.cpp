// The bundle registry and the zip and folder helpers from the real interpreter: real bundle files under the
// persistent data folder, real archives built and unpacked by scripts, and paths outside the data folder
// refused as script errors that touch nothing.
#include "support/lua/ScriptCalls.h"
#include "support/startup/AppFixture.h"
#include "support/LogCapture.h"

#include "content/ABManager.h"
#include "content/MyIO.h"
#include "engine/assets/AssetBundle.h"
#include "engine/platform/Application.h"
#include "lua/LuaEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using bingo::ABManager;

// Scripts run in a real interpreter against real files, and the host side is then asked what
// happened. Bundles packed by the fixture go into ABManager's static maps, which C++ and scripts
// both read and write, so a save on one side is checked from the other. The archive and folder
// calls are judged by the files they leave under the persistent data folder, or fail to leave. A
// refused call has to give an error text and also leave no trace on disk.
class ContentBindingsTest : public luatest::WithScripts<apptest::AppFixture> {
protected:
    // A derived destructor body runs before those of its bases, so the interpreter's static state
    // is reset while the base fixtures still exist.
    ~ContentBindingsTest() override { bingo::LuaEnv::ResetStatics(); }

    // Packs the named files into a bundle at the relative path and opens it from there. It
    // registers nothing: tests pass the result to SaveABWithPath themselves, after checking it
    // where a null would matter.
    engine::AssetBundlePtr LoadBundle(const std::string& relative, const std::map<std::string, std::string>& files) {
        return engine::AssetBundle::LoadFromFile(PackBundle(relative, files));
    }
    // Reads in binary mode, so the bytes are compared unchanged. A file that can't be opened gives
    // an empty string, so a comparison with non-empty text also proves that the file exists.
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

};

TEST_F(ContentBindingsTest, RegistryFromAScript) {
    const std::string rank = "UI/UIRank/uirank.abpack";
    auto bundle = LoadBundle(rank, {{"title.txt", "Ranks"}});
    ASSERT_TRUE(bundle);
    ABManager::SaveABWithPath(rank, bundle);

    // The lookup goes by the whole path and gives the number behind ABName.UIRankList. The
    // lower-case spelling of the same path below gives 0, so letter case counts.
    EXPECT_EQ(Eval<int>("ABManager.GetABNameFromABPath('UI/UIRank/uirank.abpack')"), 17);
    EXPECT_TRUE(Eval<bool>("ABManager.GetABNameFromABPath('UI/UIRank/uirank.abpack') == ABName.UIRankList"));
    EXPECT_EQ(Eval<int>("ABManager.GetABNameFromABPath('ui/uirank/uirank.abpack')"), 0);
    EXPECT_EQ(Eval<int>("ABName.NextVersion"), 22);
    // The map can be indexed from a script like a table, and the asset packed as title.txt is
    // found under its name without the extension.
    EXPECT_EQ(Eval<std::string>("ABManager.path_Ab_Dic['UI/UIRank/uirank.abpack']:LoadAsset('title').text"), "Ranks");
    EXPECT_EQ(Eval<std::string>("ABManager.GetABWithPath('UI/UIRank/uirank.abpack').name"), bundle->name());

    // The per-game registry stays empty whatever a script saves; a lookup by game gives the path's bundle.
    Run("ABManager.SaveGameResABWithLocalPath(3, 'x.abpack', ABManager.GetABWithPath('UI/UIRank/uirank.abpack'))");
    EXPECT_TRUE(ABManager::gameResDic.empty());
    EXPECT_TRUE(Eval<bool>("next(ABManager.gameResDic) == nil"));
    EXPECT_TRUE(Eval<bool>("ABManager.GetABFromEachDic(3, 'UI/UIRank/uirank.abpack') ~= nil"));

    // A script registers a bundle under another key; the first registration of a key wins.
    auto other = LoadBundle("Common/Icon/icon.abpack", {{"a.txt", "icon"}});
    ABManager::SaveABWithPath("Common/Icon/icon.abpack", other);
    Run("ABManager.SaveABWithPath('alias.abpack', ABManager.GetABWithPath('UI/UIRank/uirank.abpack'))");
    Run("ABManager.SaveABWithPath('alias.abpack', ABManager.GetABWithPath('Common/Icon/icon.abpack'))");
    // Both saves used the key alias.abpack, first with the rank bundle and then with the icon
    // bundle. Getting the rank bundle back shows that the second save replaced nothing.
    EXPECT_EQ(ABManager::GetABWithPath("alias.abpack"), bundle);

    // Destroying by path both unloads the bundle and drops its key. The test's own pointer keeps
    // the object alive, so isUnloaded can still be asked afterwards.
    Run("ABManager.DestoryABWithPath('Common/Icon/icon.abpack')");
    EXPECT_TRUE(other->isUnloaded());
    EXPECT_EQ(ABManager::path_Ab_Dic.count("Common/Icon/icon.abpack"), 0u);
    // A key that was never registered is passed as well, since scripts may ask for the removal of
    // something that was not loaded.
    Run("ABManager.DestoryABWithPath('never.abpack')");

    // A number is no bundle and a table is no path. The count check below also makes sure that the
    // failed save left no empty entry under x.abpack.
    EXPECT_NE(ErrorOf("ABManager.SaveABWithPath('x.abpack', 5)"), "");
    EXPECT_NE(ErrorOf("ABManager.GetABNameFromABPath({})"), "");
    EXPECT_EQ(ABManager::path_Ab_Dic.count("x.abpack"), 0u);

    // At this point the rank bundle is registered under two keys, its own path and alias.abpack,
    // so clearing meets the same bundle twice. The second ClearAll further down runs on an empty
    // registry.
    Run("ABManager.ClearAll()");
    EXPECT_TRUE(ABManager::path_Ab_Dic.empty());
    EXPECT_TRUE(bundle->isUnloaded());
    EXPECT_TRUE(Eval<bool>("next(ABManager.path_Ab_Dic) == nil"));
    Run("ABManager.ClearAll()");
}

// A script builds an archive of a folder under the data folder and unpacks it elsewhere there, keeping a
// protected file; folders are copied.
TEST_F(ContentBindingsTest, ZipAndFolderHelpersFromAScript) {
    const fs::path data = persistentDir();
    fs::create_directories(data / "src/config");
    // The two AllVersion.csv files hold different text, so a later read tells which one survived.
    // Each stream is a temporary that closes at the end of its statement, so the contents are on
    // disk before a script reads them.
    std::ofstream(data / "src/config/AllVersion.csv") << "new table";
    std::ofstream(data / "src/a.txt") << "alpha";
    std::ofstream(data / "src/a.txt.meta") << "skipped";
    fs::create_directories(data / "out/config");
    std::ofstream(data / "out/config/AllVersion.csv") << "kept table";
    ASSERT_TRUE(env().SetGlobal("data", data.string()));

    // The source is an absolute path and the target a relative one. The check below finds pack.zip
    // directly in the data folder, which is where relative paths start.
    EXPECT_TRUE(Eval<bool>("MyIO.Zip.CompressionDirectory(data .. '/src', 'pack.zip', 6)"));
    ASSERT_TRUE(fs::is_regular_file(data / "pack.zip"));
    // The protected file is named by its path inside the archive. Its old text must survive, while
    // a.txt, which is not listed, is written.
    Run("MyIO.Zip.Decompression(data .. '/pack.zip', 'out', { 'config/AllVersion.csv' })");
    EXPECT_EQ(Read(data / "out/a.txt"), "alpha");
    EXPECT_FALSE(fs::exists(data / "out/a.txt.meta"));
    EXPECT_EQ(Read(data / "out/config/AllVersion.csv"), "kept table");

    EXPECT_TRUE(Eval<bool>("MyIO.Zip.Compression('two.zip', 0, { data .. '/src/a.txt' })"));
    // An empty file list gives false, not a script error, and leaves no archive behind.
    EXPECT_FALSE(Eval<bool>("MyIO.Zip.Compression('none.zip', 6, {})"));
    EXPECT_FALSE(fs::exists(data / "none.zip"));

    Run("MyIO.Zip.CopyFolder(data .. '/src', 'copy')");
    EXPECT_EQ(Read(data / "copy/config/AllVersion.csv"), "new table");
    const std::string missing = ErrorOf("MyIO.Zip.CopyFolder('nowhere', 'copy2')");
    EXPECT_NE(missing.find("源目录不存在！"), std::string::npos) << missing;

    // Copy puts the source folder itself into the target, so a.txt lands in copies/src. CopyFolder
    // above put the contents straight into copy, without a src level.
    Run("MyIO.Copy(data .. '/src', 'copies')");
    EXPECT_EQ(Read(data / "copies/src/a.txt"), "alpha");
    // copies/src is there from the call before, so a repeat without the third argument fails.
    // Passing true lets the same copy go ahead.
    EXPECT_NE(ErrorOf("MyIO.Copy('src', 'copies')").find("already exists"), std::string::npos);
    Run("MyIO.Copy('src', 'copies', true)");
    // The new suffix replaces the old one through all levels below the folder: src/a.txt becomes
    // src/a.bytes, and the table in src/config changes too. The contents stay as they were.
    Run("MyIO.ReplaceSuffix('copies', '.bytes')");
    EXPECT_EQ(Read(data / "copies/src/a.bytes"), "alpha");
    EXPECT_EQ(Read(data / "copies/src/config/AllVersion.bytes"), "new table");

    // A corrupt archive is a script error with the reason.
    std::ofstream(data / "bad.zip") << "not a zip";
    EXPECT_NE(ErrorOf("MyIO.Zip.Decompression('bad.zip', 'bad', {})").find("cannot open"), std::string::npos);
}

TEST_F(ContentBindingsTest, PathsOutsideTheDataFolderAreRefused) {
    const fs::path data = persistentDir();
    fs::create_directories(data / "src");
    std::ofstream(data / "src/a.txt") << "alpha";
    // The archive is built directly from C++, so pack.zip really exists. The refusals below can
    // then be put down to the target path and not to a missing source.
    ASSERT_TRUE(bingo::MyIO::Zip::CompressionDirectory((data / "src").string(), (data / "pack.zip").string(), 6));
    // This is a sibling of the data folder that the test does not create, so its absence after the
    // loop shows that no call wrote there.
    const fs::path outside = data.parent_path() / "outside_of_data";
    ASSERT_TRUE(env().SetGlobal("data", data.string()));
    ASSERT_TRUE(env().SetGlobal("outside", outside.string()));
    // The calls reach outside by an absolute path, by a leading "..", and by a path that begins
    // with the data folder and then climbs out, which a plain prefix comparison would let through.
    // An empty target, a backslash in a name and a suffix holding path steps are refused too. In
    // the Compression call one good file stands beside a bad one, and a.zip must still not appear.
    for (const char* call : {
             "MyIO.Zip.Decompression('pack.zip', outside, {})",
             "MyIO.Zip.Decompression('pack.zip', '../outside_of_data', {})",
             "MyIO.Zip.Decompression('pack.zip', data .. '/../outside_of_data', {})",
             "MyIO.Zip.Decompression('pack.zip', '', {})",
             "MyIO.Zip.Decompression('/etc/passwd', 'x', {})",
             "MyIO.Zip.CompressionDirectory('src', outside .. '/p.zip', 6)",
             "MyIO.Zip.CompressionDirectory('/etc', 'etc.zip', 6)",
             "MyIO.Zip.Compression('a.zip', 6, { 'src/a.txt', '/etc/hostname' })",
             "MyIO.Zip.CopyFolder('src', outside)",
             "MyIO.Zip.CopyFolder('src', 'a\\\\b')",
             "MyIO.Copy('src', outside)",
             "MyIO.ReplaceSuffix(outside, '.x')",
             "MyIO.ReplaceSuffix('src', '/../../x')",
         }) {
        SCOPED_TRACE(call);
        // ErrorOf gives an empty string when the call succeeds, so any text counts as a refusal.
        // The trace names the call that failed the check.
        EXPECT_NE(ErrorOf(call), "");
    }
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_FALSE(fs::exists(data / "x"));
    EXPECT_FALSE(fs::exists(data / "etc.zip"));
    EXPECT_FALSE(fs::exists(data / "a.zip"));

    // The shipped files may be read, not written.
    const fs::path shipped = engine::Application::streamingAssetsPath();
    // The source src is valid here and was accepted above, so it is the target under the shipped
    // files that causes the error.
    ASSERT_TRUE(env().SetGlobal("shipped", shipped.string()));
    EXPECT_NE(ErrorOf("MyIO.Zip.CopyFolder('src', shipped .. '/copy')"), "");
    EXPECT_FALSE(fs::exists(shipped / "copy"));
}

}  // namespace
