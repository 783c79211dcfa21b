// Path operations over every platform identity, path trimming and the text helpers.
#include "startup/GameManager.h"
#include "startup/Helper.h"

#include "engine/platform/Application.h"

#include <gtest/gtest.h>

namespace {

using bingo::GameManager;
using bingo::Helper;
using engine::Application;
using engine::RuntimePlatform;

// The platform and both data paths are static state of Application, so they are reset before and
// after a test; otherwise one test's paths and platform would carry over into the next.
class Paths : public ::testing::Test {
protected:
    void SetUp() override {
        Application::ResetStatics();
        Application::SetPersistentDataPath("/data/p");
        Application::SetStreamingAssetsPath("/ship");
    }
    void TearDown() override { Application::ResetStatics(); }
};

TEST_F(Paths, ByPlatformIdentity) {
    struct Case {
        RuntimePlatform platform;
        const char* streaming;
        const char* platformName;
    };
    const Case cases[] = {
        {RuntimePlatform::Android, "/ship/config/x.csv", "android"},
        {RuntimePlatform::WindowsEditor, "/ship/config/x.csv", "android"},
        {RuntimePlatform::IPhonePlayer, "file:///ship/config/x.csv", "ios"},
        {RuntimePlatform::OSXEditor, "file:///ship/config/x.csv", "ios"},
        {RuntimePlatform::WindowsPlayer, "file:///ship/config/x.csv", "android"},
    };
    for (const auto& c : cases) {
        Application::SetPlatform(c.platform);
        const std::string name = engine::RuntimePlatformName(c.platform);
        EXPECT_EQ(GameManager::GetPersistentDataPathWithOutFile("config/x.csv"), "/data/p/config/x.csv") << name;
        EXPECT_EQ(GameManager::GetPersistentDataPath("config/x.csv"), "file:///data/p/config/x.csv") << name;
        EXPECT_EQ(GameManager::GetStreamingAssetsPath("config/x.csv"), c.streaming) << name;
        EXPECT_EQ(GameManager::GetPlatformName(), c.platformName) << name;
        EXPECT_EQ(GameManager::GetPERSISTENT_PATH_DATABASE(), "file://");
        EXPECT_EQ(Helper::GetAssetsPath(), "/data/p");
    }
}

TEST_F(Paths, TrimmingTrailingParts) {
    struct Case {
        const char* path;
        int n;
        const char* result;
    };
    // n is the number of slash-separated parts cut from the end, so "a/b/c/d.abpack" with 2 leaves
    // "a/b". Cutting as many parts as there are gives "", 0 changes nothing and a negative n gives
    // "". In "a//b" the empty part between the slashes counts, hence "a/".
    const Case cases[] = {
        {"a/b/c.abpack", 1, "a/b"}, {"a/b/c/d.abpack", 2, "a/b"}, {"a/b", 2, ""}, {"abc", 1, ""},
        {"", 1, ""}, {"a/b", 0, "a/b"}, {"a/b/c", 3, ""}, {"a/b/c", -1, ""}, {"a//b", 1, "a/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GameManager::GetLocalPathWithOutEndEngine(c.path, c.n), c.result) << c.path << " " << c.n;
    }
}

TEST(TextHelpers, UpFirst) {
    struct Case {
        const char* text;
        const char* result;
    };
    // A letter is raised at the start or after a space, hyphen, bracket, quote or full-width
    // comma, but not after a digit, underscore or Chinese character. Other capitals stay, and "é"
    // is left alone.
    const Case cases[] = {
        {"hello world", "Hello World"}, {"a-b c_d", "A-B C_d"}, {"x1y 2z", "X1y 2z"}, {"", ""},
        {"ALREADY up", "ALREADY Up"}, {"中文abc def", "中文abc Def"}, {"，abc", "，Abc"}, {"é", "é"},
        {"(paren) 'quote'", "(Paren) 'Quote'"},
    };
    for (const auto& c : cases) EXPECT_EQ(Helper::UpFirst(c.text), c.result) << c.text;
}

TEST(TextHelpers, SplitStringWithChangeLine) {
    // The separator is the two characters backslash and n, as typed in a text table; a real
    // newline does not split.
    EXPECT_EQ(Helper::SplitStringWithChangeLine("x\\ny"), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(Helper::SplitStringWithChangeLine("x\ny"), (std::vector<std::string>{"x\ny"}));
    // Three separators give four parts: leading, adjacent and trailing ones keep their empty
    // strings.
    EXPECT_EQ(Helper::SplitStringWithChangeLine("\\na\\n\\n"), (std::vector<std::string>{"", "a", "", ""}));
    EXPECT_EQ(Helper::SplitStringWithChangeLine(""), (std::vector<std::string>{""}));
}

}  // namespace
