// The queue item's four forms set their own fields and leave the rest empty; bundle items are told apart
// by their ".abpack" ending.
#include "content/MyLoadQuene.h"

#include <gtest/gtest.h>

namespace {

using bingo::MyLoadQuene;

// Builds one queue item with each of the four constructor forms, then checks the ending rule that
// marks bundles. The callbacks add to local counters, so calling them shows that each was stored
// in the right field. The counters are captured by reference and checked at the end, after the
// calls.
TEST(MyLoadQueneTest, EachFormSetsItsFieldsAndLeavesTheRestEmpty) {
    int actions = 0;
    int wholeOver = 0;
    int miniGame = 0;
    auto action = [&actions] { ++actions; };

    const MyLoadQuene bundle("http://h/pkg", "pkg", "a.abpack", "/local/pkg", action, true, 42,
                             [&wholeOver](int id) { wholeOver += id; });
    EXPECT_EQ(bundle.AssetHost, "http://h/pkg");
    EXPECT_EQ(bundle.AssetsMainfiestName, "pkg");
    EXPECT_EQ(bundle.AssetName, "a.abpack");
    EXPECT_EQ(bundle.SaveLocalPath, "/local/pkg");
    EXPECT_TRUE(bundle.isAddToRecommend);
    EXPECT_EQ(bundle.systemUIId, 42);
    // Calling an empty std::function throws, so the test stops here if either callback was not
    // stored.
    ASSERT_TRUE(bundle.action && bundle.theWholeABHasDownLoadOver);
    bundle.action();
    bundle.theWholeABHasDownLoadOver(42);
    EXPECT_FALSE(bundle.miniGameCallBack);
    EXPECT_TRUE(bundle.jobject.is_null());
    EXPECT_TRUE(bundle.IsBundle());

    // The short form has no manifest name, so its second argument is the asset name.
    const MyLoadQuene file("http://h", "version.txt", "/local", action);
    EXPECT_EQ(file.AssetsMainfiestName, "");
    EXPECT_EQ(file.AssetName, "version.txt");
    EXPECT_FALSE(file.isAddToRecommend);
    EXPECT_EQ(file.systemUIId, 0);
    EXPECT_FALSE(file.theWholeABHasDownLoadOver);
    EXPECT_FALSE(file.IsBundle());
    file.action();

    // The two-number callback comes before the plain action, and the first three texts keep their
    // meaning.
    const MyLoadQuene mini("http://h/m", "m", "m.abpack", "/local/m", [&miniGame](int a, int b) { miniGame = a + b; },
                           action);
    ASSERT_TRUE(mini.miniGameCallBack);
    mini.miniGameCallBack(2, 3);
    EXPECT_FALSE(mini.theWholeABHasDownLoadOver);

    // The braces build a JSON object with two keys, which fills jobject instead of a callback.
    const MyLoadQuene floatItem("http://h/f", "f", "f.abpack", "/local/f",
                                nlohmann::ordered_json{{"FileName", "f/f.abpack"}, {"Version", "1.0.2"}}, action);
    EXPECT_EQ(floatItem.jobject["Version"], "1.0.2");
    EXPECT_FALSE(floatItem.miniGameCallBack);
    EXPECT_TRUE(floatItem.versionBytes.empty());
    EXPECT_FALSE(floatItem.rootObj);

    // All four items hold the same action, but just bundle and file ran it, hence 2.
    EXPECT_EQ(actions, 2);
    EXPECT_EQ(wholeOver, 42);
    EXPECT_EQ(miniGame, 5);
}

TEST(MyLoadQueneTest, BundleNamesEndInAbpack) {
    struct Case {
        const char* name;
        bool bundle;
    };
    // The match is case-sensitive and looks at the very end of the name. The bare ending ".abpack"
    // counts, while "abpack" without its dot does not.
    const Case cases[] = {
        {"a.abpack", true},     {"Hall/Icons/icons.abpack", true}, {".abpack", true},
        {"a.abpack.txt", false}, {"a.ABPACK", false},              {"abpack", false},
        {"", false},             {"LuaScript.zip", false},
    };
    for (const auto& c : cases) EXPECT_EQ(MyLoadQuene::IsBundleName(c.name), c.bundle) << c.name;
}

}  // namespace
