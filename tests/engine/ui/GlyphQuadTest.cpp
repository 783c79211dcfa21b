// Glyph quads of the text generator and the mesh pipeline: which code points make quads, their corner
// order, the quad tag, wrapping, font glyph records (hand-made and from a real font), and a graphic's mesh rebuilt with its modifiers when
// marked dirty.
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Font.h"
#include "engine/ui/Mesh.h"
#include "engine/ui/MeshRebuild.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextGenerator.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using engine::TextGenerationSettings;
using engine::TextGenerator;

class GlyphQuadTest : public testsupport::EngineFixture {
protected:
    static TextGenerationSettings Box(float width) {
        TextGenerationSettings s;
        s.fontSize = 20;
        s.generationExtents = {width, 1000};
        s.pivot = {0, 1};  // origin at the top-left corner
        return s;
    }
};

TEST_F(GlyphQuadTest, OneQuadForEveryCodePointButMarkupLineBreaksAndTabs) {
    struct Case {
        const char* text;
        int quads;
    };
    const Case cases[] = {
        {"abc", 3},
        {"<b>a</b><color=#fff>b</color><i>c</i><size=30>d</size>", 4},
        {"a\nb\r\nc\td", 4},
        {"a<quad size=16 />b", 3},
        {"\xff\xfe", 2},                 // each invalid byte is one replacement character
        {"a\xe2\x80\x8d" "b", 3},        // a zero-width joiner is a code point too
        {"<nottag>", 8},
        {"", 0},
    };
    for (const Case& c : cases) {
        TextGenerator g;
        g.Populate(c.text, Box(0));
        EXPECT_EQ(g.characterCount(), c.quads) << c.text;
        EXPECT_EQ(g.verts().size(), static_cast<std::size_t>(c.quads) * 4) << c.text;
    }
}

TEST_F(GlyphQuadTest, CornersRunClockwiseFromTopLeftAndWrappingDropsNothing) {
    TextGenerator g;
    g.Populate("ab cd ef<quad size=16 />", Box(45));  // 11 px letters, 5 px spaces: three lines
    ASSERT_EQ(g.lineCount(), 3);
    ASSERT_EQ(g.characterCount(), 9);  // two spaces, six letters, one quad
    const auto& v = g.verts();
    for (int k = 0; k < g.characterCount(); ++k) {
        const auto &tl = v[4 * k].position, &tr = v[4 * k + 1].position, &br = v[4 * k + 2].position,
                   &bl = v[4 * k + 3].position;
        EXPECT_EQ(tl.y, tr.y);
        EXPECT_EQ(br.y, bl.y);
        EXPECT_EQ(tl.x, bl.x);
        EXPECT_EQ(tr.x, br.x);
        EXPECT_GE(tr.x, tl.x);
        EXPECT_GT(tl.y, bl.y);
    }
    EXPECT_FLOAT_EQ(v[0].position.x, 0);                   // "a" at the left edge
    EXPECT_FLOAT_EQ(v[4 * 3].position.x, 0);               // "c" starts the second line
    EXPECT_LT(v[4 * 3].position.y, v[0].position.y);
    // The quad: 16 x 16 standing on the third line's baseline, right after "ef".
    const auto& q = v[4 * 8];
    EXPECT_FLOAT_EQ(v[4 * 8 + 1].position.x - q.position.x, 16);
    EXPECT_FLOAT_EQ(q.position.y - v[4 * 8 + 3].position.y, 16);
    EXPECT_FLOAT_EQ(q.position.x, v[4 * 7 + 1].position.x);
}

TEST_F(GlyphQuadTest, FontGlyphRecordsGiveAdvancesAndBoxes) {
    auto font = std::make_shared<engine::Font>("Bitmap");
    engine::CharacterInfo a;
    a.index = 'A';
    a.minX = 2;
    a.maxX = 32;
    a.minY = -45;
    a.maxY = -5;
    a.advance = 40;
    a.uvTopLeft = {0.1f, 0.9f};
    font->SetCharacterInfo({a});
    TextGenerationSettings s = Box(0);
    s.font = font.get();
    TextGenerator g;
    g.Populate("AA", s);
    ASSERT_EQ(g.characterCount(), 2);
    EXPECT_FLOAT_EQ(g.verts()[4].position.x - g.verts()[0].position.x, 40);  // the record's advance
    EXPECT_FLOAT_EQ(g.verts()[1].position.x - g.verts()[0].position.x, 30);  // its box
    EXPECT_FLOAT_EQ(g.verts()[0].position.y - g.verts()[3].position.y, 40);
    EXPECT_EQ(g.verts()[0].uv0, (engine::Vector2{0.1f, 0.9f}));
    EXPECT_FLOAT_EQ(TextGenerator::GlyphAdvance('A', 20, font.get()), 40);  // records are drawn at their size
}

