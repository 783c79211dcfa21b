// engine::Text: a graphic that shows a string in a font. Its metrics (preferred width and height, line
// count) come from the deterministic TextGenerator, laid out in the object's rectangle.
#pragma once

#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TextGenerator.h"

#include <memory>
#include <string>

namespace engine {

class Font;

// A layout element of priority 0: its preferred sizes; no min or flexible opinion beyond 0 and none.
class Text : public Cloneable<Text, Graphic>, public ILayoutElement {
public:
    Text() = default;
    Text(const Text&) = default;

    const std::string& text() const { return text_; }
    virtual void SetText(std::string text);

    const std::shared_ptr<Font>& font() const;  // Font::Default() when none is set
    void SetFont(std::shared_ptr<Font> font);
    int fontSize() const { return fontSize_; }
    void SetFontSize(int size);  // at least 1

    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    float lineSpacing = 1.0f;
    bool supportRichText = true;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;
    bool alignByGeometry = false;

    // Settings for a box of that size (the rectangle's size for the element's own layout).
    TextGenerationSettings GetGenerationSettings(Vector2 extents) const;
    // The text laid out in the present rectangle.
    const TextGenerator& cachedTextGenerator() const;
    // Without wrapping: the widest explicit line.
    float preferredWidth() const override;
    // Wrapped at the rectangle's width (when wrapping), without truncation.
    float preferredHeight() const override;
    float minWidth() const override { return 0; }
    float flexibleWidth() const override { return -1; }
    float minHeight() const override { return 0; }
    float flexibleHeight() const override { return -1; }
    int layoutPriority() const override { return 0; }
    int lineCount() const { return cachedTextGenerator().lineCount(); }

    // Sets the rectangle to the preferred size.
    void SetNativeSize() override;
    void Dump(std::ostream& out) const override;

protected:
    // The glyph quads of the text laid out in the rectangle.
    void OnPopulateMesh(VertexHelper& vh) override;

private:
    std::string text_;
    std::shared_ptr<Font> font_;
    int fontSize_ = 14;
    mutable TextGenerator generator_;
};

}  // namespace engine
