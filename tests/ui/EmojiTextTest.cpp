// The rich text element on a real view and atlas: pictures on their placeholders, a wrapped link's two
// click rectangles and clicks injected through the event system, a missing sprite, the parser switch, the
// underline layer, and hostile lines rebuilt without a crash or an index outside the mesh.
#include "support/ui/RichTextFixture.h"

#include "engine/core/Random.h"
#include "support/LogCapture.h"
#include "ui/EmojiText.h"
#include "engine/assets/ComponentTypes.h"
#include "engine/assets/Resources.h"
#include "engine/assets/ViewTemplate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using bingo::EmojiText;
using bingo::EmojiTextHref;
using bingo::EmojiTextSprite;

class EmojiTextTest : public richtext::RichTextFixture {};

// Global because the operation below is registered before any test runs and its lambda captures
// nothing. It outlives a test, so a test that reads it clears it first.
std::vector<std::string> g_hrefCalls;

// A receiver that a view template's onHrefClick list names.
class HrefReceiver : public engine::Cloneable<HrefReceiver> {};

// The initialiser runs at program start, which registers the type name before a template asks for
// it. The bool exists only to give the call a place at namespace scope.
const bool kHrefReceiverType = engine::ComponentTypes::Define<HrefReceiver>("HrefReceiver", [](auto& t) {
    t.Operation("Got", [](HrefReceiver&, const nlohmann::json& arg) { g_hrefCalls.push_back(arg.dump()); });
});

TEST_F(EmojiTextTest, AViewTemplateBindsLinkClicksToAComponentOperation) {
    (void)kHrefReceiverType;
    g_hrefCalls.clear();
    // The resource is loaded by its bare name: neither the Resources folder nor the .view.json
    // ending is part of what Load receives.
    temp_.Write("shipped/Resources/LinkLine.view.json", R"({
        "name": "LinkLine",
        "transform": {"type": "RectTransform", "pivot": [0, 1], "sizeDelta": [150, 100]},
        "components": [{"type": "HrefReceiver"},
                       {"type": "EmojiText", "fontSize": 20,
                        "onHrefClick": [{"target": "", "type": "HrefReceiver", "operation": "Got"}]}]})");
    auto view = engine::Resources::Load<engine::ViewTemplate>("LinkLine");
    ASSERT_TRUE(view);
    engine::GameObject* go = view->Instantiate(canvas->transform());
    ASSERT_TRUE(go);
    auto* line = go->GetComponent<EmojiText>();
    ASSERT_TRUE(line);
    line->SetText("<#H&go>");
    // The click rectangles come from the built text, so a frame has to pass before they are read.
    Step();
    const auto& links = line->currentTagParser()->HrefInfos();
    ASSERT_EQ(links.size(), 1u);
    ASSERT_FALSE(links[0].ClickRects.empty());
    ClickAt(line, links[0].ClickRects[0].center());
    ASSERT_EQ(g_hrefCalls.size(), 1u);
    // The recorded argument is a JSON dump, where a string carries quotes, so the test searches
    // for the link's text instead of comparing the whole.
    EXPECT_NE(g_hrefCalls[0].find("go"), std::string::npos) << g_hrefCalls[0];
}

