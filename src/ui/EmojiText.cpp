// The rich text element: parser choice, the mesh with pictures and link rectangles, clicks on links, and
// its two layers.
#include "ui/EmojiText.h"

#include "engine/assets/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Material.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <exception>
#include <ostream>
#include <stdexcept>

namespace bingo {

namespace {

using engine::UIVertex;
using engine::Vector2;
using engine::Vector3;

// An axis-aligned box in the plane, grown point by point.
struct Box {
    Vector2 min, max;
    // Starts with zero size, so centerX equals the point's x until another point is added.
    explicit Box(Vector3 p) : min{p.x, p.y}, max{p.x, p.y} {}
    float centerX() const { return (min.x + max.x) / 2; }
    void Encapsulate(Vector3 p) {
        min = {std::min(min.x, p.x), std::min(min.y, p.y)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y)};
    }
    engine::Rect rect() const { return {min.x, min.y, max.x - min.x, max.y - min.y}; }
};

// The index is signed so that a negative result of the glyph arithmetic can be reported as it is.
[[noreturn]] void OutOfRange(long long index, std::size_t count) {
    throw std::out_of_range("EmojiText: vertex " + std::to_string(index) + " is outside the mesh of " +
                            std::to_string(count) + " vertices");
}

}  // namespace

// ---- EmojiTextSprite -----------------------------------------------------------------------------------

std::shared_ptr<engine::Sprite> EmojiTextSprite::GetSpriteByName(const std::string& name) const {
    return EmojiAtlas ? EmojiAtlas->GetSprite(name) : nullptr;
}

void EmojiTextSprite::SetVertices(std::vector<UIVertex> vertices) {
    _vertices = std::move(vertices);
    SetVerticesDirty();
}

std::shared_ptr<engine::Texture2D> EmojiTextSprite::mainTexture() const {
    if (EmojiAtlas) {
        if (auto sprite = EmojiAtlas->GetSprite(AnySpriteName)) return sprite->texture();
    }
    return whiteTexture();
}

void EmojiTextSprite::OnPopulateMesh(engine::VertexHelper& vh) {
    vh.Clear();
    if (!_vertices) return;
    const std::vector<UIVertex>& v = *_vertices;
    // Vertices come in groups of four, and an incomplete group at the end is dropped. With 8
    // vertices the second group starts at 4 and gives triangles 4, 5, 6 and 6, 7, 4, which share
    // one diagonal.
    for (std::size_t i = 0; i + 3 < v.size(); i += 4) {
        const int start = vh.currentVertCount();
        for (std::size_t k = 0; k < 4; ++k) vh.AddVert(v[i + k]);
        vh.AddTriangle(start, start + 1, start + 2);
        vh.AddTriangle(start + 2, start + 3, start);
    }
}

// ---- EmojiTextHref -------------------------------------------------------------------------------------

void EmojiTextHref::SetHrefInfoAndLineHeight(std::vector<HrefInfo> hrefInfos, float underLineHeight) {
    _hrefInfos = std::move(hrefInfos);
    _underLineHeight = underLineHeight;
    SetVerticesDirty();
}

void EmojiTextHref::OnPopulateMesh(engine::VertexHelper& vh) {
    vh.Clear();
    if (!_hrefInfos) return;
    const engine::Color red = engine::Color::red();
    for (const HrefInfo& info : *_hrefInfos) {
        for (const engine::Rect& r : info.ClickRects) {
            // The click rectangle gives the position and width, but its height is replaced, so the
            // result is a strip along the lower edge. A rectangle at y 10 with height 30 and an
            // underline height of 2 is drawn from 10 to 12.
            const float x = r.x, y = r.y, w = r.width, h = _underLineHeight;
            const UIVertex quad[4] = {
                UIVertex::At({x, y, 0}, red, {0, 0}),
                UIVertex::At({x + w, y, 0}, red, {0, 1}),
                UIVertex::At({x + w, y + h, 0}, red, {1, 1}),
                UIVertex::At({x, y + h, 0}, red, {1, 0}),
            };
            vh.AddUIVertexQuad(quad);
        }
    }
}

