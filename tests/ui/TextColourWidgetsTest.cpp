// The text and colour widgets: glyph records from hand-written bitmap-font descriptions, the colour forms
// of rich-text tags, the vertical gradient over a text's glyphs, and the language font of AutoFontText
// with its font present and absent.
#include "ui/AutoFontText.h"
#include "ui/CustomFontImportor.h"
#include "ui/GradientText.h"
#include "ui/MyColor.h"

#include "config/GameSetting.h"
#include "engine/assets/AssetTypes.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using engine::Color;

// Binary mode keeps the fixture's bytes as stored, line ends included. A file that cannot be
// opened yields an empty string, which Import then treats as having no description at all.
std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(BINGO_FIXTURES_DIR) + "/ui/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class TextColourWidgetsTest : public testsupport::EngineFixture {
protected:
    // A font importer on a new object, its fields set before it first becomes active.
    bingo::CustomFontImportor* Import(std::shared_ptr<engine::Font> font, const std::string& description) {
        engine::GameObject* go = engine::GameObject::Create("FontMaker");
        go->SetActive(false);
        auto* importer = go->AddComponent<bingo::CustomFontImportor>();
        importer->font = std::move(font);
        // An empty description leaves textAsset null instead of making an asset with empty text.
        // The last case of ABadDescriptionKeepsTheFontsGlyphs relies on this to reach the
        // unset-field error.
        if (!description.empty()) importer->textAsset = std::make_shared<engine::TextAsset>(description);
        go->SetActive(true);
        return importer;
    }
};

TEST_F(TextColourWidgetsTest, BitmapFontDescriptionsBecomeGlyphRecords) {
    auto font = std::make_shared<engine::Font>("Digits");
    // The capture has to exist before Import, because the importer does its work while Import
    // activates the object.
    testsupport::LogCapture log(true);
    Import(font, ReadFixture("digits.fnt"));
    EXPECT_TRUE(log.Contains("生成成功.", engine::LogType::Info));
    // Comments and text between the glyphs are skipped; the DTD's entity is not expanded.
    ASSERT_EQ(font->characterInfo().size(), 2u);
    // Records keep the order of the description: index 49 is the character '1' and the next
    // record, 50, is '2'.
    const engine::CharacterInfo& one = font->characterInfo()[0];
    EXPECT_EQ(one.index, 49);
    // x 10, y 20, 30 x 40 in a 256 x 256 picture.
    EXPECT_FLOAT_EQ(one.uvBottomLeft.x, 0.0390625f);
    // The description counts y from the top of the picture while v grows upwards, so the bottom
    // edge is 1 - (20 + 40) / 256 = 0.765625. The u side needs no flip: 10 / 256 = 0.0390625.
    EXPECT_FLOAT_EQ(one.uvBottomLeft.y, 0.765625f);
    EXPECT_FLOAT_EQ(one.uvTopRight.x - one.uvBottomLeft.x, 0.1171875f);
    EXPECT_FLOAT_EQ(one.uvTopRight.y - one.uvBottomLeft.y, 0.15625f);
    EXPECT_EQ(one.uvBottomRight, (engine::Vector2{one.uvTopRight.x, one.uvBottomLeft.y}));
    EXPECT_EQ(one.uvTopLeft, (engine::Vector2{one.uvBottomLeft.x, one.uvTopRight.y}));
    // xoffset 2, yoffset 5, 30 x 40.
    EXPECT_EQ(one.minX, 2);
    EXPECT_EQ(one.maxX, 32);
    // Glyph y also grows upwards from the line's origin, so the offset turns negative: the top is
    // -5 and the bottom is -(5 + 40) = -45. On the x axis it simply adds, 2 + 30 = 32.
    EXPECT_EQ(one.minY, -45);
    EXPECT_EQ(one.maxY, -5);
    // The advance differs from the glyph width of 30 and from maxX of 32, so filling it from
    // either of those would show here.
    EXPECT_EQ(one.advance, 34);
    EXPECT_EQ(one.glyphWidth, 30);
    EXPECT_EQ(one.glyphHeight, 40);
    EXPECT_EQ(font->characterInfo()[1].index, 50);
    EXPECT_EQ(font->characterInfo()[1].minX, -1);
    ASSERT_TRUE(font->FindCharacterInfo(U'1'));
    EXPECT_EQ(font->FindCharacterInfo(U'1')->advance, 34);
}

