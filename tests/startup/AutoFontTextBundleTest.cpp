// AutoFontText with the real font loader of the application: the language's font bundle on disk holding
// the main font and not the chat font.
#include "config/GameSetting.h"
#include "config/csvMod_Language.h"
#include "engine/assets/BundlePacker.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Application.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "startup/Helper.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"
#include "ui/AutoFontText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Runs AutoFontText against a font bundle that really lies on disk. The constructor writes one
// font file into a temporary folder, makes english the current language and routes
// GameSetting::LoadFont to the loader in Helper. Each test decides when to pack that folder with
// PackFontBundle, and Make then creates labels whose fonts arrive through the static
// GameSetting::MainFont and ChatFont. A label finds its font only if the packing came before it.
class AutoFontTextBundleTest : public testsupport::EngineFixture {
protected:
    AutoFontTextBundleTest() {
        // If the font is not installed the stream does not open and fontBytes stays empty. ASSERT
        // macros cannot be used in a constructor, so the first test checks for this.
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        fontBytes = bytes.str();
        temp_.Write("fontsrc/Main.ttf", fontBytes);
        auto language = std::make_shared<bingo::LanguageModel>();
        language->Id = 10;
        language->Name = "english";
        bingo::GameSetting::languageModel = language;
        bingo::GameSetting::LoadFont = [](const std::string& name) { return bingo::Helper::LoadFont(name); };
    }

    // Packs the font folder into the language's font bundle under the persistent data folder.
    bool PackFontBundle(std::string* error = nullptr) {
        // The loader looks for the bundle by this same relative path, so the packed file has to
        // lie exactly there below the persistent data folder.
        const std::string path = bingo::GameSetting::FontBundlePath("english");
        const std::filesystem::path out = std::filesystem::path(engine::Application::persistentDataPath()) / path;
        std::filesystem::create_directories(out.parent_path());
        return engine::PackBundleFolder(temp_.str() + "/fontsrc", out.string(), {path, {}, 6}, error);
    }

    bingo::AutoFontText* Make(bingo::AutoFontType type) {
        engine::GameObject* go = engine::GameObject::CreateWith<engine::RectTransform>("Label");
        // The object is inactive while the component is added, so that autoFontType is already set
        // when activation wakes the component.
        go->SetActive(false);
        auto* text = go->AddComponent<bingo::AutoFontText>();
        text->autoFontType = type;
        go->SetActive(true);
        return text;
    }

    std::string fontBytes;
};

TEST_F(AutoFontTextBundleTest, TheMainFontComesFromTheBundleAndAMissingChatFontKeepsTheTextsOwn) {
    ASSERT_FALSE(fontBytes.empty()) << "fonts-dejavu-core is not installed (scripts/setup.sh)";
    std::string error;
    ASSERT_TRUE(PackFontBundle(&error)) << error;

    bingo::AutoFontText* main = Make(bingo::AutoFontType::Main);
    ASSERT_TRUE(bingo::GameSetting::MainFont);
    EXPECT_EQ(bingo::GameSetting::MainFont->name(), "Main");
    EXPECT_EQ(main->font(), bingo::GameSetting::MainFont);
    // A large advance table shows that the glyph widths were read from the packed font and that
    // MainFont is not just an object with the right name.
    EXPECT_GT(bingo::GameSetting::MainFont->advances.size(), 1000u);

    testsupport::LogCapture log(true);
    bingo::AutoFontText* chat = Make(bingo::AutoFontType::Chat);
    EXPECT_FALSE(bingo::GameSetting::ChatFont);
    EXPECT_EQ(chat->font(), engine::Font::Default());
    EXPECT_TRUE(log.Contains("中没有资源: Chat", engine::LogType::Error)) << log.All();
}

TEST_F(AutoFontTextBundleTest, WithoutTheBundleTheTextsKeepTheirFontsAndTryAgain) {
    testsupport::LogCapture log(true);
    // With no bundle the load fails and MainFont stays empty. The failure is not remembered, so
    // the second label, made after packing, loads the font.
    bingo::AutoFontText* first = Make(bingo::AutoFontType::Main);
    EXPECT_EQ(first->font(), engine::Font::Default());
    EXPECT_FALSE(bingo::GameSetting::MainFont);
    ASSERT_TRUE(PackFontBundle());
    bingo::AutoFontText* second = Make(bingo::AutoFontType::Main);
    ASSERT_TRUE(bingo::GameSetting::MainFont);
    EXPECT_EQ(second->font(), bingo::GameSetting::MainFont);
}

}  // namespace
