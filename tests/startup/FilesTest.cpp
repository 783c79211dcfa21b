// File and folder operations on real files in a temporary folder, and the hashes against known vectors.
#include "startup/GameManager.h"
#include "startup/Helper.h"

#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "services/sdk/SdkRecorder.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using bingo::GameManager;
using bingo::Helper;

// Checks the file helpers of GameManager and Helper on real files below a temporary folder. SetUp
// makes that folder the persistent data path, which is how DeleteLocalNextVersionImage finds its
// images without being given a folder. Tests write their input through dir, call one operation
// with absolute paths and then look at what is left on disk, in the log or in the recorded SDK
// calls. The statics of Application and Device are reset before and after each test, because they
// outlive the fixture.
class Files : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes before the path is set, so that it cannot undo the new path.
        engine::Application::ResetStatics();
        engine::Application::SetPersistentDataPath(dir.str());
        engine::Device::ResetStatics();
    }
    void TearDown() override {
        engine::Application::ResetStatics();
        engine::Device::ResetStatics();
    }
    bool Exists(const std::string& relative) const { return fs::exists(dir.path() / relative); }
    // Collects paths whose file name contains ".writing", the mark of a temporary file; an empty
    // result means that a finished write left none behind.
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
            if (e.path().filename().string().find(".writing") != std::string::npos) names.push_back(e.path());
        }
        return names;
    }
    testsupport::TempDir dir;
};

