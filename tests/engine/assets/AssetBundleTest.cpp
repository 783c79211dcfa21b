// Asset bundles built by the packer from real folders: assets by name and type, the loaded-name rule,
// unloading, damaged bundles, manifests with dependencies, view templates and the resources folder.
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AssetTypes.h"
#include "engine/assets/BundlePacker.h"
#include "engine/assets/ComponentTypes.h"
#include "engine/assets/Resources.h"
#include "engine/assets/ViewTemplate.h"
#include "engine/image/Sprite.h"

#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

using engine::AssetBundle;
using engine::Sprite;
using engine::Texture2D;

// The tests follow one road: Pack turns a folder into a bundle file in the temporary folder,
// AssetBundle opens it from the file or from its bytes, and assets are taken out by name and type.
// The set of open bundles is shared by the process and goes by bundle name, so the same bundle can
// be opened again only after Unload. Loads that are expected to fail run under a LogCapture, which
// collects the errors they log. The manifest, view template and Resources tests build their input
// in the temporary folder too.
const std::string kFixtures = std::string(BINGO_FIXTURES_DIR) + "/content/bundles";

class AssetBundleTest : public testsupport::EngineFixture {
protected:
    // Returns the path even when packing fails, because EXPECT only records the failure; the
    // caller's load then fails as well. The default options leave the bundle's name to the folder,
    // and outName names only the file.
    std::string Pack(const std::string& folder, const std::string& outName, engine::BundlePackOptions options = {}) {
        const std::string out = temp_.str() + "/" + outName;
        std::string error;
        EXPECT_TRUE(engine::PackBundleFolder(folder, out, options, &error)) << error;
        return out;
    }
    std::string ReadAll(const std::string& path) {
        // Binary mode keeps the bytes exact on every platform, which the damage and same-bytes
        // tests rely on. A missing file reads as an empty string.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(AssetBundleTest, LoadsAssetsByNameAndType) {
    auto bundle = AssetBundle::LoadFromFile(Pack(kFixtures + "/icon", "icon.abpack"));
    ASSERT_TRUE(bundle);
    // The name comes from the packed content, not from the path of the file that was opened.
    EXPECT_EQ(bundle->name(), "Common/Icon/icon.abpack");
    // Names are listed without loading the assets, so icon_broken is present although it can't be
    // loaded.
    EXPECT_EQ(bundle->GetAllAssetNames(),
              (std::vector<std::string>{"atlas", "icon_red", "icon_blue", "icon_broken", "notes"}));

    auto red = bundle->LoadAsset<Sprite>("icon_red");
    auto blue = bundle->LoadAsset<Sprite>("icon_blue");
    auto atlas = bundle->LoadAsset<Texture2D>("atlas");
    ASSERT_TRUE(red && blue && atlas);
    EXPECT_EQ(red->texture(), atlas);  // sprites share their atlas
    // A repeated load returns the object that is already loaded, not a second copy.
    EXPECT_EQ(bundle->LoadAsset<Sprite>("icon_red"), red);
    EXPECT_EQ(atlas->width(), 8);
    EXPECT_EQ(atlas->height(), 4);
    EXPECT_EQ(atlas->GetPixel(0, 0), (engine::Color32{255, 0, 0, 255}));
    EXPECT_EQ(atlas->GetPixel(7, 3), (engine::Color32{0, 0, 255, 255}));
    // The blue icon covers x from 4 to 7 of the 8-pixel-wide atlas, so the blue pixel checked at
    // (7, 3) lies inside it.
    EXPECT_EQ(blue->rect(), (engine::TextureRect{4, 0, 4, 4}));
    EXPECT_EQ(blue->name(), "icon_blue");
    EXPECT_EQ(bundle->LoadAsset("icon_red")->TypeName(), std::string("Sprite"));
    auto notes = bundle->LoadAsset<engine::TextAsset>("notes");
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->text(), "icon bundle notes\n");
    testsupport::LogCapture log(true);
    // A name of the wrong type is no asset.
    EXPECT_FALSE(bundle->LoadAsset<Texture2D>("notes"));
    EXPECT_EQ(bundle->LoadAllAssets("Sprite").size(), 2u);  // the broken one does not load
}

