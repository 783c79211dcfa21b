// Settings store, credential store, device facts and the platform identity, on real files.
#include "engine/core/Engine.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/SecureStore.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using engine::Prefs;
using engine::Secret;
using engine::SecureStore;

// Exercises the settings store, the credential store, the platform identity and the device facts
// against real files in the fixture's folders. The usual pattern is to write values, drop the
// state held in memory with Close or ResetStatics, and read again, so that the answer has to come
// from disk. Other tests damage, block or lock the files first and check what is logged, what is
// kept and what callers get back. Both stores follow the application's persistent folder, so
// changing that path changes which files are used.
class StoresTest : public testsupport::EngineFixture {};

// Reads in binary mode so that bytes compare exactly. A file that can't be opened gives an empty
// string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST_F(StoresTest, PrefsSurviveClosingAndReopeningTheStore) {
    Prefs::SetInt("Music_Off_ON", 1);
    Prefs::SetFloat("volume", 0.25f);
    Prefs::SetString("LanguageSet", "English");
    // The explicit length of 3 keeps the zero byte inside the value; built from the literal alone,
    // the string would end after the first letter.
    Prefs::SetString("binary", std::string("a\0b", 3));
    Prefs::SetInt("gone", 5);
    Prefs::DeleteKey("gone");
    EXPECT_TRUE(fs::exists(Prefs::FilePath()));
    EXPECT_EQ(fs::path(Prefs::FilePath()).parent_path(), fs::path(persistentDir()));

    Prefs::Close();  // no Save: every change is written through
    // There is no open call: the first access after Close opens the store again.
    EXPECT_EQ(Prefs::GetInt("Music_Off_ON"), 1);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("volume"), 0.25f);
    EXPECT_EQ(Prefs::GetString("LanguageSet"), "English");
    EXPECT_EQ(Prefs::GetString("binary"), std::string("a\0b", 3));
    EXPECT_FALSE(Prefs::HasKey("gone"));
    EXPECT_EQ(Prefs::GetInt("gone", -7), -7);
    EXPECT_EQ(Prefs::GetInt("LanguageSet", 3), 3) << "a key read as another kind gives the default";
    EXPECT_EQ(Prefs::GetString("Music_Off_ON", "x"), "x");

    Prefs::DeleteAll();
    Prefs::Close();
    EXPECT_FALSE(Prefs::HasKey("Music_Off_ON"));
}

TEST_F(StoresTest, PrefsFollowThePersistentFolder) {
    Prefs::SetInt("init", 1);
    const std::string other = (temp_.path() / "other").string();
    // Switching the folder hides the first value without erasing it. The two stores then hold 1
    // and 2 under the same key, and going back must show 1.
    engine::Application::SetPersistentDataPath(other);
    EXPECT_FALSE(Prefs::HasKey("init"));
    Prefs::SetInt("init", 2);
    EXPECT_TRUE(fs::exists(other + "/prefs.sqlite"));
    engine::Application::SetPersistentDataPath(persistentDir());
    EXPECT_EQ(Prefs::GetInt("init"), 1);
}

TEST_F(StoresTest, CorruptPrefsFileIsMovedAsideAndTheStoreStartsEmpty) {
    // The file starts with SQLite's header text but holds filler after it, so it looks like a
    // database by name and opening bytes and still can't be used as one.
    const std::string garbage(4096, '\x5a');
    temp_.Write("persistent/prefs.sqlite", "SQLite format 3" + garbage);
    testsupport::LogCapture capture(true);
    // The first access opens the store, so the damage is found here. The caller just gets its
    // default, 9.
    EXPECT_EQ(Prefs::GetInt("init", 9), 9);
    EXPECT_TRUE(capture.Contains("Prefs", engine::LogType::Error));
    bool kept = false;
    for (const auto& entry : fs::directory_iterator(persistentDir())) {
        const std::string name = entry.path().filename().string();
        // rfind with position 0 matches only at the start of the name, so whatever follows the
        // prefix doesn't matter. The content must equal the original bytes exactly.
        if (name.rfind("prefs.sqlite.corrupt-", 0) == 0) kept = ReadAll(entry.path().string()) == "SQLite format 3" + garbage;
    }
    EXPECT_TRUE(kept) << "the corrupt bytes are kept beside the new store";
    // The replacement has to be a working file and not just a fallback in memory, hence the write,
    // close and read.
    Prefs::SetInt("init", 1);
    Prefs::Close();
    EXPECT_EQ(Prefs::GetInt("init"), 1);
}

