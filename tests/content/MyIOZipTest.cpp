// MyIO.Zip against real archives on disk: normal and nested archives, keep list, empty and corrupt
// archives, and entries that try to leave the target folder.
#include "content/MyIO.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

using bingo::MyIO;

// These tests build small archives with libzip, run MyIO::Zip on them and compare the target
// folder with what should be there. MakeZip writes a.zip from ZipEntry records, some tests then
// change its bytes on disk, Decompression unpacks it into "out", and FilesUnder and ReadFile read
// the result back. An archive must be closed before its bytes are edited, and a LogCapture must
// exist before the call whose messages it checks. The last tests use the same temporary folder for
// copying and renaming, without an archive.
struct ZipEntry {
    std::string name;
    std::string data;
    // When set, data holds the link's target instead of file content. The default lets ordinary
    // entries be written as {name, data}.
    bool symlink = false;
};

// Writes an archive with exactly the given raw entry names (the library does not clean them up).
void MakeZip(const std::string& path, const std::vector<ZipEntry>& entries) {
    // The bare record is 22 bytes, a 4-byte signature and 18 zeros. Both strings are built with an
    // explicit length because zero bytes would end a plain C string.
    if (entries.empty()) {
        // The library writes no file for an empty archive: the bare end-of-directory record is one.
        std::ofstream(path, std::ios::binary) << std::string("PK\x05\x06", 4) << std::string(18, '\0');
        return;
    }
    int err = 0;
    // ZIP_TRUNCATE drops whatever is already at the path, so a test can call this repeatedly on
    // one file without entries from an earlier round.
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    // A failed ASSERT leaves this helper but not the calling test, which records the failure and
    // goes on.
    ASSERT_NE(za, nullptr);
    for (const auto& e : entries) {
        // The last argument 0 tells libzip not to free the buffer. The bytes are read at
        // zip_close, so the entries must stay alive and unchanged until then.
        zip_source_t* src = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
        // A repeated name makes the add fail, since ZIP_FL_OVERWRITE is not given; each entry list
        // therefore needs distinct names.
        const zip_int64_t index = zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_RAW);
        ASSERT_GE(index, 0) << e.name << ": " << zip_strerror(za);
        // Unix keeps the file type and mode in the upper 16 bits of the external attributes:
        // S_IFLNK | 0777 is 0xA1FF, stored as 0xA1FF0000.
        if (e.symlink) {
            zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
        }
    }
    // The archive reaches the disk here, so byte edits have to come after this function returns.
    ASSERT_EQ(zip_close(za), 0);
}