TEST_F(AssetBundleTest, MissingOrBrokenAssetsAreNullWithAnError) {
    auto bundle = AssetBundle::LoadFromFile(Pack(kFixtures + "/icon", "icon.abpack"));
    ASSERT_TRUE(bundle);
    struct Case {
        const char* name;
        // The three rows fail for different reasons: no such name, a sprite that can't be built,
        // and an existing asset asked for as another type.
        const char* type;
    } cases[] = {{"no_such_icon", "Sprite"}, {"icon_broken", "Sprite"}, {"atlas", "AudioClip"}};
    for (const auto& c : cases) {
        // A new capture for each row, so that an error from one row can't satisfy the check of the
        // next.
        testsupport::LogCapture log(true);
        EXPECT_FALSE(bundle->LoadAsset(c.name, c.type)) << c.name;
        EXPECT_GE(log.Count(engine::LogType::Error), 1u) << c.name;
    }
}

TEST_F(AssetBundleTest, ASecondLoadOfTheSameBundleFailsUntilUnloaded) {
    const std::string file = Pack(kFixtures + "/icon", "icon.abpack");
    auto first = AssetBundle::LoadFromFile(file);
    ASSERT_TRUE(first);
    auto sprite = first->LoadAsset<Sprite>("icon_red");
    {
        testsupport::LogCapture log(true);
        EXPECT_FALSE(AssetBundle::LoadFromFile(file));
        // Bytes in memory have no path, so this refusal shows that the bundle is recognised by
        // what it contains.
        EXPECT_FALSE(AssetBundle::LoadFromMemory(ReadAll(file)));
        EXPECT_TRUE(log.Contains("another AssetBundle with the same files is already loaded", engine::LogType::Error));
    }
    // The refused loads leave no second entry behind.
    EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundleNames(), std::vector<std::string>{"Common/Icon/icon.abpack"});

    // Unloading without the objects keeps what was loaded usable.
    first->Unload(false);
    EXPECT_TRUE(first->isUnloaded());
    EXPECT_FALSE(sprite->isUnloaded());
    EXPECT_EQ(sprite->texture()->width(), 8);
    {
        testsupport::LogCapture log(true);
        // Asks for icon_blue because it was not loaded before; the unloaded bundle can no longer
        // supply anything new.
        EXPECT_FALSE(first->LoadAsset<Sprite>("icon_blue"));
    }

    // Loaded again from memory, then unloaded with its objects: they read as gone.
    auto second = AssetBundle::LoadFromMemory(ReadAll(file));
    ASSERT_TRUE(second);
    auto atlas = second->LoadAsset<Texture2D>("atlas");
    ASSERT_TRUE(atlas);
    // The test's own pointer keeps the atlas object in existence, but its content is released: it
    // reports itself as unloaded and its width as 0.
    second->Unload(true);
    EXPECT_TRUE(atlas->isUnloaded());
    EXPECT_EQ(atlas->width(), 0);
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundleNames().empty());
}

