// A client killed (SIGKILL) at random moments of a save, a settings write and an unpack: every file reads
// back whole, at most one temporary file is left at any time, and the next start removes it.
#include "base/FileReplace.h"
#include "config/SaveFileStore.h"
#include "content/MyIO.h"
#include "engine/platform/Application.h"
#include "engine/platform/Prefs.h"
#include "startup/LoadManager.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <thread>

namespace fs = std::filesystem;

namespace {

using bingo::IsLeftoverTemporary;
using bingo::RemoveLeftoverTemporaries;

// Each of the three kill tests repeats its child this many times; at up to 30 ms a round, the
// first two sleep 1.5 s at most.
constexpr int kRounds = 50;

// A file that cannot be opened reads as an empty string, so callers check for existence or compare
// the size.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Looks into subfolders too, because an unpack writes below the folder that is counted.
std::size_t CountTemporaries(const fs::path& root) {
    std::size_t n = 0;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (e.is_regular_file() && IsLeftoverTemporary(e.path().filename().string())) ++n;
    }
    return n;
}

// What the next start does first: remove what the killed run left.
void NextStart() {
    RemoveLeftoverTemporaries(engine::Application::persistentDataPath());
    // A failed ASSERT returns from this function only; the calling test carries on with its round.
    ASSERT_EQ(CountTemporaries(engine::Application::persistentDataPath()), 0u);
}

// Runs work (which never returns) in a child process and kills it after a random moment.
void KillDuring(const std::function<void()>& work, std::mt19937& rng, int maxMicros) {
    // The child works on a copy of the memory, so nothing it changes there reaches the test. Only
    // the files it leaves behind do.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child's output goes to /dev/null so that it does not mix with the test's own.
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        // Should work return after all, _exit ends the child without running the test's teardown
        // or destructors a second time.
        work();
        ::_exit(0);
    }
    // The delay counts from the fork and may be 0, so the child can die before it has written
    // anything. Callers must accept a missing first result.
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, maxMicros)(rng)));
    ::kill(pid, SIGKILL);
    // Waiting for the child makes sure it is gone before the caller counts or reads files; kill
    // alone only sends the signal.
    int status = 0;
    ::waitpid(pid, &status, 0);
}

class KillDuringWrites : public ::testing::Test {
protected:
    // The path is set after the reset, which would otherwise discard it, and before anything opens
    // a file below it.
    void SetUp() override {
        engine::Prefs::ResetStatics();
        engine::Application::ResetStatics();
        engine::Application::SetPersistentDataPath(dir.str());
    }
    // Runs before the members are destroyed, so the settings store is reset while its folder still
    // exists.
    void TearDown() override {
        engine::Prefs::ResetStatics();
        engine::Application::ResetStatics();
    }
    testsupport::TempDir dir;
    std::mt19937 rng{20261228};  // fixed: the same moments every run
};

TEST_F(KillDuringWrites, ASaveFileIsAlwaysOneWholeVersion) {
    const std::string save = dir.str() + "/save.json";
    for (int round = 0; round < kRounds; ++round) {
        KillDuring(
            [&] {
                for (int i = 0;; ++i) {
                    // Neighbouring versions differ in every character, so a file pieced together
                    // from two saves would show both letters, and a cut one would be too short.
                    bingo::SaveFileStore::Save("blob", bingo::SaveFileStore::kAny,
                                               bingo::Json(std::string(200000, i % 2 ? 'a' : 'b')), save);
                }
            },
            rng, 30000);
        // The count has to come before NextStart, which removes the very files it looks for.
        ASSERT_LE(CountTemporaries(dir.path()), 1u) << "round " << round;
        NextStart();
        // The file is not deleted between rounds, so this applies only until some round has
        // completed a first save.
        if (!fs::exists(save)) continue;  // killed before the first save
        const std::string value = bingo::SaveFileStore::Load("blob", bingo::SaveFileStore::kAny, save).get<std::string>();
        ASSERT_EQ(value.size(), 200000u) << "round " << round;
        ASSERT_TRUE(value == std::string(200000, 'a') || value == std::string(200000, 'b')) << "round " << round;
    }
}