TEST_F(StoresTest, PrefsWithAnUnwritableFolderKeepValuesInMemory) {
    temp_.Write("blocker", "file, not a folder");
    // The parent of this path is a regular file, so the folder can't be created whatever rights
    // the test runs with. A permission bit would not stop a privileged user.
    engine::Application::SetPersistentDataPath((temp_.path() / "blocker" / "inside").string());
    testsupport::LogCapture capture(true);
    Prefs::SetInt("k", 3);
    EXPECT_EQ(Prefs::GetInt("k"), 3);
    EXPECT_TRUE(capture.Contains("in memory only", engine::LogType::Error));
}

TEST_F(StoresTest, SecureStoreFileIsPrivateEncryptedAndNeverLogsValues) {
    testsupport::LogCapture capture;
    const Secret token("EAAG-very-secret-token-123");
    ASSERT_TRUE(SecureStore::Set("AppleToken", token));
    ASSERT_TRUE(SecureStore::Set("FacebookToken", Secret("fb-secret-456")));

    for (const std::string& path : {SecureStore::FilePath(), SecureStore::KeyPath()}) {
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
        // The mask drops the file type bits and leaves the permissions. 0600 is read and write for
        // the owner and nothing for anyone else, and it applies to the key file as much as to the
        // store.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << path;
    }
    EXPECT_EQ(ReadAll(SecureStore::FilePath()).find("very-secret"), std::string::npos) << "not stored in the clear";

    // Drops the loaded state, so the next Get has to load and decrypt the file.
    SecureStore::ResetStatics();
    auto back = SecureStore::Get("AppleToken");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->reveal(), token.reveal());
    EXPECT_TRUE(SecureStore::Delete("FacebookToken"));
    SecureStore::ResetStatics();
    EXPECT_FALSE(SecureStore::Has("FacebookToken"));
    EXPECT_FALSE(SecureStore::Get("missing").has_value());

    std::ostringstream printed;
    // Printing and ToString both give the mask; reveal is the call that returns the real text.
    printed << token;
    EXPECT_EQ(printed.str(), "***");
    EXPECT_EQ(token.ToString(), "***");

    // A tampered file: an error without the values, and an empty store.
    std::string bytes = ReadAll(SecureStore::FilePath());
    // Flips a single bit in the middle and keeps the length, so the change has to be noticed from
    // the content.
    bytes[bytes.size() / 2] ^= 0x40;
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // the store is loaded again.
    std::ofstream(SecureStore::FilePath(), std::ios::binary | std::ios::trunc) << bytes;
    SecureStore::ResetStatics();
    EXPECT_FALSE(SecureStore::Has("AppleToken"));
    EXPECT_TRUE(capture.Contains("SecureStore", engine::LogType::Error));
    // The capture was opened before the first Set, so this text covers storing, reloading and the
    // failed load.
    const std::string all = capture.All();
    EXPECT_EQ(all.find("very-secret"), std::string::npos);
    EXPECT_EQ(all.find("fb-secret"), std::string::npos);
}