TEST_F(AssetBundleTest, DamagedBundlesGiveNullAndALoggedError) {
    const std::string good = ReadAll(Pack(kFixtures + "/icon", "icon.abpack"));
    // Makes a zip archive with a single entry and returns its bytes. The same made.zip serves for
    // each call, and ZIP_TRUNCATE empties it first, so entries don't pile up.
    auto zipWith = [&](const std::string& name, const std::string& data) {
        const std::string path = temp_.str() + "/made.zip";
        int err = 0;
        zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        // The final 0 of zip_source_buffer means that libzip neither copies nor frees the data, so
        // it has to stay alive until zip_close, which is what actually writes the archive.
        zip_file_add(za, name.c_str(), zip_source_buffer(za, data.data(), data.size(), 0), 0);
        zip_close(za);
        return ReadAll(path);
    };
    // The rows go from damage to the archive itself to damage inside bundle.json. Cutting 30 bytes
    // off the end takes away the zip's 22-byte end record, without which its directory can't be
    // found. The deeply nested row is for the JSON reader: one that calls itself for each level
    // could run out of stack.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not a zip", "just some text that is not an archive"},
        {"truncated", good.substr(0, good.size() - 30)},
        {"half", good.substr(0, good.size() / 2)},
        {"no bundle.json", zipWith("other.txt", "x")},
        {"bundle.json not json", zipWith("bundle.json", "{not json")},
        {"bundle.json without name", zipWith("bundle.json", R"({"assets": []})")},
        {"asset without type", zipWith("bundle.json", R"({"name": "x", "assets": [{"name": "a"}]})")},
        {"dependencies not a list", zipWith("bundle.json", R"({"name": "x", "dependencies": "a"})")},
        {"bundle.json nested 100,000 deep",
         zipWith("bundle.json", R"({"name": "x", "assets": [], "extra": )" + std::string(100000, '[') +
                                    std::string(100000, ']') + "}")},
    };
    for (const auto& c : cases) {
        testsupport::LogCapture log(true);
        EXPECT_FALSE(AssetBundle::LoadFromMemory(c.bytes)) << c.what;
        temp_.Write("case.abpack", c.bytes);
        EXPECT_FALSE(AssetBundle::LoadFromFile(temp_.str() + "/case.abpack")) << c.what;
        // One error for the load from memory and one for the load from the file; a second message
        // for the same failure would break the count.
        EXPECT_EQ(log.Count(engine::LogType::Error), 2u) << c.what;
    }
    testsupport::LogCapture log(true);
    EXPECT_FALSE(AssetBundle::LoadFromFile(temp_.str() + "/missing.abpack"));
    EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
    // A failed load must not leave its name registered, or a good bundle of that name could not be
    // opened later.
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundleNames().empty());
}

TEST_F(AssetBundleTest, AnAssetFileDamagedInsideTheBundleDoesNotLoad) {
    // Stored (not deflated), so that bytes of the image can be flipped in place; the CRC check catches it.
    engine::BundlePackOptions stored;
    stored.level = 0;
    std::string bytes = ReadAll(Pack(kFixtures + "/icon", "icon.abpack", stored));
    // With level 0 the image lies unpacked in the archive, so its PNG chunk name can be found by a
    // plain search.
    const auto at = bytes.find("IDAT");
    ASSERT_NE(at, std::string::npos);
    // The chunk name takes 4 bytes and the zlib header 2, so at + 6 is the first byte of the
    // compressed pixels. The length of the file stays the same.
    bytes[at + 6] = static_cast<char>(bytes[at + 6] ^ 0x55);
    auto bundle = AssetBundle::LoadFromMemory(bytes);
    // The bundle still opens, because its bundle.json is intact; the damage shows only when the
    // image is read.
    ASSERT_TRUE(bundle);
    testsupport::LogCapture log(true);
    EXPECT_FALSE(bundle->LoadAsset<Texture2D>("atlas"));
    // The sprite's own entry is not touched, but it needs the atlas and so fails with it.
    EXPECT_FALSE(bundle->LoadAsset<Sprite>("icon_red"));
    EXPECT_TRUE(log.Contains("is damaged", engine::LogType::Error));
}