TEST_F(Files, CreateFileHoldsExactlyTheNewBytes) {
    dir.Write("a/b/f.bin", std::string(100, 'x'));
    // Both values of deleteOld must end the same way. The first round replaces 100 bytes with 3,
    // so a write that did not truncate would leave 97 old bytes behind "new".
    for (bool deleteOld : {false, true}) {
        GameManager::CreateFile(dir.str() + "/a", "b/f.bin", std::string_view("new"), deleteOld);
        EXPECT_EQ(dir.Read("a/b/f.bin"), "new");
    }
    // Empty content still has to create the file, and its missing folder as well.
    GameManager::CreateFile(dir.str() + "/fresh", "g.bin", std::string_view(""), false);
    EXPECT_TRUE(Exists("fresh/g.bin"));
    EXPECT_EQ(dir.Read("fresh/g.bin"), "");
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(Files, CreateFileRaisesWhenTheFolderCannotExist) {
    // "plain" is a regular file, so no folder of that name can be made for "f". The error must
    // reach the caller and the file in the way must keep its content.
    dir.Write("plain", "x");
    EXPECT_THROW(GameManager::CreateFile(dir.str() + "/plain", "f", std::string_view("y"), true),
                 fs::filesystem_error);
    EXPECT_EQ(dir.Read("plain"), "x");
}

TEST_F(Files, DeleteFileAndMissingFile) {
    dir.Write("d/f.txt", "x");
    GameManager::DeleteFile(dir.str() + "/d", "f.txt");
    EXPECT_FALSE(Exists("d/f.txt"));
    EXPECT_NO_THROW(GameManager::DeleteFile(dir.str() + "/d", "f.txt"));
}

TEST_F(Files, DeleteDirsDepthFirstWithLogLines) {
    dir.Write("gone/a.txt", "1");
    dir.Write("gone/sub/b.txt", "2");
    testsupport::LogCapture log;
    GameManager::deleteDirs(dir.str() + "/gone");
    EXPECT_FALSE(Exists("gone"));
    const auto lines = log.Lines();
    // One line for each removed entry. Subfolders go before the folder's own files, and a folder
    // follows its content because only an empty one can be removed: sub/b.txt, sub, a.txt, gone.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].message, "删除文件:" + dir.str() + "/gone/sub/b.txt__over");
    EXPECT_EQ(lines[1].message, "删除文件夹:" + dir.str() + "/gone/sub__over");
    EXPECT_EQ(lines[2].message, "删除文件:" + dir.str() + "/gone/a.txt__over");
    EXPECT_EQ(lines[3].message, "删除文件夹:" + dir.str() + "/gone__over");
    EXPECT_NO_THROW(GameManager::deleteDirs(dir.str() + "/gone"));
}

TEST_F(Files, DeleteFolderKeepsTheFolderAndNeverFollowsLinks) {
    dir.Write("keep/a.txt", "1");
    dir.Write("keep/sub/b.txt", "2");
    dir.Write("outside/precious.txt", "3");
    // The link points to a folder outside the one being emptied. Deleting has to remove the link
    // itself; walking through it would take precious.txt as well.
    fs::create_directory_symlink(dir.path() / "outside", dir.path() / "keep/link");
    GameManager::DeleteFolder(dir.str() + "/keep");
    EXPECT_TRUE(fs::is_directory(dir.path() / "keep"));
    EXPECT_TRUE(fs::is_empty(dir.path() / "keep"));
    EXPECT_EQ(dir.Read("outside/precious.txt"), "3");
    EXPECT_NO_THROW(GameManager::DeleteFolder(dir.str() + "/missing"));
}

TEST_F(Files, DeleteLocalNextVersionImageStopsAtTheFirstGap) {
    dir.Write("a001.jpg", "1");
    dir.Write("a002.jpg", "2");
    dir.Write("a004.jpg", "4");
    // Counting starts at 1: a001 and a002 are deleted, a003 does not exist and ends the loop, so
    // a004 stays.
    GameManager::DeleteLocalNextVersionImage(1);
    EXPECT_FALSE(Exists("a001.jpg"));
    EXPECT_FALSE(Exists("a002.jpg"));
    EXPECT_TRUE(Exists("a004.jpg"));

    dir.Write("a002.jpg", "2");
    GameManager::DeleteLocalNextVersionImage(1);  // a001.jpg missing: nothing goes
    EXPECT_TRUE(Exists("a002.jpg"));
}

TEST_F(Files, GetFilesListsOwnFilesFirstAndSkipsExcluded) {
    dir.Write("src/b.txt", "");
    dir.Write("src/a.txt", "");
    dir.Write("src/x.meta", "");
    dir.Write("src/z/c.txt", "");
    dir.Write("src/y/d.txt", "");
    std::vector<std::string> list = {"already"};
    // Results are appended, so "already" stays in front. The files were created out of order to
    // show the sorting: the folder's own files by name, then the subfolders by name, y before z.
    Helper::GetFiles(dir.str() + "/src", list, {".meta"});
    const std::string s = dir.str() + "/src/";
    EXPECT_EQ(list, (std::vector<std::string>{"already", s + "a.txt", s + "b.txt", s + "y/d.txt", s + "z/c.txt"}));
}

TEST_F(Files, CopyAndCopyDirectory) {
    dir.Write("src/a.txt", "A");
    dir.Write("src/deep/b.txt", "B");
    dir.Write("src/c.meta", "M");
    dir.Write("src/d.zip", "Z");
    Helper::Copy(dir.str() + "/src/a.txt", dir.str() + "/one/two/a.txt");
    EXPECT_EQ(dir.Read("one/two/a.txt"), "A");
    // The old target is longer than the source, so the second copy passes only if it replaces the
    // whole content and not just the first byte.
    dir.Write("one/two/a.txt", "longer old content");
    Helper::Copy(dir.str() + "/src/a.txt", dir.str() + "/one/two/a.txt");
    EXPECT_EQ(dir.Read("one/two/a.txt"), "A");
    EXPECT_THROW(Helper::Copy(dir.str() + "/src/none.txt", dir.str() + "/x.txt"), fs::filesystem_error);

    Helper::CopyDirectory(dir.str() + "/src", dir.str() + "/dst");
    EXPECT_EQ(dir.Read("dst/a.txt"), "A");
    EXPECT_EQ(dir.Read("dst/deep/b.txt"), "B");
    // CopyDirectory leaves out .meta and .zip files without being told to, unlike GetFiles above,
    // which takes its exclusions as an argument.
    EXPECT_FALSE(Exists("dst/c.meta"));
    EXPECT_FALSE(Exists("dst/d.zip"));
}

TEST_F(Files, DelectDirKeepsExcludedEntries) {
    dir.Write("d/keep.txt", "1");
    dir.Write("d/drop.txt", "2");
    dir.Write("d/sub/x.txt", "3");
    dir.Write("d/keepdir/y.txt", "4");
    // One entry, "keep", protects both keep.txt and keepdir, so an exclusion matches a part of the
    // name and covers folders with their content.
    Helper::DelectDir(dir.str() + "/d", {"keep"});
    EXPECT_TRUE(Exists("d/keep.txt"));
    EXPECT_TRUE(Exists("d/keepdir/y.txt"));
    EXPECT_FALSE(Exists("d/drop.txt"));
    EXPECT_FALSE(Exists("d/sub"));
    EXPECT_NO_THROW(Helper::DelectDir(dir.str() + "/missing", {}));
}

TEST_F(Files, CreatFileOnlyWhenAbsent) {
    const std::vector<std::uint8_t> bytes = {1, 2, 3};
    Helper::CreatFile(dir.str() + "/c/f.bin", bytes);
    EXPECT_EQ(dir.Read("c/f.bin"), std::string("\x01\x02\x03", 3));
    // The second call with the same path removes the existing file and writes nothing in its
    // place, so calls alternate between creating and deleting. A caller that needs the file must
    // check first whether it exists.
    Helper::CreatFile(dir.str() + "/c/f.bin", bytes);
    EXPECT_FALSE(Exists("c/f.bin"));
}

TEST_F(Files, HashesAgainstKnownVectors) {
    struct Case {
        std::string bytes;
        const char* md5;
        const char* sha1;
    };
    // The empty input covers a file without any data block, and the million letters cover hashing
    // over many blocks: 1000000 / 64 = 15625.
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e", "DA-39-A3-EE-5E-6B-4B-0D-32-55-BF-EF-95-60-18-90-AF-D8-07-09"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72", "A9-99-3E-36-47-06-81-6A-BA-3E-25-71-78-50-C2-6C-9C-D0-D8-9D"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6",
         "2F-D4-E1-C6-7A-2D-28-FC-ED-84-9E-E1-BB-76-E7-39-1B-93-EB-12"},
        {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21",
         "34-AA-97-3C-D4-C4-DA-A4-F6-1E-EB-2B-DB-AD-27-31-65-34-01-6F"},
    };
    for (const auto& c : cases) {
        const std::string file = dir.Write("h.bin", c.bytes);
        EXPECT_EQ(Helper::GetMD5HashFromFile(file), c.md5);
        const std::string sha1 = Helper::GetFileHash(file);
        EXPECT_EQ(sha1, c.sha1);
        // 20 hash bytes give 40 hex digits and 19 dashes between them, 59 characters in all. The
        // MD5 text has no dashes and is in lower case.
        EXPECT_EQ(sha1.size(), 59u);
    }
}