// A missing file reads as an empty string, so comparing with "" does not prove that the file
// exists; FilesUnder settles that.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A missing root gives an empty list, so "no files" holds whether or not the unpack created the
// folder. The sort is needed because directory iteration has no fixed order.
std::vector<std::string> FilesUnder(const fs::path& root) {
    std::vector<std::string> out;
    if (!fs::exists(root)) return out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        // is_regular_file follows links, so a link to nowhere or to a folder is found by the
        // second test. Plain folders are left out.
        if (e.is_regular_file() || e.is_symlink()) out.push_back(fs::relative(e.path(), root).string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// GoogleTest builds a new fixture for each test, so each has its own folder. zip() and out() just
// name paths, and "out" does not exist until a test or an unpack creates it.
class MyIOZipTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    std::string zip() const { return dir.str() + "/a.zip"; }
    fs::path out() const { return dir.path() / "out"; }
};

TEST_F(MyIOZipTest, UnpacksNestedFoldersAndReplacesExistingFiles) {
    MakeZip(zip(), {{"top.txt", "top"}, {"ui/Scene/Load.lua.txt", "script"}, {"config/AllVersion.csv", "new list"},
                    {"empty.bin", ""}});
    // The old text is longer than the new one: a write that did not truncate would leave "top top"
    // instead of "top".
    dir.Write("out/top.txt", "old top");
    std::string error;
    ASSERT_TRUE(MyIO::Zip::Decompression(zip(), out().string(), {}, &error)) << error;
    // Comparing the whole listing also catches extra files, and shows that the zero-byte entry
    // really produced a file.
    EXPECT_EQ(FilesUnder(out()),
              (std::vector<std::string>{"config/AllVersion.csv", "empty.bin", "top.txt", "ui/Scene/Load.lua.txt"}));
    EXPECT_EQ(ReadFile(out() / "top.txt"), "top");
    EXPECT_EQ(ReadFile(out() / "ui/Scene/Load.lua.txt"), "script");
    EXPECT_EQ(ReadFile(out() / "empty.bin"), "");
}

TEST_F(MyIOZipTest, KeepListLeavesAnExistingFileAloneButWritesAMissingOne) {
    MakeZip(zip(), {{"config/AllVersion.csv", "from archive"}, {"version.txt", "1.0.1"}});
    const std::vector<std::string> keep{"config/AllVersion.csv"};
    // The target is still empty, so the listed file is written too: the list protects a file that
    // exists, not a name as such.
    ASSERT_TRUE(MyIO::Zip::Decompression(zip(), out().string(), keep));
    EXPECT_EQ(ReadFile(out() / "config/AllVersion.csv"), "from archive");

    // Both files now exist with text that differs from the archive's, so a kept file can be told
    // from a rewritten one. Only version.txt may change.
    dir.Write("out/config/AllVersion.csv", "downloaded list");
    dir.Write("out/version.txt", "0.0.9");
    ASSERT_TRUE(MyIO::Zip::Decompression(zip(), out().string(), keep));
    EXPECT_EQ(ReadFile(out() / "config/AllVersion.csv"), "downloaded list");
    EXPECT_EQ(ReadFile(out() / "version.txt"), "1.0.1");
}

TEST_F(MyIOZipTest, BackslashNamesFromAnotherSystemAreWrittenUnderTheirSlashForm) {
    // On Unix a backslash is an ordinary character in a file name. Without conversion the first
    // entry would become one oddly named file directly in "out".
    MakeZip(zip(), {{"ui\\SceneCanvasControl\\SceneCanvasControlOfLoad.lua.txt", "load"},
                    {"mixed/parts\\file.txt", "mixed"},
                    {"config\\AllVersion.csv", "from archive"},
                    {"top.txt", "top"}});
    dir.Write("out/config/AllVersion.csv", "downloaded list");
    testsupport::LogCapture log(true);
    std::string error;
    ASSERT_TRUE(MyIO::Zip::Decompression(zip(), out().string(), {"config/AllVersion.csv"}, &error)) << error;
    EXPECT_EQ(FilesUnder(out()), (std::vector<std::string>{"config/AllVersion.csv", "mixed/parts/file.txt", "top.txt",
                                                           "ui/SceneCanvasControl/SceneCanvasControlOfLoad.lua.txt"}));
    EXPECT_EQ(ReadFile(out() / "ui/SceneCanvasControl/SceneCanvasControlOfLoad.lua.txt"), "load");
    EXPECT_EQ(ReadFile(out() / "mixed/parts/file.txt"), "mixed");
    EXPECT_EQ(ReadFile(out() / "config/AllVersion.csv"), "downloaded list") << "the keep list takes the converted name";
    // The message is matched literally, prefix included, so changing the log text breaks this
    // test. It must show the converted name.
    EXPECT_TRUE(log.Contains("312行 zipname:ui/SceneCanvasControl/SceneCanvasControlOfLoad.lua.txt"));
    EXPECT_EQ(log.Count(engine::LogType::Error), 0u);
}

TEST_F(MyIOZipTest, AProtectedFileIsKeptWhateverFormItsEntryNameTakes) {
    // All four spellings lead to the same file, config/AllVersion.csv, so comparing raw entry
    // names with the keep list would miss each of them.
    for (const char* name : {"./config/AllVersion.csv", "config//AllVersion.csv", "config/./AllVersion.csv",
                             "./config\\AllVersion.csv"}) {
        MakeZip(zip(), {{name, "from archive"}, {"top.txt", "top"}});
        // The file is restored in each round, so one failing spelling does not spoil the next.
        dir.Write("out/config/AllVersion.csv", "downloaded list");
        std::string error;
        ASSERT_TRUE(MyIO::Zip::Decompression(zip(), out().string(), {"config/AllVersion.csv"}, &error)) << error;
        EXPECT_EQ(ReadFile(out() / "config/AllVersion.csv"), "downloaded list") << name;
        EXPECT_EQ(ReadFile(out() / "top.txt"), "top") << name;
    }
}

// Sets the unpacked size that the local and the central header of the archive's only entry declare.
void DeclareSize(const std::string& path, std::uint32_t size) {
    // The first signature found is the right one, because there is one entry and its data, a run
    // of one letter, cannot contain a signature.
    std::string bytes = ReadFile(path);
    const auto put = [&](std::size_t at) {
        // Zip headers store numbers low byte first: 100 becomes 64 00 00 00 and 0xFFFFFF00 becomes
        // 00 FF FF FF in hex.
        for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((size >> (8 * i)) & 0xFF);
    };
    const auto local = bytes.find(std::string("PK\x03\x04", 4));
    const auto central = bytes.find(std::string("PK\x01\x02", 4));
    ASSERT_NE(local, std::string::npos);
    ASSERT_NE(central, std::string::npos);
    // The unpacked size starts 22 bytes into the local header and 24 bytes into the central one.
    // Both get the same value so that the two headers still agree.
    put(local + 22);
    put(central + 24);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST_F(MyIOZipTest, AnEntryThatUnpacksPastTheLimitOrItsDeclaredSizeIsRefusedAndTheOldFileStays) {
    // Declares 4 GiB: refused before anything is written.
    MakeZip(zip(), {{"big.bin", std::string(5000, 'x')}});
    // This is 256 bytes short of 4 GiB. It stays below 0xFFFFFFFF, which would mean that the real
    // size is in a Zip64 field.
    DeclareSize(zip(), 0xFFFFFF00u);
    dir.Write("out/big.bin", "old");
    {
        // The inner block ends this capture before the second half of the test opens its own.
        testsupport::LogCapture log(true);
        std::string error;
        EXPECT_FALSE(MyIO::Zip::Decompression(zip(), out().string(), {}, &error));
        EXPECT_NE(error.find("refused entry big.bin"), std::string::npos) << error;
        EXPECT_NE(error.find("more than"), std::string::npos) << error;
        EXPECT_TRUE(log.Contains("refused entry big.bin", engine::LogType::Error));
    }
    EXPECT_EQ(ReadFile(out() / "big.bin"), "old");
    // Declares fewer bytes than its data holds: the write stops, the old file stays.
    MakeZip(zip(), {{"big.bin", std::string(5000, 'x')}});
    // The data unpacks to 5000 bytes but 100 are declared, so the mismatch shows up while
    // unpacking and not from the headers alone.
    DeclareSize(zip(), 100);
    testsupport::LogCapture log(true);
    EXPECT_FALSE(MyIO::Zip::Decompression(zip(), out().string(), {}));
    EXPECT_EQ(ReadFile(out() / "big.bin"), "old");
    // The listing would show a partly written file under another name, which reading big.bin alone
    // would not.
    EXPECT_EQ(FilesUnder(out()), (std::vector<std::string>{"big.bin"})) << "no temporary file is left";
}

TEST_F(MyIOZipTest, ADamagedEntryOverAnExistingFileKeepsTheOldFileWhole) {
    // Data that does not compress, so that the flipped bytes lie well inside it.
    std::string data(20000, '\0');
    // A fixed seed gives the same bytes in every run. The multiplication wraps modulo 2^32, and
    // the top byte is taken because the low bits of such a generator repeat quickly.
    std::uint32_t x = 12345;
    for (char& c : data) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    MakeZip(zip(), {{"first.txt", "new first"}, {"data.bin", data}});
    std::string bytes = ReadFile(zip());
    // The 8 is the length of "data.bin", so the offset points just past the name in the local
    // header.
    const auto at = bytes.find("data.bin") + 8;  // the entry's local header comes first
    // XOR with a nonzero value changes each of the 40 bytes. The headers stay intact, so the
    // archive opens and the failure comes while this entry is read.
    for (std::size_t i = at + 100; i < at + 140; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    // This is the file that zip() names, so the damaged bytes replace the good archive.
    dir.Write("a.zip", bytes);
    dir.Write("out/first.txt", "old first");
    dir.Write("out/data.bin", "old data");
    testsupport::LogCapture log(true);
    EXPECT_FALSE(MyIO::Zip::Decompression(zip(), out().string(), {}));
    // Entries are put in place one after another, and a later failure does not roll back the
    // earlier ones.
    EXPECT_EQ(ReadFile(out() / "first.txt"), "new first") << "entries before the damaged one are in place";
    EXPECT_EQ(ReadFile(out() / "data.bin"), "old data");
    EXPECT_EQ(FilesUnder(out()), (std::vector<std::string>{"data.bin", "first.txt"})) << "no temporary file is left";
}

TEST_F(MyIOZipTest, EmptyArchiveAndFolderEntriesWriteNoFiles) {
    // An archive without entries is a success, unlike the zero-byte file in the corrupt archive
    // test, which fails to open.
    MakeZip(zip(), {});
    ASSERT_TRUE(MyIO::Zip::Decompression(zip(), out().string(), {}));
    EXPECT_TRUE(FilesUnder(out()).empty());

    // A name ending in a slash stands for a folder. FilesUnder omits folders, so just the inner
    // file is expected.
    MakeZip(zip(), {{"folder/", ""}, {"folder/inner.txt", "x"}});
    ASSERT_TRUE(MyIO::Zip::Decompression(zip(), out().string(), {}));
    EXPECT_EQ(FilesUnder(out()), std::vector<std::string>{"folder/inner.txt"});
}

TEST_F(MyIOZipTest, CorruptTruncatedAndMissingArchivesFailWithALoggedError) {
    MakeZip(zip(), {{"a.txt", std::string(5000, 'a')}, {"b.txt", "bbb"}});
    const std::string whole = ReadFile(zip());
    // The exists flag separates "missing" from "empty file", since both have no bytes.
    struct Case {
        const char* what;
        std::string bytes;
        bool exists = true;
    } cases[] = {
        {"not a zip", "this is plain text, not an archive"},
        {"truncated", whole.substr(0, whole.size() / 2)},
        {"empty file", ""},
        {"missing", "", false},
    };
    for (const auto& c : cases) {
        testsupport::LogCapture log(true);
        const std::string path = dir.str() + "/case.zip";
        // The path is shared by all cases, so the previous file must go first or "missing" would
        // find it. Removing an absent file is not an error.
        fs::remove(path);
        if (c.exists) dir.Write("case.zip", c.bytes);
        // A failed open must not touch what is already in the target, so this file has to be the
        // sole one listed afterwards.
        dir.Write("out/keep.txt", "untouched");
        std::string error;
        EXPECT_FALSE(MyIO::Zip::Decompression(path, out().string(), {}, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_TRUE(log.Contains("zip: cannot open", engine::LogType::Error)) << c.what;
        EXPECT_EQ(FilesUnder(out()), std::vector<std::string>{"keep.txt"}) << c.what;
    }
}

TEST_F(MyIOZipTest, DamagedEntryDataFailsAndLeavesNoPartialFile) {
    // Flip bytes inside the stored data of the first entry: the CRC check fails while reading.
    MakeZip(zip(), {{"data.bin", std::string(20000, 'z')}});
    std::string bytes = ReadFile(zip());
    const auto at = bytes.find("data.bin") + 8;
    // The second bound keeps the loop inside the archive, because 20000 equal bytes compress to
    // very little.
    for (std::size_t i = at + 10; i < at + 40 && i < bytes.size(); ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    dir.Write("a.zip", bytes);
    testsupport::LogCapture log(true);
    std::string error;
    EXPECT_FALSE(MyIO::Zip::Decompression(zip(), out().string(), {}, &error));
    EXPECT_FALSE(error.empty());
    // There was no earlier file here, so after the failure the target name must be absent, not
    // empty or cut short.
    EXPECT_FALSE(fs::exists(out() / "data.bin"));
    EXPECT_TRUE(FilesUnder(out()).empty());
}

TEST_F(MyIOZipTest, EntriesLeavingTheTargetFailTheWholeUnpack) {
    // Seen from "out", "a/../../escape.txt" enters a, returns, then climbs to the folder that
    // holds "out". The process id in the absolute names keeps parallel runs apart.
    struct Case {
        const char* what;
        ZipEntry bad;
    } cases[] = {
        {"parent", {"../escape.txt", "x"}},
        {"nested parent", {"a/../../escape.txt", "x"}},
        {"absolute", {"/tmp/escape-" + std::to_string(::getpid()) + ".txt", "x"}},
        {"backslash parent", {"..\\escape.txt", "x"}},
        {"backslash nested parent", {"a\\..\\..\\escape.txt", "x"}},
        {"backslash absolute", {"\\tmp\\escape-" + std::to_string(::getpid()) + ".txt", "x"}},
        {"symlink", {"link", "/etc/passwd", true}},
    };
    for (const auto& c : cases) {
        testsupport::LogCapture log(true);
        // Each case starts without a target folder, so files from an earlier case cannot be
        // mistaken for new ones.
        fs::remove_all(out());
        // The bad entry comes last: nothing before it may have been written either.
        MakeZip(zip(), {{"first.txt", "1"}, {"sub/second.txt", "2"}, c.bad});
        std::string error;
        EXPECT_FALSE(MyIO::Zip::Decompression(zip(), out().string(), {}, &error)) << c.what;
        EXPECT_TRUE(log.Contains("zip: refused", engine::LogType::Error)) << c.what;
        // This holds only if every entry is checked before the first one is written. Links are
        // listed too, so a created "link" would also fail it.
        EXPECT_TRUE(FilesUnder(out()).empty()) << c.what;
        // The relative cases would all land here, one level above "out"; the absolute ones are
        // checked on the next line.
        EXPECT_FALSE(fs::exists(dir.path() / "escape.txt")) << c.what;
        EXPECT_FALSE(fs::exists("/tmp/escape-" + std::to_string(::getpid()) + ".txt")) << c.what;
    }
}

TEST_F(MyIOZipTest, ALinkedFolderAlreadyInTheTargetIsNotFollowedOutside) {
    fs::create_directories(out());
    fs::create_directories(dir.path() / "elsewhere");
    // The entry name below looks harmless, since the way out is a link already on disk. Checking
    // the text of the name is therefore not enough.
    fs::create_directory_symlink(dir.path() / "elsewhere", out() / "linked");
    MakeZip(zip(), {{"linked/file.txt", "x"}});
    testsupport::LogCapture log(true);
    EXPECT_FALSE(MyIO::Zip::Decompression(zip(), out().string(), {}));
    EXPECT_FALSE(fs::exists(dir.path() / "elsewhere/file.txt"));
}

TEST_F(MyIOZipTest, CompressionRoundTripsAFolderWithoutMetaFiles) {
    dir.Write("src/a.txt", "A");
    dir.Write("src/a.txt.meta", "meta");
    dir.Write("src/deep/er/b.bin", std::string(100000, 'b'));
    // Entry names are relative to the source folder, so src/a.txt is stored as a.txt. The trailing
    // slash must not change that.
    ASSERT_TRUE(MyIO::Zip::CompressionDirectory(dir.str() + "/src/", dir.str() + "/built.zip", 6));
    ASSERT_TRUE(MyIO::Zip::Decompression(dir.str() + "/built.zip", out().string(), {}));
    EXPECT_EQ(FilesUnder(out()), (std::vector<std::string>{"a.txt", "deep/er/b.bin"}));
    EXPECT_EQ(ReadFile(out() / "deep/er/b.bin"), std::string(100000, 'b'));

    // An empty list of inputs is a failure and must not leave an archive behind.
    EXPECT_FALSE(MyIO::Zip::Compression(dir.str() + "/none.zip", 6, {}));
    EXPECT_FALSE(fs::exists(dir.path() / "none.zip"));

    // This form packs just the listed folder but names entries relative to the first argument, so
    // the file comes out as src/deep/er/b.bin.
    ASSERT_TRUE(MyIO::Zip::CompressionDirectory(dir.str(), "android", dir.str() + "/plat.zip", 0,
                                                {dir.str() + "/src/deep"}));
    dir.Write("pl/x", "");
    // The first unpack left files here that would otherwise appear in the next listing.
    fs::remove_all(out());
    ASSERT_TRUE(MyIO::Zip::Decompression(dir.str() + "/plat.zip", out().string(), {}));
    EXPECT_EQ(FilesUnder(out()), std::vector<std::string>{"src/deep/er/b.bin"});
}

TEST_F(MyIOZipTest, CopyFolderCopiesTreeAndReportsAMissingSource) {
    dir.Write("from/x.txt", "x");
    dir.Write("from/in/y.txt", "y");
    dir.Write("to/x.txt", "old");
    // The content goes straight into "to", with no "from" level, and existing files are replaced.
    // MyIO::Copy differs on both points.
    ASSERT_TRUE(MyIO::Zip::CopyFolder(dir.str() + "/from", dir.str() + "/to"));
    EXPECT_EQ(dir.Read("to/x.txt"), "x");
    EXPECT_EQ(dir.Read("to/in/y.txt"), "y");
    testsupport::LogCapture log(true);
    std::string error;
    EXPECT_FALSE(MyIO::Zip::CopyFolder(dir.str() + "/nothing", dir.str() + "/to", &error));
    EXPECT_EQ(error, "源目录不存在！");
}

// MyIO.Copy recreates the source folder inside the destination, skips ".meta", and replaces an existing
// file only when asked to.
TEST_F(MyIOZipTest, CopyRecreatesTheFolderAndHonoursOverwrite) {
    dir.Write("src/a.txt", "a");
    dir.Write("src/a.txt.meta", "m");
    dir.Write("src/sub/b.txt", "b");
    // The ".meta" rule covers folders as well: c.txt has an ordinary name but is skipped with its
    // parent.
    dir.Write("src/skip.meta/c.txt", "c");
    ASSERT_TRUE(MyIO::Copy(dir.str() + "/src", dir.str() + "/dst"));
    EXPECT_EQ(FilesUnder(dir.path() / "dst"), (std::vector<std::string>{"src/a.txt", "src/sub/b.txt"}));

    dir.Write("src/a.txt", "new");
    testsupport::LogCapture log(true);
    std::string error;
    // Without overwrite an existing file makes the call fail and keeps its old text.
    EXPECT_FALSE(MyIO::Copy(dir.str() + "/src", dir.str() + "/dst", false, &error));
    EXPECT_NE(error.find("already exists"), std::string::npos) << error;
    EXPECT_EQ(dir.Read("dst/src/a.txt"), "a");
    // A path ending in a slash has an empty last part, yet the copy must still land in dst/src.
    ASSERT_TRUE(MyIO::Copy(dir.str() + "/src/", dir.str() + "/dst", true));
    EXPECT_EQ(dir.Read("dst/src/a.txt"), "new");
    EXPECT_FALSE(MyIO::Copy(dir.str() + "/none", dir.str() + "/dst", true, &error));
}

// MyIO.ReplaceSuffix renames by the last extension in every folder, leaving ".meta" files, files that
// already carry the suffix and files without an extension; the folders' own names never change.
TEST_F(MyIOZipTest, ReplaceSuffixRenamesWithinEachFolder) {
    dir.Write("tree/a.lua", "1");
    dir.Write("tree/a.lua.meta", "2");
    dir.Write("tree/x.lua.d/b.lua", "3");
    dir.Write("tree/c.txt", "4");
    dir.Write("tree/README", "5");
    dir.Write("tree/d.bytes", "6");
    // Replacing ".lua" anywhere in a path would also rename the folder x.lua.d; here just b.lua
    // inside it changes.
    ASSERT_TRUE(MyIO::ReplaceSuffix(dir.str() + "/tree", ".bytes"));
    // The sort is by byte value, so README comes before the lower-case names.
    EXPECT_EQ(FilesUnder(dir.path() / "tree"),
              (std::vector<std::string>{"README", "a.bytes", "a.lua.meta", "c.bytes", "d.bytes", "x.lua.d/b.bytes"}));
    EXPECT_EQ(dir.Read("tree/x.lua.d/b.bytes"), "3");
    testsupport::LogCapture log(true);
    // Appended to a file name, this suffix would form a path out of the folder, so it is refused.
    EXPECT_FALSE(MyIO::ReplaceSuffix(dir.str() + "/tree", "/../../escaped"));
    EXPECT_FALSE(MyIO::ReplaceSuffix(dir.str() + "/missing", ".bytes"));
}

}  // namespace