TEST_F(AssetBundleTest, ManifestListsBundlesWithOrderedDependencies) {
    temp_.Write("a/x.txt", "a");
    temp_.Write("d1/x.txt", "1");
    temp_.Write("d2/x.txt", "2");
    temp_.Write("d3/x.txt", "3");
    // Packs a one-file folder under a bundle name that differs from the file name, since the
    // manifest and the dependency lists go by bundle names.
    auto pack = [&](const char* folder, const char* name, std::vector<std::string> deps) {
        engine::BundlePackOptions o;
        o.name = name;
        o.dependencies = std::move(deps);
        return Pack(temp_.str() + "/" + folder, std::string(folder) + ".abpack", o);
    };
    const auto a = pack("a", "game7/a.abpack", {"game7/d1.abpack", "game7/d2.abpack"});
    const auto d1 = pack("d1", "game7/d1.abpack", {"game7/d3.abpack"});
    const auto d2 = pack("d2", "game7/d2.abpack", {"game7/d3.abpack"});
    const auto d3 = pack("d3", "game7/d3.abpack", {"game7/a.abpack"});  // a cycle back to a
    std::string error;
    // The manifest is made from the packed files themselves, so the four bundles have to exist
    // before this call.
    ASSERT_TRUE(engine::PackManifestBundle(temp_.str() + "/Game7", "Game7", {a, d1, d2, d3}, &error)) << error;

    auto bundle = AssetBundle::LoadFromFile(temp_.str() + "/Game7");
    ASSERT_TRUE(bundle);
    auto manifest = bundle->LoadAsset<engine::AssetBundleManifest>("AssetBundleManifest");
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->GetAllAssetBundles(), (std::vector<std::string>{"game7/a.abpack", "game7/d1.abpack",
                                                                        "game7/d2.abpack", "game7/d3.abpack"}));
    // Direct dependencies keep the order in which they were given to the packer.
    EXPECT_EQ(manifest->GetDirectDependencies("game7/a.abpack"),
              (std::vector<std::string>{"game7/d1.abpack", "game7/d2.abpack"}));
    // The direct ones come first, then what they need: d3 is reached through both d1 and d2 but
    // listed once, and the cycle from d3 back to a does not list a itself.
    EXPECT_EQ(manifest->GetAllDependencies("game7/a.abpack"),
              (std::vector<std::string>{"game7/d1.abpack", "game7/d2.abpack", "game7/d3.abpack"}));
    // From d3 the way leads to a and from there to d1 and d2, where the cycle closes, so the walk
    // has to remember what it has visited.
    EXPECT_EQ(manifest->GetAllDependencies("game7/d3.abpack"),
              (std::vector<std::string>{"game7/a.abpack", "game7/d1.abpack", "game7/d2.abpack"}));
    EXPECT_TRUE(manifest->GetAllDependencies("unknown.abpack").empty());

    auto loadedA = AssetBundle::LoadFromFile(a);
    ASSERT_TRUE(loadedA);
    // A bundle itself knows only its direct dependencies; d3 is found through the manifest alone.
    EXPECT_EQ(loadedA->dependencies(), (std::vector<std::string>{"game7/d1.abpack", "game7/d2.abpack"}));
}

TEST_F(AssetBundleTest, TheSameFilesPackToTheSameBytesWhateverTheirFileTimes) {
    // A server that packs its content again lists the new bundle's hash for a client's older copy.
    temp_.Write("src/x.txt", "x");
    temp_.Write("src/y.txt", "y");
    // A fixed name for both packs leaves the file times as the only difference between their
    // sources.
    engine::BundlePackOptions named;
    named.name = "Src/src.abpack";
    const auto first = ReadAll(Pack(temp_.str() + "/src", "first.abpack", named));
    for (const char* f : {"x.txt", "y.txt"}) {
        const fs::path p = temp_.path() / "src" / f;
        // Zip entries normally carry a modification time, in steps of two seconds; 50 hours is far
        // beyond that, so a stored file time would change the bytes.
        fs::last_write_time(p, fs::last_write_time(p) - std::chrono::hours(50));
    }
    const auto again = ReadAll(Pack(temp_.str() + "/src", "again.abpack", named));
    EXPECT_EQ(first, again);
    std::string error;
    const std::string a = temp_.str() + "/first.abpack";
    // The manifest bundle has to be repeatable too, and the name of its output file must not get
    // into it.
    ASSERT_TRUE(engine::PackManifestBundle(temp_.str() + "/M1", "M", {a}, &error)) << error;
    ASSERT_TRUE(engine::PackManifestBundle(temp_.str() + "/M2", "M", {a}, &error)) << error;
    EXPECT_EQ(ReadAll(temp_.str() + "/M1"), ReadAll(temp_.str() + "/M2"));
}