TEST_F(Files, HashesOfAMissingFile) {
    testsupport::LogCapture log(true);
    // The two hashes fail differently: MD5 logs an error and returns an empty string, while
    // GetFileHash throws. A caller must test the MD5 result before comparing it.
    EXPECT_EQ(Helper::GetMD5HashFromFile(dir.str() + "/none"), "");
    EXPECT_TRUE(log.Contains("GetMD5HashFromFile() fail,error:", engine::LogType::Error));
    EXPECT_THROW(Helper::GetFileHash(dir.str() + "/none"), fs::filesystem_error);
    EXPECT_EQ(Helper::GetMD5HashFromFile(dir.str()), "");  // a folder is no file
}

TEST_F(Files, FreeDiskSpaceInMegabytes) {
    // The 5 extra bytes show that the division by 1024 * 1024 drops the remainder and still gives
    // 300.
    engine::Device::SetFreeDiskSpace(300ll * 1024 * 1024 + 5);
    EXPECT_EQ(Helper::GetFreeDiskSpace(), 300);
    // A negative size stands for a failed query. The result is then 1024 MB instead of an error,
    // so a caller cannot tell it from a real reading of that size.
    engine::Device::SetFreeDiskSpace(-1);
    testsupport::LogCapture log(true);
    EXPECT_EQ(Helper::GetFreeDiskSpace(), 1024);
    EXPECT_TRUE(log.Contains("263行 e.ToString():", engine::LogType::Error));
    // A query that fails is reported to the product analytics and as a hot-update error.
    const auto events = bingo::sdk::SdkRecorder::CallsOf("ProductAnalytics", "Track");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].args["event"], "UpdateError");
    EXPECT_EQ(events[0].args["properties"]["parameter_1"], "File_Helper_Fun_GetFreeDiskSpace_Line_428");
    EXPECT_NE(events[0].args["properties"]["parameter_2"].get<std::string>().find("unknown"), std::string::npos);
    const auto traces = bingo::sdk::SdkRecorder::CallsOf("EventTracking", "Track");
    // The same failure goes to two services with different line texts, 428 and 438. Both are fixed
    // strings that do not follow the source when code moves.
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_EQ(traces[0].args["event"], "HotUpdate_Error");
    EXPECT_NE(traces[0].args.dump().find("File_Helper_Fun_GetFreeDiskSpace_Line_438"), std::string::npos);
}

}  // namespace