// ---- EmojiText -----------------------------------------------------------------------------------------

EmojiText::EmojiText(const EmojiText& other)
    : engine::IEventSystemHandler(other),
      Cloneable<EmojiText, engine::Text>(other),
      engine::IPointerClickHandler(other),
      m_OnHrefClick(other.m_OnHrefClick),
      _hrefActionDic(other._hrefActionDic),
      _oldVersionTagParser(other._oldVersionTagParser),
      _newVersionTagParser(other._newVersionTagParser) {
    // The selected parser is a pointer into the object itself, so it must be aimed at this copy's
    // own parser; a plain copy would point into the source and dangle once that is destroyed. A
    // null choice stays null and is made on first use. The generator and layer handles are left at
    // their defaults, so the copy finds its own layers.
    if (other._curentTagParser == &other._oldVersionTagParser) _curentTagParser = &_oldVersionTagParser;
    if (other._curentTagParser == &other._newVersionTagParser) _curentTagParser = &_newVersionTagParser;
}

EmojiTextSprite* EmojiText::emojiSpriteComp() {
    // The search runs once, and only after a game object exists, so earlier calls do not use it
    // up. A null result is remembered too: a layer added after the search is not picked up.
    if (!layersLookedUp_ && gameObject()) {
        layersLookedUp_ = true;
        _emojiSpriteComp = gameObject()->GetComponentInChildren<EmojiTextSprite>(true);
        _emojiTextHrefComp = gameObject()->GetComponentInChildren<EmojiTextHref>(true);
    }
    return _emojiSpriteComp.get();
}

EmojiTextHref* EmojiText::emojiTextHrefComp() {
    // Called for its side effect: the one search fills both layer handles.
    emojiSpriteComp();
    return _emojiTextHrefComp.get();
}

void EmojiText::SetVerticesDirty() {
    Text::SetVerticesDirty();
    if (auto* s = emojiSpriteComp()) s->SetVerticesDirty();
    if (auto* h = emojiTextHrefComp()) h->SetVerticesDirty();
}

void EmojiText::SetLayoutDirty() {
    Text::SetLayoutDirty();
    if (auto* s = emojiSpriteComp()) s->SetLayoutDirty();
    if (auto* h = emojiTextHrefComp()) h->SetLayoutDirty();
}

float EmojiText::pixelsPerUnit() const {
    const engine::Canvas* c = canvas();
    const float f = c ? c->scaleFactor() : 1.0f;
    // Callers divide by this value, so a zero or negative canvas scale falls back to 1.
    return f > 0 ? f : 1.0f;
}

engine::TextGenerator& EmojiText::TextCache() {
    if (!m_TextCache) m_TextCache = std::make_shared<engine::TextGenerator>();
    return *m_TextCache;
}

void EmojiText::UseParser(ITagParser* parser) { _curentTagParser = parser; }

bool EmojiText::CheckIsNewCalculateWay() {
    if (!_curentTagParser) return false;
    const std::string display = _curentTagParser->ActuallyText();
    const engine::RectTransform* rt = rectTransform();
    const Vector2 size = rt ? rt->rect().size() : Vector2{};
    engine::TextGenerator& g = TextCache();
    // This overwrites the generator shared with OnPopulateMesh, which is why that method populates
    // it again before reading glyphs.
    g.Populate(display, GetGenerationSettings(size * pixelsPerUnit()));
    const auto breaks = std::count_if(display.begin(), display.end(), [](char c) { return c == '\r' || c == '\n'; });
    // A text with one line break should lay out as two lines; if the generator reports three, a
    // line was wrapped automatically and the answer is false.
    return static_cast<long long>(breaks) + 1 == g.lineCount();
}