// A component registered from its own file, as every component author does.
class Gauge : public engine::Cloneable<Gauge> {
public:
    float fill = 0;
    std::string label;
    bool visible = true;
    engine::Vector2 size;
    std::shared_ptr<Sprite> sprite;
    // Stays at -1 until Awake runs, a value that no template in the test gives to fill, so "not
    // awake yet" can be told from "awake with 0".
    float fillSeenAtAwake = -1;
    void Awake() override { fillSeenAtAwake = fill; }
};

// Runs while the program's statics are set up, before any test, so the type is known when a
// template asks for it. Each text is the field's key in the view file, tied to the member that
// receives the value. The word template is needed because the type of t depends on the generic
// lambda.
const bool kGaugeRegistered = engine::ComponentTypes::Define<Gauge>("Gauge", [](auto& t) {
    t.template Member<float>("fill", &Gauge::fill);
    t.template Member<std::string>("label", &Gauge::label);
    t.template Member<bool>("visible", &Gauge::visible);
    t.template Member<engine::Vector2>("size", &Gauge::size);
    t.template Member<std::shared_ptr<Sprite>>("sprite", &Gauge::sprite);
});

TEST_F(AssetBundleTest, ViewTemplatesBuildObjectTreesThroughTheRegistry) {
    ASSERT_TRUE(kGaugeRegistered);
    const std::string folder = temp_.str() + "/view";
    // Works on a copy, so that Panel.view.json can be added without writing into the shared
    // fixtures.
    fs::copy(kFixtures + "/prefab", folder);
    // Mixes good and bad input on purpose: a complete Gauge, an unknown component type, and a
    // Gauge with a text where a number belongs and a field that does not exist. The child starts
    // inactive.
    temp_.Write("view/Panel.view.json", R"({
      "name": "Panel",
      "components": [
        {"type": "Gauge", "fill": 0.25, "label": "0%", "visible": false, "size": [30, 4], "sprite": "bar"},
        {"type": "NoSuchComponent", "x": 1},
        {"type": "Gauge", "fill": "half", "nonsense": 3}
      ],
      "children": [{"name": "Inner", "active": false, "components": [{"type": "Gauge", "fill": 1}]}]
    })");
    // The braces fill the options by position: name, no dependencies, compression level 6.
    // Changing the order of the fields in BundlePackOptions would affect this line.
    auto bundle = AssetBundle::LoadFromFile(Pack(folder, "prefab.abpack", {"Common/Prefab/prefab.abpack", {}, 6}));
    ASSERT_TRUE(bundle);
    EXPECT_FALSE(bundle->Contains("readme.txt"));
    // Assets go by their file name without the extension.
    EXPECT_TRUE(bundle->Contains("readme"));

    auto progress = bundle->LoadAsset<engine::ViewTemplate>("ProgressModel");
    ASSERT_TRUE(progress);
    engine::GameObject* root = engine::Instantiate(progress);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->name(), "ProgressModel(Clone)");
    EXPECT_TRUE(root->activeInHierarchy());
    EXPECT_FLOAT_EQ(root->transform()->localPosition().y, 20);
    EXPECT_FLOAT_EQ(root->transform()->localScale().x, 2);
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->GetChild(0)->name(), "NumText");
    EXPECT_FLOAT_EQ(root->GetChild(0)->transform()->localPosition().y, -5);
    engine::GameObject* hidden = root->FindChild("Hidden");
    ASSERT_TRUE(hidden);
    EXPECT_FALSE(hidden->activeSelf());
    EXPECT_EQ(hidden->tag(), "Finish");
    EXPECT_EQ(hidden->layer(), 5);

    // Set up before the template is loaded, so that an error is caught whether it is logged while
    // loading or while building.
    testsupport::LogCapture log(true);
    auto panelTemplate = bundle->LoadAsset<engine::ViewTemplate>("Panel");
    ASSERT_TRUE(panelTemplate);
    // The parent is active, so the panel's own components wake during this call, which the
    // fillSeenAtAwake check needs.
    engine::GameObject* panel = panelTemplate->Instantiate(root->transform());
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->parent(), root);
    auto gauges = panel->GetComponents<Gauge>();
    ASSERT_EQ(gauges.size(), 2u);  // the unknown type is skipped, the rest is built
    EXPECT_FLOAT_EQ(gauges[0]->fill, 0.25f);
    EXPECT_FLOAT_EQ(gauges[0]->fillSeenAtAwake, 0.25f);  // fields are in place before Awake
    EXPECT_EQ(gauges[0]->label, "0%");
    EXPECT_FALSE(gauges[0]->visible);
    EXPECT_FLOAT_EQ(gauges[0]->size.x, 30);
    ASSERT_TRUE(gauges[0]->sprite);
    // The template holds only the text "bar"; the registry has turned it into a loaded sprite.
    EXPECT_EQ(gauges[0]->sprite->width(), 2);
    // A bad value leaves the member at its default of 0 and does not cost the component its place.
    EXPECT_FLOAT_EQ(gauges[1]->fill, 0);
    EXPECT_TRUE(log.Contains("unknown component type 'NoSuchComponent'", engine::LogType::Error));
    EXPECT_TRUE(log.Contains("bad value for Gauge.fill", engine::LogType::Error));
    EXPECT_TRUE(log.Contains("Gauge has no field nonsense", engine::LogType::Error));
    engine::GameObject* inner = panel->FindChild("Inner");
    ASSERT_TRUE(inner);
    EXPECT_FALSE(inner->activeSelf());
    EXPECT_FLOAT_EQ(inner->GetComponent<Gauge>()->fill, 1);
    EXPECT_FLOAT_EQ(inner->GetComponent<Gauge>()->fillSeenAtAwake, -1);  // asleep until activated
}