TEST_F(TextColourWidgetsTest, ABadDescriptionKeepsTheFontsGlyphs) {
    auto font = std::make_shared<engine::Font>("Digits");
    // A good import comes first so that the font has glyphs to lose. Each bad description below
    // must then leave these two records in place.
    Import(font, ReadFixture("digits.fnt"));
    ASSERT_EQ(font->characterInfo().size(), 2u);
    struct Case {
        const char* what;
        std::string description;
        const char* logged;
    };
    // The scaleW of 99999999999 is all digits but far above 2147483647, so it has to be refused as
    // out of range and not cut down to its low 32 bits.
    const std::vector<Case> cases = {
        {"a width that is not a number", ReadFixture("bad-number.fnt"), "char width is not a 32-bit number"},
        {"a number past 32 bits", R"(<font><common scaleW="99999999999" scaleH="8"/><chars/></font>)",
         "common scaleW is not a 32-bit number"},
        {"no common element", R"(<font><chars><char id="1"/></chars></font>)", "scaleW"},
        {"not XML", "<font><common", "not XML"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case keeps a message logged by one description from satisfying
        // the check of the next.
        testsupport::LogCapture log(true);
        Import(font, c.description);
        EXPECT_TRUE(log.Contains(c.logged, engine::LogType::Error)) << c.what;
        EXPECT_FALSE(log.Contains("生成成功.")) << c.what;
        // This has to be an ASSERT, since the next line indexes the first record.
        ASSERT_EQ(font->characterInfo().size(), 2u) << c.what;
        EXPECT_EQ(font->characterInfo()[0].index, 49) << c.what;
    }
    testsupport::LogCapture log(true);
    // One call lacks the font and the other the text. Each must log exactly one error, which gives
    // the count of 2.
    Import(nullptr, ReadFixture("digits.fnt"));
    Import(font, "");
    EXPECT_EQ(log.Count(engine::LogType::Error), 2u);
    EXPECT_TRUE(log.Contains("请设置font和textAsset.", engine::LogType::Error));
}

TEST_F(TextColourWidgetsTest, ColoursInTheirRichTextForms) {
    struct Case {
        Color colour;
        // Packed as red, green, blue, alpha from the high byte down: alpha 0.2 is 51, or 0x33, in
        // the lowest byte. The value is signed, so opaque white comes out as -1. The hex form
        // leaves alpha out.
        std::int32_t packed;
        const char* hex;
    };
    const std::vector<Case> cases = {
        {{1, 0, 0, 0.2f}, static_cast<std::int32_t>(0xFF000033u), "FF0000"},
        {{0, 0.5f, 1, 1}, 0x0080FFFF, "0080FF"},  // 127.5 rounds to the even 128
        {{1, 1, 1, 1}, -1, "FFFFFF"},
        {{0, 0, 0, 0}, 0, "000000"},
        {{2.5f / 255, 3.5f / 255, 0, 0}, 0x02040000, "020400"},  // halves to the even neighbour
        // A channel outside 0..1 stays in its own byte.
        {{-0.5f, 1.7f, 0, 0}, 0x00FF0000, "00FF00"},
        {{0, 0, 4, -3}, 0x0000FF00, "0000FF"},
    };
    // In the out-of-range rows 1.7 * 255 is about 433, which does not fit in a byte. Without a
    // clamp to 255 it would spill into the red byte above it, and a negative channel would disturb
    // its neighbours in the same way.
    for (const Case& c : cases) {
        EXPECT_EQ(bingo::MyColor::ColorToInt(c.colour), c.packed) << c.hex;
        EXPECT_EQ(bingo::MyColor::EncodeColor(c.colour), c.hex);
    }
    // DecimalToHex prints the low 24 bits and drops the top byte. A ColorToInt value carries alpha
    // in its low byte, so it is not a valid argument here: 0xFF000033 would print as 000033 and
    // lose the red.
    EXPECT_EQ(bingo::MyColor::DecimalToHex(0x12ABCDEF), "ABCDEF");
    // Small values are padded with zeros to six digits, because a colour tag needs all three
    // channels.
    EXPECT_EQ(bingo::MyColor::DecimalToHex(5), "000005");
    EXPECT_EQ(bingo::MyColor::DecimalToHex(-1), "FFFFFF");
}

TEST_F(TextColourWidgetsTest, TheGradientRunsFromTheBottomColourToTheTopColour) {
    engine::GameObject* go = engine::GameObject::CreateWith<engine::RectTransform>("Title");
    static_cast<engine::RectTransform*>(go->transform())->SetSizeDelta({400, 200});
    auto* text = go->AddComponent<engine::Text>();
    text->SetFontSize(20);
    // Two lines put glyph edges between the highest and the lowest vertex. The in-between check
    // below needs such vertices.
    text->SetText("top line\nbottom line");
    auto* gradient = go->AddComponent<bingo::GradientText>();
    text->Rebuild();
    const auto& v = text->mesh().vertices;
    ASSERT_FALSE(v.empty());
    // The extremes are copied from the vertices themselves, so the exact float comparisons with
    // top and bottom below are reliable.
    float top = v[0].position.y, bottom = top;
    for (const auto& x : v) {
        top = std::max(top, x.position.y);
        bottom = std::min(bottom, x.position.y);
    }
    // Records that at least one vertex lay strictly between the extremes. Without it the range
    // checks could pass by never running.
    bool grey = false;
    for (const auto& x : v) {
        if (x.position.y == top) {
            EXPECT_EQ(x.color, Color::white());
        }
        if (x.position.y == bottom) {
            EXPECT_EQ(x.color, Color::black());
        }
        if (x.position.y < top && x.position.y > bottom) {
            grey = true;
            EXPECT_GT(x.color.r, 0);
            EXPECT_LT(x.color.r, 1);
            EXPECT_EQ(x.color.r, x.color.g);
        }
    }
    EXPECT_TRUE(grey);

    // Disabled, the text keeps its own colour.
    gradient->SetEnabled(false);
    // The colours are written into the mesh during a rebuild, so the change of state is checked
    // only after another one.
    text->Rebuild();
    for (const auto& x : text->mesh().vertices) EXPECT_EQ(x.color, text->color());

    // A flat list takes the bottom colour.
    std::vector<engine::UIVertex> flat(3);
    for (auto& x : flat) x.color = Color::red();
    // The three vertices share one y, so the height to divide by is 0 and there is no fraction
    // along it. The call is made directly and works on the list although the component is
    // disabled.
    gradient->ApplyGradient(flat, 0, 3);
    for (const auto& x : flat) EXPECT_EQ(x.color, Color::black());
}

TEST_F(TextColourWidgetsTest, AutoFontTextTakesTheLanguageFontWhenItsBundleHasOne) {
    std::vector<std::string> asked;
    std::shared_ptr<engine::Font> chat;  // absent at first
    // The loader records every request and captures chat by reference, so assigning chat later in
    // the test changes what the next request for it returns.
    bingo::GameSetting::LoadFont = [&](const std::string& name) -> std::shared_ptr<engine::Font> {
        asked.push_back(name);
        return name == "Chat" ? chat : std::make_shared<engine::Font>("Main");
    };
    // The object stays inactive until type, wrap mode and size are set, because the component
    // reads them when it becomes active.
    const auto make = [](bingo::AutoFontType type, engine::HorizontalWrapMode wrap) {
        engine::GameObject* go = engine::GameObject::CreateWith<engine::RectTransform>("Label");
        go->SetActive(false);
        auto* t = go->AddComponent<bingo::AutoFontText>();
        t->autoFontType = type;
        t->horizontalOverflow = wrap;
        t->SetFontSize(40);
        go->SetActive(true);
        return t;
    };
    bingo::AutoFontText* a = make(bingo::AutoFontType::Main, engine::HorizontalWrapMode::Wrap);
    bingo::AutoFontText* b = make(bingo::AutoFontType::Main, engine::HorizontalWrapMode::Overflow);
    EXPECT_EQ(asked, (std::vector<std::string>{"Main"}));  // cached for the run
    ASSERT_TRUE(bingo::GameSetting::MainFont);
    EXPECT_EQ(a->font(), bingo::GameSetting::MainFont);
    EXPECT_EQ(b->font(), bingo::GameSetting::MainFont);
    EXPECT_TRUE(a->resizeTextForBestFit);
    // With best fit on, the size of 40 given in make becomes the upper bound and the text may
    // shrink down to 30.
    EXPECT_EQ(a->resizeTextMinSize, 30);
    EXPECT_EQ(a->resizeTextMaxSize, 40);
    EXPECT_FALSE(b->resizeTextForBestFit);  // overflowing: keeps its size

    // The chat font is missing from the bundle: the text keeps its own font, nothing is cached, and the
    // next chat text asks again.
    bingo::AutoFontText* c = make(bingo::AutoFontType::Chat, engine::HorizontalWrapMode::Wrap);
    EXPECT_NE(c->font(), bingo::GameSetting::MainFont);
    EXPECT_FALSE(bingo::GameSetting::ChatFont);
    chat = std::make_shared<engine::Font>("Chat");
    bingo::AutoFontText* d = make(bingo::AutoFontType::Chat, engine::HorizontalWrapMode::Wrap);
    // Two Main texts made one request, but two Chat texts made two: the failed first request left
    // ChatFont empty, so the second text had to ask again.
    EXPECT_EQ(asked, (std::vector<std::string>{"Main", "Chat", "Chat"}));
    EXPECT_EQ(d->font(), chat);
    EXPECT_EQ(bingo::GameSetting::ChatFont, chat);
}

}  // namespace
