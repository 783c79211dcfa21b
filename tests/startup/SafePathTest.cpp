// The safe join of outside relative paths: hostile names are refused with a log line, plain ones joined.
#include "engine/platform/SafePath.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::SafePath;

TEST(SafePath, RefusesHostileNames) {
    // The explicit length 3 keeps the embedded NUL, which a plain literal would cut to "a". "a/.."
    // is refused although it would stay within the root, so a ".." part is not resolved first.
    const std::string hostile[] = {
        "", "../x", "..", "a/..", "a/../../x", "a/b/../../../x", "/etc/x", "/", "a\\b", "..\\x", "C:x",
        "C:/x", "file:///etc/passwd", std::string("a\0b", 3), "a\nb", "a/\x7f",
    };
    for (const auto& name : hostile) {
        // A fresh capture for each name keeps an earlier refusal from satisfying this check.
        testsupport::LogCapture log(true);
        EXPECT_FALSE(SafePath::IsSafe(name)) << name;
        EXPECT_EQ(SafePath::Join("/root", name), std::nullopt) << name;
        EXPECT_TRUE(log.Contains("SafePath: refused", engine::LogType::Error)) << name;
        // The log line never carries raw control bytes.
        EXPECT_EQ(log.All().find('\0'), std::string::npos);
    }
}

TEST(SafePath, JoinsPlainNamesUnderTheRoot) {
    struct Case {
        const char* root;
        const char* relative;
        const char* joined;
    };
    // Dots are refused as a whole ".." part, not inside a name, so "a..b/c..." passes. A root
    // ending in a slash gets no second one, and "./a" is joined as written, without normalizing.
    const Case cases[] = {
        {"/data", "config/AllVersion.csv", "/data/config/AllVersion.csv"},
        {"/data/", "a.txt", "/data/a.txt"},
        {"/data", "a..b/c...", "/data/a..b/c..."},
        {"/data", "./a", "/data/./a"},
        {"/data", "Game/Game12/中文.abpack", "/data/Game/Game12/中文.abpack"},
        {"/data", ".hidden", "/data/.hidden"},
    };
    for (const auto& c : cases) {
        testsupport::LogCapture log;
        EXPECT_EQ(SafePath::Join(c.root, c.relative), std::optional<std::string>(c.joined)) << c.relative;
        // An accepted name must leave the log empty.
        EXPECT_EQ(log.Lines().size(), 0u);
    }
}

}  // namespace