TEST_F(AssetBundleTest, ResourcesLoadFromTheShippedFolder) {
    Texture2D tex(3, 2);
    tex.SetPixel(0, 0, engine::Color32{9, 9, 9, 255});
    const auto png = tex.EncodeToPNG();
    temp_.Write("shipped/Resources/effect/1003.png", std::string(png.begin(), png.end()));
    temp_.Write("shipped/Resources/texts/hello.txt", "hi");
    temp_.Write("shipped/Resources/views/Boom.view.json", R"({"name": "Boom"})");
    // From here on paths are relative to this folder and have no extension: "effect/1003" finds
    // 1003.png and "views/Boom" finds Boom.view.json.
    engine::Resources::SetRoot(temp_.str() + "/shipped/Resources");

    auto texture = engine::Resources::Load<Texture2D>("effect/1003");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->GetPixel(0, 0), (engine::Color32{9, 9, 9, 255}));
    EXPECT_EQ(engine::Resources::Load<Texture2D>("effect/1003"), texture);
    // One image file can be loaded as a texture or as a sprite; the sprite spans the full width of
    // 3 pixels.
    auto sprite = engine::Resources::Load<Sprite>("effect/1003");
    ASSERT_TRUE(sprite);
    EXPECT_FLOAT_EQ(sprite->width(), 3);
    EXPECT_EQ(engine::AssetCast<engine::TextAsset>(engine::Resources::Load("texts/hello"))->text(), "hi");
    auto boom = engine::Resources::Load<engine::ViewTemplate>("views/Boom");
    ASSERT_TRUE(boom);
    EXPECT_EQ(boom->Instantiate()->name(), "Boom(Clone)");

    // Paths that climb out of the root, are absolute or use a backslash are refused just like a
    // missing asset: null and exactly one error. The backslash row names a file that does exist
    // under its proper path.
    for (const char* bad : {"../outside", "/etc/passwd", "effect\\1003", "missing/thing"}) {
        testsupport::LogCapture log(true);
        EXPECT_FALSE(engine::Resources::Load(bad)) << bad;
        EXPECT_EQ(log.Count(engine::LogType::Error), 1u) << bad;
    }
}

}  // namespace
