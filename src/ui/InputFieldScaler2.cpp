// The input field scaler: text measures, the field and content sizes on each edit, and the edited-line
// comparison the scripts ask for.
#include "ui/InputFieldScaler2.h"

#include "engine/assets/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace bingo {

using engine::RectTransform;
using engine::Vector2;

namespace {

// Sizes an input field to its text and keeps the scroll view around it at the end of the content.
// OnEnable subscribes to the field's edits, and OnValueChanged applies the preferred sizes the
// layout utility reports to the field and the scroll content. The preferred sizes computed here
// combine a text measure with cached offsets, and the width also depends on the originalSize that
// Awake records. Separately, RefreshTablePostion compares a text line by line with the one before
// it and notes the edited line.
[[maybe_unused]] const bool kInputFieldScaler2Type =
    engine::ComponentTypes::Define<InputFieldScaler2>("InputFieldScaler2", [](auto& t) {
        t.template Reference<engine::ScrollRect>("scrollRect", &InputFieldScaler2::scrollRect);
        t.Member("fontSize", &InputFieldScaler2::fontSize);
        t.Member("fixedWidth", &InputFieldScaler2::fixedWidth);
        t.Member("keepInitWidthSize", &InputFieldScaler2::keepInitWidthSize);
        t.Member("priority", &InputFieldScaler2::priority);
    });

std::vector<std::string> SplitLines(const std::string& s) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Runs one step past the last character so that the final line is stored too: "a\nb\n" gives
    // "a", "b" and an empty line, and an empty text gives one empty line.
    for (std::size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == '\n') {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

}  // namespace

// Copies the settings only. The cached component references, measured offsets, subscription and
// line arrays are left out, so a clone looks up its own components and subscribes for itself.
InputFieldScaler2::InputFieldScaler2(const InputFieldScaler2& other)
    : engine::Cloneable<InputFieldScaler2>(other),
      scrollRect(other.scrollRect),
      fontSize(other.fontSize),
      fixedWidth(other.fixedWidth),
      keepInitWidthSize(other.keepInitWidthSize),
      priority(other.priority) {}

// Looked up on first use and again as long as the reference is empty. The result is null on an
// object without an input field, so callers test it.
engine::InputField* InputFieldScaler2::inputField() const {
    if (!_inputField) _inputField = GetComponent<engine::InputField>();
    return _inputField.get();
}

engine::Text* InputFieldScaler2::textComponent() const {
    engine::InputField* f = inputField();
    return f ? f->textComponent.get() : nullptr;
}

std::string InputFieldScaler2::text() const {
    engine::InputField* f = inputField();
    return f ? f->text() : std::string();
}

RectTransform* InputFieldScaler2::rectTransform() const {
    if (!m_Rect) m_Rect = dynamic_cast<RectTransform*>(transform());
    return m_Rect.get();
}

// Created on the first measure and reused for the later ones.
engine::TextGenerator& InputFieldScaler2::generatorForLayout() const {
    if (!_generatorForLayout) _generatorForLayout.emplace();
    return *_generatorForLayout;
}

engine::TextGenerationSettings InputFieldScaler2::GetTextGenerationSettings(Vector2 extents) const {
    engine::Text* t = textComponent();
    // The measures count every line, so generating outside the box is the generator's own behaviour.
    return t ? t->GetGenerationSettings(extents) : engine::TextGenerationSettings{};
}

// Measures the field's current text, its height or its width as the flag says; without a text
// component the result is 0.
float InputFieldScaler2::Measure(bool height, Vector2 extents) const {
    if (!textComponent()) return 0;
    const engine::TextGenerationSettings settings = GetTextGenerationSettings(extents);
    const std::string s = text();
    generatorForLayout().Populate(s, settings);
    // Texts are laid out at one pixel a unit.
    return height ? engine::TextGenerator::GetPreferredHeight(s, settings)
                  : engine::TextGenerator::GetPreferredWidth(s, settings);
}

float InputFieldScaler2::offsetTextComponentLeftRingt() const {
    // Zero doubles as "not measured yet", so a result of 0 is worked out again on the next call,
    // while any other value is kept.
    if (_offsetTextComponentLeftRingt == 0) {
        RectTransform* own = rectTransform();
        engine::Text* t = textComponent();
        RectTransform* tr = t ? t->rectTransform() : nullptr;
        if (own && tr) {
            const auto a = own->GetWorldCorners();
            const auto b = tr->GetWorldCorners();
            // Adds the horizontal gaps between the field and its text at two opposite corners: a
            // field from 0 to 200 with text from 10 to 190 gives 10 + 10 = 20.
            _offsetTextComponentLeftRingt = std::fabs(a[0].x - b[0].x) + std::fabs(a[2].x - b[2].x);
        }
    }
    return _offsetTextComponentLeftRingt;
}

float InputFieldScaler2::offsetHeight() const {
    // Taken from the text present at the first non-zero measure and then kept, so later edits do
    // not change it.
    if (_offsetHeight == 0) _offsetHeight = Measure(true, {0, 0});
    return _offsetHeight;
}

float InputFieldScaler2::preferredWidth() const {
    if (fixedWidth) return originalSize.x;
    const float measured = Measure(false, {0, 0}) + offsetTextComponentLeftRingt();
    // With originalSize.x 300 and a measure of 220 including the gaps, keepInitWidthSize gives 300
    // and otherwise the field shrinks to 220.
    return keepInitWidthSize ? std::max(originalSize.x, measured) : measured;
}

float InputFieldScaler2::preferredHeight() const {
    engine::Text* t = textComponent();
    RectTransform* tr = t ? t->rectTransform() : nullptr;
    // The text's own width goes into the measure, so the height is the one needed at that width.
    const float width = tr ? tr->rect().width : 0;
    return Measure(true, {width, 0}) + offsetHeight();
}

void InputFieldScaler2::Awake() {
    if (engine::Text* t = textComponent()) t->SetFontSize(50);
    if (engine::InputField* f = inputField()) {
        if (auto* placeholder = dynamic_cast<engine::Text*>(f->placeholder.get())) placeholder->SetFontSize(50);
        // A fixed width leaves only the height to grow, so line feeds are allowed; otherwise the
        // text stays on one line and the field grows sideways.
        f->lineType = fixedWidth ? engine::InputField::LineType::MultiLineNewline : engine::InputField::LineType::SingleLine;
    }
    RectTransform* own = rectTransform();
    if (!own) return;
    // Recorded before the next call resizes the field, because preferredWidth needs the width it
    // was laid out with.
    originalSize = own->rect().size();
    own->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 0, engine::LayoutUtility::GetPreferredHeight(own));
}

