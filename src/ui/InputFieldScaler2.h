// InputFieldScaler2: sits beside a text input field inside a scroll view and makes the field as tall as
// its text (and, unless the width is fixed, as wide), keeps the scroll view's content as tall as the
// field, scrolls to the bottom when the text outgrows the view, and records which line of a multi-line
// text the scripts last saw change. It is a layout element of its object, so the layout system reads its
// preferred sizes. It subscribes to the field's edits while active. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TextGenerator.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class InputField;
class RectTransform;
class ScrollRect;
class Text;
}  // namespace engine

namespace bingo {

class InputFieldScaler2 : public engine::Cloneable<InputFieldScaler2>, public engine::ILayoutElement {
public:
    InputFieldScaler2() { SetReceivesUpdates(false); }
    // A copy keeps the settings; measures and subscriptions are its own.
    InputFieldScaler2(const InputFieldScaler2& other);

    engine::Ref<engine::ScrollRect> scrollRect;
    // Lists shared by reference, as the scripts hold them: emptying the last data empties it for every
    // holder.
    std::shared_ptr<std::vector<std::string>> codeArr;
    std::shared_ptr<std::vector<std::string>> lastDataArray = std::make_shared<std::vector<std::string>>();
    std::int32_t editCodeIndex = 0;
    engine::Vector2 originalSize;
    std::int32_t fontSize = 40;
    bool fixedWidth = true;
    bool keepInitWidthSize = true;
    std::int32_t priority = 1;

    // Filled at first use.
    engine::InputField* inputField() const;
    float offsetHeight() const;
    float offsetTextComponentLeftRingt() const;
    engine::TextGenerator& generatorForLayout() const;
    engine::Text* textComponent() const;
    std::string text() const;
    engine::RectTransform* rectTransform() const;

    // The layout-element contract.
    float minWidth() const override { return -1; }
    float flexibleWidth() const override { return -1; }
    float minHeight() const override { return -1; }
    float flexibleHeight() const override { return -1; }
    int layoutPriority() const override { return priority; }
    float preferredWidth() const override;
    float preferredHeight() const override;
    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}

    void OnValueChanged(const std::string& text);
    void RefreshTablePostion(const std::string& str, float tableH, float scrollContentH);
    bool isTheSame(const std::vector<std::string>& oldArr, const std::vector<std::string>& newArr);
    engine::TextGenerationSettings GetTextGenerationSettings(engine::Vector2 extents) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void RemapReferences(const engine::CloneMap& map) override;
    void Dump(std::ostream& out) const override;

private:
    // The generator's preferred width or height of the field's text for the extents.
    float Measure(bool height, engine::Vector2 extents) const;

    // Caches filled at first use, also from the layout system's const reads.
    mutable engine::Ref<engine::RectTransform> m_Rect;
    mutable engine::Ref<engine::InputField> _inputField;
    mutable float _offsetHeight = 0;
    mutable float _offsetTextComponentLeftRingt = 0;
    mutable std::optional<engine::TextGenerator> _generatorForLayout;
    engine::Ref<engine::InputField> subscribedTo_;
    std::uint64_t subscription_ = 0;
};

}  // namespace bingo