// The glyph rule is exact for this generator, wrapped or not (wrapping drops no glyph), so every text
// takes it; the character rule would put pictures and links on the wrong glyphs of a wrapped text.
void EmojiText::ChooseParser() {
    // Parses again only when the parser's input differs from the element's text, so a parser
    // already fed by SetText keeps its current result.
    if (_newVersionTagParser.InputText() != text()) _newVersionTagParser.SetInputText(text());
    UseParser(&_newVersionTagParser);
}

void EmojiText::SetText(std::string value) {
    if (value.empty()) {
        if (text().empty()) return;
        Text::SetText(std::string());
        // What is drawn and measured is the parser's display text, not the base text, so the
        // parser must be emptied as well or the old text would stay visible.
        if (_curentTagParser) _curentTagParser->SetInputText(std::string());
        return;
    }
    if (value == text()) return;
    // The parser is fed before the base text changes, so whatever the dirty marking sets off
    // already finds the new display text.
    _newVersionTagParser.SetInputText(value);
    UseParser(&_newVersionTagParser);
    Text::SetText(std::move(value));  // marks the vertices and the layout dirty
}

void EmojiText::AddClickListener(std::int32_t eventId, HrefAction callback) {
    _hrefActionDic[eventId] = std::move(callback);
}

float EmojiText::preferredWidth() const {
    // Layout may ask for a size before any text was set, so the parser is chosen lazily even from
    // this const method.
    if (!_curentTagParser) const_cast<EmojiText*>(this)->ChooseParser();
    return engine::TextGenerator::GetPreferredWidth(_curentTagParser->ActuallyText(), GetGenerationSettings({})) /
           pixelsPerUnit();
}

float EmojiText::preferredHeight() const {
    if (!_curentTagParser) const_cast<EmojiText*>(this)->ChooseParser();
    const engine::RectTransform* rt = rectTransform();
    // The width is scaled up to pixels for the generator and the resulting height is scaled back.
    // With a scale of 2, a width of 200 is measured at 400, and a height of 60 pixels comes back
    // as 30 units.
    const float width = rt ? rt->rect().width * pixelsPerUnit() : 0.0f;
    return engine::TextGenerator::GetPreferredHeight(_curentTagParser->ActuallyText(),
                                                     GetGenerationSettings({width, 0})) /
           pixelsPerUnit();
}

void EmojiText::OnPopulateMesh(engine::VertexHelper& vh) {
    vh.Clear();
    if (!_curentTagParser) ChooseParser();
    const engine::RectTransform* rt = rectTransform();
    const float ppu = pixelsPerUnit();
    const Vector2 size = rt ? rt->rect().size() : Vector2{};
    engine::TextGenerator& g = TextCache();
    g.Populate(_curentTagParser->ActuallyText(), GetGenerationSettings(size * ppu));
    const std::vector<UIVertex>& glyphs = g.verts();
    const float unitsPerPixel = 1.0f / ppu;
    for (std::size_t i = 0; i + 3 < glyphs.size(); i += 4) {
        for (std::size_t k = 0; k < 4; ++k) {
            m_TempVerts[k] = glyphs[i + k];
            // The generator worked in pixels; the mesh, the pictures and the click rectangles all
            // use local units.
            m_TempVerts[k].position = m_TempVerts[k].position * unitsPerPixel;
        }
        vh.AddUIVertexQuad(m_TempVerts);
    }
    // Pictures and links are placed from the scaled vertices in the helper, not from the
    // generator's own, so they line up with the drawn glyphs.
    const std::vector<UIVertex>& verts = vh.vertices();
    // The glyphs are already in the mesh here, so a bad tag costs pictures or links but not the
    // text. A throw from DrawSprite also skips DrawHref, leaving the click rectangles as they
    // were.
    try {
        DrawSprite(verts);
        DrawHref(verts);
    } catch (const std::exception& e) {
        engine::Log::Error(e.what());
    }
}

