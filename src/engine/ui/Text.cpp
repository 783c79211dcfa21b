// Text elements: the string, font and layout settings, measured by the TextGenerator in the rectangle.
#include "engine/ui/Text.h"

#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <ostream>

namespace engine {

// Holds a string with its font settings and turns them into lines, glyph quads and preferred
// sizes. Setters that change something mark the graphic dirty; the mesh step then lays the text
// out in the present rectangle and copies the quads. Preferred sizes are measured apart from the
// kept generator, so asking for them leaves its layout alone.
void Text::SetText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    SetAllDirty();
}

const std::shared_ptr<Font>& Text::font() const { return font_ ? font_ : Font::Default(); }

void Text::SetFont(std::shared_ptr<Font> font) {
    font_ = std::move(font);
    SetAllDirty();
}

void Text::SetFontSize(int size) {
    fontSize_ = std::max(size, 1);
    SetAllDirty();
}

TextGenerationSettings Text::GetGenerationSettings(Vector2 extents) const {
    TextGenerationSettings s;
    // A bare pointer: the settings do not keep the font alive, so they must not outlast it.
    s.font = font().get();
    s.fontSize = fontSize_;
    s.lineSpacing = lineSpacing;
    s.richText = supportRichText;
    s.textAnchor = alignment;
    s.horizontalOverflow = horizontalOverflow;
    s.verticalOverflow = verticalOverflow;
    s.generationExtents = extents;
    s.resizeTextForBestFit = resizeTextForBestFit;
    s.resizeTextMinSize = resizeTextMinSize;
    s.resizeTextMaxSize = resizeTextMaxSize;
    const RectTransform* rt = rectTransform();
    s.pivot = rt ? rt->pivot() : Vector2{0.5f, 0.5f};
    s.color = color();
    return s;
}

namespace {
Vector2 Extents(const Text& t) {
    const RectTransform* rt = t.rectTransform();
    return rt ? rt->rect().size() : Vector2{};
}
}  // namespace

const TextGenerator& Text::cachedTextGenerator() const {
    // Laid out anew on each call, so directly changed public fields count at once. A reference
    // from an earlier call then shows the new layout.
    generator_.Populate(text_, GetGenerationSettings(Extents(*this)));
    return generator_;
}

void Text::OnPopulateMesh(VertexHelper& vh) {
    vh.Clear();
    const TextGenerator& g = cachedTextGenerator();
    const std::vector<UIVertex>& verts = g.verts();
    // Vertices come in fours, one quad a glyph.
    for (std::size_t i = 0; i + 3 < verts.size(); i += 4) {
        const UIVertex quad[4] = {verts[i], verts[i + 1], verts[i + 2], verts[i + 3]};
        vh.AddUIVertexQuad(quad);
    }
}

float Text::preferredWidth() const {
    return TextGenerator::GetPreferredWidth(text_, GetGenerationSettings(Vector2{}));
}

float Text::preferredHeight() const {
    // Only the width matters; the height limit is lifted by GetPreferredHeight.
    return TextGenerator::GetPreferredHeight(text_, GetGenerationSettings(Vector2{Extents(*this).x, 0}));
}

void Text::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    // With both anchors together, the size delta is the size itself.
    rt->SetAnchorMax(rt->anchorMin());
    const float w = preferredWidth();
    // The width must be set first, since preferredHeight() wraps at the rectangle's present width.
    rt->SetSizeDelta({w, rt->sizeDelta().y});
    rt->SetSizeDelta({w, preferredHeight()});
}

void Text::Dump(std::ostream& out) const {
    out << " text=\"";
    for (char c : text_) {
        if (c == '\n') {
            out << "\\n";
        } else if (c == '"') {
            out << "\\\"";
        } else {
            out << c;
        }
    }
    out << "\" size=" << fontSize_;
    DumpColor(out);
}

}  // namespace engine