TEST_F(KillDuringWrites, TheSettingsStoreStaysWholeAndKeepsItsValues) {
    engine::Prefs::SetString("kept", "from before");
    // SQLite does not allow an open connection to be carried through a fork, so the parent must
    // hold none when the first child starts.
    engine::Prefs::ResetStatics();  // the child opens its own connection
    const std::string file = dir.str() + "/prefs.sqlite";
    for (int round = 0; round < kRounds; ++round) {
        KillDuring(
            [&] {
                for (int i = 0;; ++i) engine::Prefs::SetString("k", std::string(1000, i % 2 ? 'x' : 'y'));
            },
            rng, 30000);
        ASSERT_LE(CountTemporaries(dir.path()), 1u) << "round " << round;
        NextStart();
        // The check uses a connection of its own and closes it within the round. Reading through
        // Prefs here would leave the parent with an open store at the next fork.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        // SQLite answers the integrity check with the single row "ok" when it finds no damage, and
        // with descriptions of the problems otherwise.
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok") << "round " << round;
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    EXPECT_EQ(engine::Prefs::GetString("kept"), "from before");
    // Empty means no child got as far as a finished write; otherwise the value must be one full
    // string of 1000 equal letters.
    const std::string k = engine::Prefs::GetString("k");
    EXPECT_TRUE(k.empty() || k == std::string(1000, 'x') || k == std::string(1000, 'y'));
    EXPECT_FALSE(fs::exists(dir.str() + "/prefs.sqlite.corrupt-0"));
    // Covers every number after ".corrupt-", not just the 0 checked above.
    for (const auto& e : fs::directory_iterator(dir.path())) {
        EXPECT_EQ(e.path().filename().string().find(".corrupt-"), std::string::npos) << e.path();
    }
}

TEST_F(KillDuringWrites, AnUnpackIsMarkedDoneOnlyWhenEveryEntryIsInPlace) {
    // Two versions of five 100 KB files.
    std::string zips[2];
    // Version 0 is filled with 'A' and version 1 with 'B', so a single byte of an unpacked file
    // tells which archive it came from.
    for (int v = 0; v < 2; ++v) {
        const fs::path src = dir.path() / ("src" + std::to_string(v));
        for (int f = 0; f < 5; ++f) {
            fs::create_directories(src / "data");
            std::ofstream(src / "data" / ("f" + std::to_string(f) + ".bin"), std::ios::binary)
                << std::string(100000, static_cast<char>('A' + v));
        }
        const std::string out = dir.str() + "/v" + std::to_string(v) + ".zip";
        ASSERT_TRUE(bingo::MyIO::Zip::CompressionDirectory(src.string(), "", out, 0, {src.string()}));
        // The archives are held in memory, so a kill during an unpack cannot harm the source of
        // the next one.
        zips[v] = ReadFile(out);
    }
    const fs::path target = dir.path() / "content";
    fs::create_directories(target);
    // Kills fall within three unpacks' time, however fast this machine is now.
    const auto start = std::chrono::steady_clock::now();
    // Besides giving the time of one unpack, this leaves a complete set of 'B' files, so the
    // children start by overwriting existing content.
    ASSERT_TRUE(bingo::LoadManager::LoadStringAssets(zips[1], {}, (target / "assets.zip").string(), target.string()));
    const int unpackMicros = static_cast<int>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
    for (int round = 0; round < kRounds; ++round) {
        // The longest delay is three unpacks plus 1 ms: if one takes 20000 microseconds, kills
        // fall between 0 and 61000, early in the first or well into a later one.
        KillDuring(
            [&] {
                for (int i = 0;; ++i) {
                    bingo::LoadManager::LoadStringAssets(zips[i % 2], {}, (target / "assets.zip").string(),
                                                         target.string());
                }
            },
            rng, 3 * unpackMicros + 1000);
        ASSERT_LE(CountTemporaries(dir.path()), 1u) << "round " << round;
        NextStart();
        std::set<char> versions;
        int present = 0;
        for (int f = 0; f < 5; ++f) {
            const fs::path file = target / "data" / ("f" + std::to_string(f) + ".bin");
            // A missing file is accepted here and judged below, where it matters whether the
            // unpack is still marked as pending.
            if (!fs::exists(file)) continue;
            ++present;
            const std::string bytes = ReadFile(file);
            ASSERT_EQ(bytes.size(), 100000u) << file << " round " << round;
            // Every byte must equal the first one, so no single file may mix two versions, even
            // while the unpack is pending. The size check before it makes bytes[0] valid.
            ASSERT_EQ(bytes.find_first_not_of(bytes[0]), std::string::npos) << file << " round " << round;
            versions.insert(bytes[0]);
        }
        // Without the mark the folder holds one whole version.
        if (!bingo::LoadManager::UnpackPending(target.string())) {
            // With the mark set, missing files or a mix across files are allowed, because the next
            // unpack replaces them. Without it, all five must be there and share one letter.
            ASSERT_EQ(present, 5) << "round " << round;
            ASSERT_EQ(versions.size(), 1u) << "no pending mark, yet the files mix two versions, round " << round;
        }
    }
    // The next start finishes the unpack.
    ASSERT_TRUE(bingo::LoadManager::LoadStringAssets(zips[0], {}, (target / "assets.zip").string(), target.string()));
    EXPECT_FALSE(bingo::LoadManager::UnpackPending(target.string()));
    // Comparing with 'A' proves that the last call replaced every file, whichever mix the final
    // kill left.
    for (int f = 0; f < 5; ++f) {
        EXPECT_EQ(ReadFile(target / "data" / ("f" + std::to_string(f) + ".bin")), std::string(100000, 'A'));
    }
}

TEST(LeftoverTemporaries, OnlyTemporaryNamesThatNoRunningWriteOwnsAreRemoved) {
    testsupport::TempDir dir;
    const std::string own = std::to_string(::getpid());
    // The number in a name does not have to belong to a dead process: "writing-1-7" goes although
    // process 1 exists. A name with no number at all, such as "a.csv.writing", goes too.
    const char* gone[] = {"a.csv.writing", "sub/b.json.writing-1-7", "c.zip.part-99999999-0", "secure-store.bin.tmp_12"};
    // These stay because they carry this process's own number, have the marker at the wrong place,
    // have nothing in front of it, or, like "h.part", lack the number that form needs.
    const std::string kept[] = {"a.csv", "tmp_AllVersion.csv", "d.zip.part-" + own + "-0", "e.writing-" + own + "-3",
                                ".writing", "f.writing.txt", "g.tmp_" + own, "h.part"};
    for (const char* name : gone) dir.Write(name, "x");
    for (const auto& name : kept) dir.Write(name, "x");
    // The result counts removed files only, including the one in the subfolder.
    EXPECT_EQ(RemoveLeftoverTemporaries(dir.path()), std::size(gone));
    for (const char* name : gone) EXPECT_FALSE(fs::exists(dir.path() / name)) << name;
    for (const auto& name : kept) EXPECT_TRUE(fs::exists(dir.path() / name)) << name;
    // A folder that does not exist gives 0 instead of an exception, so a first start needs no
    // check beforehand.
    EXPECT_EQ(RemoveLeftoverTemporaries(dir.path() / "missing"), 0u);
}

}  // namespace