void EmojiText::DrawSprite(const std::vector<UIVertex>& verts) {
    EmojiTextSprite* layer = emojiSpriteComp();
    if (!layer || !layer->HasSpriteAtlas()) return;
    std::vector<UIVertex> list;
    const engine::Color c = color();
    for (const EmojiInfo& info : _curentTagParser->EmojiInfos()) {
        const auto sprite = layer->GetSpriteByName(info.EmojiName);
        if (!sprite) throw std::runtime_error("图集里无法找到指定name:" + info.EmojiName + "的sprite");
        // Each glyph has four vertices, and offset 3 picks the corner from which the picture
        // extends right and up. Index 5 with LineCount 1 gives 4 * (5 - 1) + 3 = 19. The
        // subtraction can go negative, hence the check at both ends.
        const long long at = 4LL * (static_cast<long long>(info.Index) - info.LineCount) + 3;
        if (at < 0 || at >= static_cast<long long>(verts.size())) OutOfRange(at, verts.size());
        const Vector3 anchor = verts[static_cast<std::size_t>(at)].position;
        const engine::Vector4 uv = engine::GetOuterUV(*sprite);
        list.push_back(UIVertex::At(anchor, c, {uv.x, uv.y}));
        list.push_back(UIVertex::At(anchor + Vector3{0, info.Size.y, 0}, c, {uv.x, uv.w}));
        list.push_back(UIVertex::At(anchor + Vector3{info.Size.x, info.Size.y, 0}, c, {uv.z, uv.w}));
        list.push_back(UIVertex::At(anchor + Vector3{info.Size.x, 0, 0}, c, {uv.z, uv.y}));
    }
    // Reached only when each picture was resolved, so a throw above leaves the layer with its
    // previous quads. A text without pictures hands over an empty list, which clears the old ones.
    layer->SetVertices(std::move(list));
}

void EmojiText::DrawHref(const std::vector<UIVertex>& verts) {
    const long long count = static_cast<long long>(verts.size());
    // Taken by reference: the rectangles are stored in the parser's own records, where
    // OnPointerClick reads them. They are cleared first so that rebuilds do not pile up old areas.
    for (HrefInfo& info : _curentTagParser->HrefInfos()) {
        info.ClickRects.clear();
        // First vertex of the link's first glyph: Index 3 with LineCount 0 gives 12.
        const long long a = 4LL * (static_cast<long long>(info.Index) - info.LineCount);
        if (a < 0 || a >= count) OutOfRange(a, verts.size());
        if (info.StrCount < 1) OutOfRange(a - 2, verts.size());  // an empty link has no last character
        // The box begins as a single corner. For a link of one character the loop does not run,
        // and the step after it supplies the opposite corner.
        Box box(verts[static_cast<std::size_t>(a)].position);
        for (long long i = 1; i < info.StrCount; ++i) {
            const long long first = a + 4 * i;
            if (first >= count) break;
            const Vector3 p = verts[static_cast<std::size_t>(first)].position;
            // A glyph that starts left of the box's centre is taken as the beginning of a new row.
            // With a box from x 0 to 100 the centre is 50: a glyph at 102 widens the box, while
            // one at 0 closes it and opens another. A wrapped link therefore gets one rectangle
            // for each row found.
            if (p.x < box.centerX()) {
                info.ClickRects.push_back(box.rect());
                box = Box(p);
            } else {
                const long long bottomRight = first + 2;
                // A link that claims more characters than the mesh holds ends at the last glyph
                // available instead of failing.
                if (bottomRight >= count) break;
                box.Encapsulate(verts[static_cast<std::size_t>(bottomRight)].position);
            }
        }
        // Opposite corner of the last glyph: with a = 12 and StrCount 4 it is 12 + 12 + 2 = 26.
        // This gives size to a box whose last row holds just one glyph; for a glyph already
        // included it changes nothing.
        const long long last = a + 4LL * (info.StrCount - 1) + 2;
        if (last < count) box.Encapsulate(verts[static_cast<std::size_t>(last)].position);
        info.ClickRects.push_back(box.rect());
    }
}