TEST_F(StoresTest, PlatformIdentityDrivesThePaths) {
    struct Case {
        const char* arg;
        engine::RuntimePlatform platform;
        bool mobile;
        bool editor;
    };
    const Case cases[] = {
        {"android", engine::RuntimePlatform::Android, true, false},
        {"iphone", engine::RuntimePlatform::IPhonePlayer, true, false},
        {"windows-player", engine::RuntimePlatform::WindowsPlayer, false, false},
        {"windows-editor", engine::RuntimePlatform::WindowsEditor, false, true},
        {"osx-editor", engine::RuntimePlatform::OSXEditor, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arg);
        engine::RuntimePlatform parsed{};
        ASSERT_TRUE(engine::ParseRuntimePlatform(c.arg, parsed));
        EXPECT_EQ(parsed, c.platform);
        engine::Application::SetPlatform(parsed);
        EXPECT_EQ(engine::Application::isMobilePlatform(), c.mobile);
        EXPECT_EQ(engine::Application::isEditor(), c.editor);
    }
    engine::RuntimePlatform ignored{};
    // An unknown name is reported through the return value, and the caller must check it before
    // using the output.
    EXPECT_FALSE(engine::ParseRuntimePlatform("symbian", ignored));

    // The stores live in whatever persistent folder the application was given.
    engine::Application::SetPersistentDataPath(persistentDir() + "/");
    // The trailing slash is removed when the path is set. Without that, the file paths below would
    // contain a double slash.
    EXPECT_EQ(engine::Application::persistentDataPath(), persistentDir());
    EXPECT_EQ(Prefs::FilePath(), persistentDir() + "/prefs.sqlite");
    EXPECT_EQ(SecureStore::FilePath(), persistentDir() + "/secure-store.bin");
    EXPECT_EQ(engine::Application::streamingAssetsPath(), shippedDir());
}

TEST_F(StoresTest, DeviceFactsHaveDefaultsAndAreSettable) {
    EXPECT_EQ(engine::Device::deviceUniqueIdentifier().size(), 40u);
    EXPECT_FALSE(engine::Device::deviceModel().empty());
    EXPECT_GE(engine::Device::freeDiskSpace(), 0);
    engine::Device::SetDeviceUniqueIdentifier("test-device");
    engine::Device::SetScreenSize(720, 1280);
    engine::Device::SetDpi(320);
    engine::Device::SetFreeDiskSpace(1234);
    engine::Device::SetSystemLanguage("Thai");
    EXPECT_EQ(engine::Device::deviceUniqueIdentifier(), "test-device");
    EXPECT_EQ(engine::Device::screenWidth(), 720);
    EXPECT_EQ(engine::Device::screenHeight(), 1280);
    EXPECT_FLOAT_EQ(engine::Device::dpi(), 320);
    EXPECT_EQ(engine::Device::freeDiskSpace(), 1234);
    EXPECT_EQ(engine::Device::systemLanguage(), "Thai");
    // Resetting the engine also clears the overrides made above, so they don't leak into later
    // tests.
    engine::Engine::ResetStatics();
    EXPECT_NE(engine::Device::deviceUniqueIdentifier(), "test-device");

    struct Case {
        const char* locale;
        const char* language;
    };
    // The encoding suffix is ignored, and the region matters for Chinese: CN gives the simplified
    // and TW the traditional language. The plain C locale falls back to English.
    for (const auto& c : {Case{"en_US.UTF-8", "English"}, Case{"zh_CN.UTF-8", "ChineseSimplified"},
                          Case{"zh_TW", "ChineseTraditional"}, Case{"pt_BR", "Portuguese"}, Case{"C", "English"},
                          Case{"", "English"}}) {
        EXPECT_EQ(engine::LanguageFromLocale(c.locale), c.language) << c.locale;
    }
}

TEST_F(StoresTest, ACredentialThatIsNotUtf8IsRefusedAndLaterOnesAreKept) {
    testsupport::LogCapture capture(true);
    ASSERT_TRUE(SecureStore::Set("first", Secret("kept-1")));
    // Four different ways to break UTF-8: bytes that never occur in it, a sequence cut short, an
    // encoded surrogate and an overlong form.
    for (const char* bad : {"\xff\xfe", "ab\xc3", "\xed\xa0\x80", "\xc0\xaf"}) {
        EXPECT_FALSE(SecureStore::Set("bad", Secret(bad))) << "value";
        // Keys are held to the same rule as values.
        EXPECT_FALSE(SecureStore::Set(bad, Secret("v"))) << "key";
    }
    EXPECT_TRUE(capture.Contains("not UTF-8", engine::LogType::Error));
    EXPECT_FALSE(SecureStore::Has("bad"));
    // Valid multi-byte text must still pass, so the check can't simply refuse everything outside
    // ASCII. This write also shows that the refusals left the store usable.
    ASSERT_TRUE(SecureStore::Set("second", Secret("kept-2 \xc3\xa9")));
    EXPECT_TRUE(SecureStore::Delete("first"));
    SecureStore::ResetStatics();
    EXPECT_FALSE(SecureStore::Has("first"));
    ASSERT_TRUE(SecureStore::Get("second"));
    EXPECT_EQ(SecureStore::Get("second")->reveal(), "kept-2 \xc3\xa9");
    EXPECT_TRUE(SecureStore::Clear());
}