class CountingModifier : public engine::Component, public engine::IMeshModifier {
public:
    int calls = 0;
    void ModifyMesh(engine::VertexHelper& vh) override {
        ++calls;
        engine::UIVertex v;
        for (int i = 0; i < vh.currentVertCount(); ++i) {
            vh.PopulateUIVertex(v, i);
            v.color = engine::Color::red();
            vh.SetUIVertex(v, i);
        }
    }
};

TEST_F(GlyphQuadTest, AGraphicMarkedDirtyIsRebuiltOnceAFrameWithItsModifiers) {
    auto* go = engine::GameObject::CreateWith<engine::RectTransform>("label");
    auto* rt = static_cast<engine::RectTransform*>(go->transform());
    rt->SetSizeDelta({200, 50});
    auto* text = go->AddComponent<engine::Text>();
    auto* modifier = go->AddComponent<CountingModifier>();
    text->SetText("hello");
    text->SetText("hey");  // twice in one frame: one rebuild
    Step();
    EXPECT_EQ(modifier->calls, 1);
    ASSERT_EQ(text->mesh().vertices.size(), 12u);
    EXPECT_EQ(text->mesh().indices.size(), 18u);
    EXPECT_EQ(text->mesh().vertices[0].color, engine::Color::red());
    Step();
    EXPECT_EQ(modifier->calls, 1);  // nothing dirty
    text->SetText("hey");           // the same text marks nothing
    Step();
    EXPECT_EQ(modifier->calls, 1);
    go->SetActive(false);
    text->SetText("away");
    Step();
    EXPECT_EQ(modifier->calls, 1);  // inactive: waits for its activation
    go->SetActive(true);
    Step();
    EXPECT_EQ(modifier->calls, 2);
    EXPECT_EQ(text->mesh().vertices.size(), 16u);
}

TEST_F(GlyphQuadTest, TrianglesNamingMissingVerticesAreDropped) {
    engine::VertexHelper vh;
    vh.AddVert({});
    vh.AddVert({});
    vh.AddVert({});
    vh.AddTriangle(0, 1, 2);
    vh.AddTriangle(0, 1, 3);
    engine::Mesh mesh;
    vh.FillMesh(mesh);
    EXPECT_EQ(mesh.indices, (std::vector<int>{0, 1, 2}));
    std::vector<engine::UIVertex> stream;
    vh.GetUIVertexStream(stream);
    EXPECT_EQ(stream.size(), 3u);
}

TEST_F(GlyphQuadTest, ARealFontGivesItsAdvancesAndGlyphBoxes) {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    ASSERT_FALSE(bytes.str().empty()) << "fonts-dejavu-core is not installed (scripts/setup.sh)";
    temp_.Write("shipped/Resources/fonts/DejaVuSans.ttf", bytes.str());
    auto font = engine::Resources::Load<engine::Font>("fonts/DejaVuSans");
    ASSERT_TRUE(font);
    // 2048 units per em; ascender 1901, descender -483, no line gap; 'A' advances 1401 units.
    EXPECT_EQ(font->fontSize, 2048);
    EXPECT_FLOAT_EQ(font->lineHeight, (1901.0f + 483.0f) / 2048.0f);
    EXPECT_FLOAT_EQ(font->advances.at(U'A'), 1401.0f / 2048.0f);
    EXPECT_EQ(font->characterInfo().size(), font->advances.size());
    const engine::CharacterInfo* a = font->FindCharacterInfo(U'A');
    ASSERT_TRUE(a);
    EXPECT_EQ(a->advance, 1401);
    EXPECT_EQ(a->minX, 16);
    EXPECT_EQ(a->maxX, 1384);
    EXPECT_EQ(a->minY, 0);
    EXPECT_EQ(a->maxY, 1493);
    EXPECT_FALSE(font->FindCharacterInfo(U'\u65E5'));  // not in the font: the generator's own advance
    ASSERT_TRUE(font->FindCharacterInfo(U'\U0001F600'));  // beyond 16 bits: the format 12 map

    TextGenerationSettings s = Box(0);
    s.font = font.get();
    TextGenerator g;
    g.Populate("AA", s);
    ASSERT_EQ(g.verts().size(), 8u);
    const float unit = 20.0f / 2048.0f;
    EXPECT_NEAR(g.verts()[4].position.x - g.verts()[0].position.x, 1401 * unit, 1e-4);  // the advance
    EXPECT_NEAR(g.verts()[1].position.x - g.verts()[0].position.x, 1368 * unit, 1e-4);  // the box
    EXPECT_NEAR(g.verts()[0].position.y - g.verts()[3].position.y, 1493 * unit, 1e-4);
}

}  // namespace