void EmojiText::OnPointerClick(engine::PointerEventData& e) {
    if (!_curentTagParser) return;
    Vector2 local;
    // Click rectangles are in the element's local space, so the screen point has to be converted
    // before comparing.
    if (!engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(rectTransform(), e.position, local)) return;
    // A callback may set a new text: walk a copy.
    const std::vector<HrefInfo> links = _curentTagParser->HrefInfos();
    // A callback may destroy this element, so the weak handle is tested before members are touched
    // again.
    const engine::Ref<EmojiText> self(this);
    for (const HrefInfo& info : links) {
        for (const engine::Rect& r : info.ClickRects) {
            if (!self) return;
            const bool inside = local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
            if (!inside) continue;
            const auto it = _hrefActionDic.find(info.EventId);
            if (it != _hrefActionDic.end() && it->second) {
                // Copied because the callback may replace its own entry in the map, which would
                // destroy the function while it runs.
                const HrefAction action = it->second;
                try {
                    action(std::to_string(info.EventId));
                } catch (const std::exception& ex) {
                    engine::Log::Exception(std::string("EmojiText link callback: ") + ex.what());
                }
            }
            // Runs even when no callback is registered or the callback threw. Event 7 passes "7"
            // to the callback, while listeners here get the link's text.
            if (self) m_OnHrefClick.Invoke(info.hrefString);
        }
    }
}


// ---- View template types -------------------------------------------------------------------------------

namespace {

template <class T>
void GraphicFields(engine::ComponentTypes::Fields<T>& t) {
    t.template Field<engine::Color>("color", [](T& c, engine::Color v) { c.SetColor(v); });
    t.template Field<bool>("raycastTarget", [](T& c, bool v) { c.raycastTarget = v; });
}

// Initialising this constant registers the three types; the returned true only gives it a value.
[[maybe_unused]] const bool kEmojiTypes = [] {
    engine::ComponentTypes::Define<EmojiTextSprite>("EmojiTextSprite", [](auto& t) {
        GraphicFields(t);
        t.template Member<std::shared_ptr<engine::SpriteAtlas>>("EmojiAtlas", &EmojiTextSprite::EmojiAtlas);
        t.template Member<std::string>("AnySpriteName", &EmojiTextSprite::AnySpriteName);
    });
    engine::ComponentTypes::Define<EmojiTextHref>("EmojiTextHref", [](auto& t) { GraphicFields(t); });
    engine::ComponentTypes::Define<EmojiText>("EmojiText", [](auto& t) {
        GraphicFields(t);
        t.template Field<int>("fontSize", [](EmojiText& c, int v) { c.SetFontSize(v); });
        t.template Field<std::shared_ptr<engine::Font>>("font", [](EmojiText& c, auto f) { c.SetFont(std::move(f)); });
        t.template Enum<engine::HorizontalWrapMode>("horizontalOverflow",
                                                    {{"Wrap", engine::HorizontalWrapMode::Wrap},
                                                     {"Overflow", engine::HorizontalWrapMode::Overflow}},
                                                    &EmojiText::horizontalOverflow);
        t.template Member<bool>("supportRichText", &EmojiText::supportRichText);
        // Goes through SetText so that text from a template is parsed for tags just like text set
        // by code.
        t.template Field<std::string>("text", [](EmojiText& c, std::string v) { c.SetText(std::move(v)); });
        t.Custom("onHrefClick", [](EmojiText& c, const nlohmann::json& v, const engine::TemplateContext& ctx) {
            return c.onHrefClick().persistentCalls.ReadTemplate(c.gameObject(), v, ctx);
        });
    });
    return true;
}();

}  // namespace

}  // namespace bingo