TEST_F(StoresTest, AStoreFileThatCannotBeReadIsLoggedAndTheClientGoesOn) {
    ASSERT_TRUE(SecureStore::Set("token", Secret("t-1")));
    // The key bytes are saved because the second half of the test removes the key file.
    const std::string keyBefore = ReadAll(SecureStore::KeyPath());
    SecureStore::ResetStatics();
    // A folder where the store file should be.
    fs::remove(SecureStore::FilePath());
    // The inner folder makes the obstacle non-empty, so a plain remove or a rename over it would
    // fail.
    fs::create_directories(SecureStore::FilePath() + "/inside");
    testsupport::LogCapture capture(true);
    EXPECT_FALSE(SecureStore::Has("token"));
    EXPECT_FALSE(SecureStore::Get("token").has_value());
    // Set must fail as well: writing without having read the file would lose the credentials
    // already in it.
    EXPECT_FALSE(SecureStore::Set("token", Secret("t-2")));
    EXPECT_TRUE(capture.Contains("can't be read", engine::LogType::Error));
    EXPECT_TRUE(fs::is_directory(SecureStore::FilePath())) << "nothing is moved or removed";

    // A key file that can't be read is never replaced by a new key.
    fs::remove_all(SecureStore::FilePath());
    fs::remove(SecureStore::KeyPath());
    // The store path is clear by now, so the key is the one thing that can't be read. A new key
    // would make anything encrypted with the old one unreadable.
    fs::create_directories(SecureStore::KeyPath());
    SecureStore::ResetStatics();
    EXPECT_FALSE(SecureStore::Set("token", Secret("t-3")));
    EXPECT_TRUE(fs::is_directory(SecureStore::KeyPath()));
    fs::remove_all(SecureStore::KeyPath());
    std::ofstream(SecureStore::KeyPath(), std::ios::binary) << keyBefore;
}

TEST_F(StoresTest, ASettingsStoreLockedByAnotherProcessIsNotMovedAside) {
    Prefs::SetString("kept", "yes");
    // Closes the store's own connection, so that the next access has to open the file while the
    // lock is held.
    Prefs::Close();
    // Another connection holds an exclusive lock for longer than the busy time-out.
    sqlite3* other = nullptr;
    // A second connection within the test plays the part of the other process.
    ASSERT_EQ(sqlite3_open(Prefs::FilePath().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        testsupport::LogCapture capture(true);
        // The stored value is yes, but it can't be reached, so the caller gets its default.
        EXPECT_EQ(Prefs::GetString("kept", "memory"), "memory");
        Prefs::SetString("while-locked", "1");
        EXPECT_EQ(Prefs::GetString("while-locked"), "1");
        // A lock is temporary, so it is logged as a warning, whereas the corrupt file and the
        // unwritable folder above are errors.
        EXPECT_TRUE(capture.Contains("in memory only", engine::LogType::Warning));
        EXPECT_FALSE(capture.Contains("moved aside", engine::LogType::Error));
    }
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    for (const auto& entry : fs::directory_iterator(persistentDir())) {
        EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos) << entry.path();
    }
    // Leaves the memory-only state, so the next read tries the file again.
    Prefs::Close();
    EXPECT_EQ(Prefs::GetString("kept"), "yes") << "every setting is there once the lock is gone";
}

}  // namespace