TEST_F(EmojiTextTest, PicturesStandOnTheirPlaceholders) {
    EmojiText* line = MakeLine();
    ASSERT_TRUE(line);
    line->SetText("hi<#E&32&smile> <b>yo</b><#E&24&star>");
    Step();
    ASSERT_EQ(line->currentTagParser(), &line->newVersionTagParser());  // one line: the glyph rule
    const auto& mesh = line->mesh().vertices;
    ASSERT_EQ(mesh.size(), 7u * 4);  // h i quad space y o quad
    auto* sprites = line->gameObject()->GetComponentInChildren<EmojiTextSprite>();
    ASSERT_TRUE(sprites && sprites->_vertices);
    const auto& v = *sprites->_vertices;
    ASSERT_EQ(v.size(), 8u);
    // The two meshes number their corners differently. A text quad has its bottom-left corner at
    // index 3, while a picture starts there and goes on to top-left, top-right and bottom-right.
    // The first placeholder is glyph 2, so its anchor is vertex 4 x 2 + 3 = 11.
    EXPECT_EQ(v[0].position, mesh[4 * 2 + 3].position);  // the first placeholder's bottom-left corner
    // The opposite corner lies 32 away on both axes, the size written in the tag; the star's tag
    // says 24.
    EXPECT_EQ(v[2].position, (mesh[4 * 2 + 3].position + engine::Vector3{32, 32, 0}));
    EXPECT_EQ(v[4].position, mesh[4 * 6 + 3].position);
    EXPECT_EQ(v[6].position, (mesh[4 * 6 + 3].position + engine::Vector3{24, 24, 0}));
    // Texture corners of the sprite's rectangle in the atlas: the star is the right half.
    EXPECT_EQ(v[4].uv0, (engine::Vector2{0.5f, 0}));
    EXPECT_EQ(v[5].uv0, (engine::Vector2{0.5f, 1}));
    EXPECT_EQ(v[6].uv0, (engine::Vector2{1, 1}));
    EXPECT_EQ(v[7].uv0, (engine::Vector2{1, 0}));
    // Two triangles a picture, and the second picture repeats the first one's pattern with 4 added
    // to each index.
    EXPECT_EQ(sprites->mesh().indices, (std::vector<int>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
    EXPECT_EQ(sprites->mainTexture(), sprites->EmojiAtlas->GetSprite("smile")->texture());
}

TEST_F(EmojiTextTest, AWrappedLinkHasOneRectangleALineAndEachClickFiresItOnce) {
    EmojiText* line = MakeLine();
    ASSERT_TRUE(line);
    std::vector<std::string> calls, clicked;
    // The two listeners get different things: this one the number it was registered with, as a
    // string, and the href event the link's text.
    line->AddClickListener(999, [&](const std::string& id) { calls.push_back(id); });
    line->onHrefClick().AddListener([&](std::string text) { clicked.push_back(text); });
    line->SetText("see <#H&buy the gold pack now>");  // 150 wide: wraps after "the"
    Step();
    EXPECT_FALSE(line->CheckIsNewCalculateWay());  // it wraps
    ASSERT_EQ(line->currentTagParser(), &line->newVersionTagParser());  // every text takes the glyph rule
    const auto& links = line->currentTagParser()->HrefInfos();
    ASSERT_EQ(links.size(), 1u);
    ASSERT_EQ(links[0].ClickRects.size(), 2u);
    const engine::Rect first = links[0].ClickRects[0], second = links[0].ClickRects[1];
    EXPECT_FLOAT_EQ(first.x, 38);  // "see " is 38 wide
    EXPECT_FLOAT_EQ(second.x, 0);
    // The y axis points up, so the rectangle of the second line has the smaller top edge.
    EXPECT_LT(second.yMax(), first.yMax());

    ClickAt(line, first.center());
    EXPECT_EQ(calls, (std::vector<std::string>{"999"}));
    EXPECT_EQ(clicked, (std::vector<std::string>{"buy the gold pack now"}));
    ClickAt(line, second.center());
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(clicked.size(), 2u);
    // x = 5 is left of the link's start at 38 but on the same line, so the rectangle must begin at
    // the link and not at the line's edge.
    ClickAt(line, {5, first.center().y});  // on "see": no link
    EXPECT_EQ(calls.size(), 2u);

    // The underline layer draws what the scripts give it: one red quad a rectangle.
    auto* underlines = line->gameObject()->GetComponentInChildren<EmojiTextHref>();
    ASSERT_TRUE(underlines);
    underlines->SetHrefInfoAndLineHeight(links, 2);
    Step();
    ASSERT_EQ(underlines->mesh().vertices.size(), 8u);
    // Vertex 0 is the rectangle's bottom-left corner and vertex 2 lies at its right edge 2 higher,
    // so the line height passed in is the quad's thickness, measured up from the bottom edge.
    EXPECT_EQ(underlines->mesh().vertices[0].position, (engine::Vector3{first.x, first.y, 0}));
    EXPECT_EQ(underlines->mesh().vertices[2].position, (engine::Vector3{first.xMax(), first.y + 2, 0}));
    EXPECT_EQ(underlines->mesh().vertices[0].color, engine::Color::red());

    // Wider or narrower, the rule stays.
    static_cast<engine::RectTransform*>(line->transform())->SetSizeDelta({400, 100});
    // The rebuild is asked for explicitly, so that the wrap check and the parser choice are made
    // again at the new width.
    line->SetVerticesDirty();
    Step();
    EXPECT_TRUE(line->CheckIsNewCalculateWay());
    EXPECT_EQ(line->currentTagParser(), &line->newVersionTagParser());
}

TEST_F(EmojiTextTest, AWrappedLineWithMarkupKeepsItsPictureOnThePlaceholder) {
    EmojiText* line = MakeLine();
    ASSERT_TRUE(line);
    line->SetText("<b>ab</b> cd ef gh <color=#ff0000>ij</color> kl mn<#E&20&smile>");
    Step();
    EXPECT_FALSE(line->CheckIsNewCalculateWay());  // 150 wide: it wraps
    const auto& mesh = line->mesh().vertices;
    // The visible text is "ab cd ef gh ij kl mn": 14 letters and 6 spaces make 20 quads, numbered
    // 0 to 19, so the placeholder is quad 20.
    ASSERT_EQ(mesh.size(), 21u * 4);  // 20 characters and the placeholder; markup makes no glyph
    ASSERT_EQ(line->currentTagParser()->EmojiInfos().size(), 1u);
    EXPECT_EQ(line->currentTagParser()->EmojiInfos()[0].Index, 20);
    auto* sprites = line->gameObject()->GetComponentInChildren<EmojiTextSprite>();
    ASSERT_TRUE(sprites && sprites->_vertices && sprites->_vertices->size() == 4u);
    EXPECT_EQ((*sprites->_vertices)[0].position, mesh[4 * 20 + 3].position);  // the placeholder's bottom-left
}

TEST_F(EmojiTextTest, AMissingSpriteKeepsTheEarlierPicturesAndTheSameTextIsNotParsedAgain) {
    EmojiText* line = MakeLine();
    ASSERT_TRUE(line);
    line->SetText("<#E&20&smile>");
    Step();
    auto* sprites = line->gameObject()->GetComponentInChildren<EmojiTextSprite>();
    ASSERT_TRUE(sprites->_vertices);
    // A copy, not a reference, because the next text could change the list it is compared with.
    const auto before = *sprites->_vertices;
    ASSERT_EQ(before.size(), 4u);

    testsupport::LogCapture log(true);
    line->SetText("a<#E&20&nosuch><#H&x>");
    Step();
    EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
    EXPECT_TRUE(log.Contains("图集里无法找到指定name:nosuch的sprite", engine::LogType::Error));
    EXPECT_EQ(sprites->_vertices->size(), before.size());
    EXPECT_EQ((*sprites->_vertices)[0].position, before[0].position);
    // The link after the missing picture gets no rectangle, so it cannot be clicked while this
    // text is shown.
    EXPECT_TRUE(line->currentTagParser()->HrefInfos()[0].ClickRects.empty());  // not recomputed

    const std::string shown = line->currentTagParser()->ActuallyText();
    line->SetText("a<#E&20&nosuch><#H&x>");  // the same text: nothing happens
    Step();
    // The count still being 1 is the proof: parsing the text again would report the missing sprite
    // a second time.
    EXPECT_EQ(log.Count(engine::LogType::Error), 1u);

    line->SetText("");
    Step();
    EXPECT_EQ(line->currentTagParser()->ActuallyText(), "");
    EXPECT_TRUE(line->currentTagParser()->EmojiInfos().empty());
    EXPECT_TRUE(line->mesh().vertices.empty());
    // Unlike a missing sprite, an empty text does clear the pictures; the list itself stays and is
    // just empty.
    EXPECT_TRUE(sprites->_vertices->empty());
}

TEST_F(EmojiTextTest, HostileLinesNeverCrashAndNeverReadOutsideTheMesh) {
    EmojiText* line = MakeLine();
    ASSERT_TRUE(line);
    // The fixed seed repeats the same lines on each run, so a failing text can be produced again.
    engine::Random::Seed(7);
    // The pieces mix tags that never close, sizes that are zero, negative or too big for 32 bits
    // (4294967297 is 2^32 + 1, which would be cut to 1), and broken UTF-8: a byte that is never
    // valid and a four-byte character without its last byte.
    const std::vector<std::string> pieces = {"<#E&", "<#H&", "&", ">", "<", "32", "smile", "star", "nosuch",
                                             "<b>", "</b>", "<color=#f00>", "</color>", "<size=40>", "</size>",
                                             "\n", "\r", "\t", "\xff", "\xf0\x9f\x98", "日", "4294967297", "0",
                                             "-1", "<#E&300&smile>", "<#H&&5>", "<quad size=9 />", " ", "word"};
    testsupport::LogCapture log(true);
    for (int i = 0; i < 10000; ++i) {
        std::string text;
        const int n = engine::Random::Range(1, 30);
        // The number of pieces serves as the upper bound of an index, so Range must leave its
        // upper bound out; by the same rule n runs from 1 to 29.
        for (int k = 0; k < n; ++k) text += pieces[engine::Random::Range(0, static_cast<int>(pieces.size()))];
        line->SetText(text);
        // Rebuild is called directly, so ten thousand lines need no frame each.
        line->Rebuild();
        const std::size_t glyphVerts = line->mesh().vertices.size();
        ASSERT_EQ(glyphVerts % 4, 0u);
        // Every picture stands on a vertex of the mesh.
        auto* sprites = line->gameObject()->GetComponentInChildren<EmojiTextSprite>();
        if (sprites->_vertices) {
            // The step of 4 visits each picture's first vertex, the corner that has to coincide
            // with a text vertex.
            for (std::size_t p = 0; p < sprites->_vertices->size(); p += 4) {
                const auto anchor = (*sprites->_vertices)[p].position;
                bool found = false;
                for (const auto& v : line->mesh().vertices) found = found || v.position == anchor;
                // A text without any vertex offers nothing to compare with and is let through.
                ASSERT_TRUE(found || glyphVerts == 0) << text;
            }
        }
    }
    std::string big;
    while (big.size() < 100000) big += "hello <#E&16&smile> there <#H&link&7> ";
    line->SetText(big);
    line->Rebuild();
    // One repeat has 38 bytes and shows 19 glyphs: "hello ", a placeholder, " there ", "link" and
    // a space. 2632 repeats pass 100000 bytes and give 50008 quads, just over the bound and far
    // more vertices than a 16-bit index can address.
    EXPECT_GT(line->mesh().vertices.size(), 4u * 50000);
}

}  // namespace