void InputFieldScaler2::OnEnable() {
    engine::InputField* f = inputField();
    if (!f) return;
    // The listener holds a reference instead of a bare this and tests it on each call, so an edit
    // reported after the component is gone does nothing.
    engine::Ref<InputFieldScaler2> self(this);
    subscription_ = f->onValueChanged.AddListener([self](const std::string& s) {
        if (InputFieldScaler2* c = self.get()) c->OnValueChanged(s);
    });
    // Remembered so that OnDisable removes the listener from the very field it was added to.
    subscribedTo_ = f;
}

void InputFieldScaler2::OnDisable() {
    if (engine::InputField* f = subscribedTo_.get(); f && subscription_) f->onValueChanged.RemoveListener(subscription_);
    subscription_ = 0;
    subscribedTo_ = nullptr;
}

// The passed text is not needed, since the measures read the field itself. Runs on each reported
// edit; without a scroll view only the field is resized.
void InputFieldScaler2::OnValueChanged(const std::string&) {
    RectTransform* own = rectTransform();
    if (!own) return;
    const float h = engine::LayoutUtility::GetPreferredHeight(own);
    engine::ScrollRect* sr = scrollRect.get();
    auto* view = sr ? dynamic_cast<RectTransform*>(sr->transform()) : nullptr;
    const float v = view ? view->rect().height : 0;
    if (!fixedWidth) {
        own->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, engine::LayoutUtility::GetPreferredWidth(own));
    }
    if (sr && sr->content) sr->content->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 1, h);
    own->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 0, h);
    // Scrolls only when the content no longer fits, such as a height of 600 in a view of 400. The
    // first forced update lets the layout take in the new sizes before the scroll position is set,
    // and the second applies that position; 0 is the bottom end.
    if (sr && h > v) {
        engine::Canvas::ForceUpdateCanvases();
        sr->SetVerticalNormalizedPosition(0);
        engine::Canvas::ForceUpdateCanvases();
    }
}

void InputFieldScaler2::RefreshTablePostion(const std::string& str, float tableH, float scrollContentH) {
    codeArr = std::make_shared<std::vector<std::string>>(SplitLines(str));
    // Both arrays are dereferenced here, so lastDataArray must already point to a list. An
    // unchanged text returns early and keeps the remembered lines.
    if (isTheSame(*lastDataArray, *codeArr)) return;
    engine::ScrollRect* sr = scrollRect.get();
    const float contentY = sr && sr->content ? sr->content->position().y : 0;
    if (scrollContentH - contentY > tableH) lastDataArray->clear();
    lastDataArray = codeArr;
}

// Stops at the first differing line and stores its zero-based index: a, b, c against a, x, c sets
// editCodeIndex to 1. Lists of different length return before the comparison, and equal ones run
// through it, so both leave the earlier index in place.
bool InputFieldScaler2::isTheSame(const std::vector<std::string>& oldArr, const std::vector<std::string>& newArr) {
    if (oldArr.size() != newArr.size()) return false;
    for (std::size_t i = 0; i < oldArr.size(); ++i) {
        if (oldArr[i] != newArr[i]) {
            editCodeIndex = static_cast<std::int32_t>(i);
            return false;
        }
    }
    return true;
}

// The copy constructor took over the source's scroll view; the clone map turns that reference into
// the one the clone should use.
void InputFieldScaler2::RemapReferences(const engine::CloneMap& map) { scrollRect = map.Map(scrollRect); }

void InputFieldScaler2::Dump(std::ostream& out) const { out << " editCodeIndex=" << editCodeIndex; }

}  // namespace bingo
