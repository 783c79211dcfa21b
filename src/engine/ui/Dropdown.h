// engine::Dropdown: a list of options with one chosen; the caption shows the chosen option's text. The
// list itself is data: Show and Hide set whether it is open, and choosing an option closes it.
#pragma once

#include "engine/ui/Selectable.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Sprite;
class Text;
class Image;

class Dropdown : public Cloneable<Dropdown, Selectable>, public IPointerClickHandler, public ISubmitHandler {
public:
    struct OptionData {
        std::string text;
        std::shared_ptr<Sprite> image;
    };

    Dropdown() = default;
    Dropdown(const Dropdown& other);

    Ref<Text> captionText;
    Ref<Image> captionImage;
    std::vector<OptionData> options;
    UIEvent<int> onValueChanged;

    // Clamped to the options (0 without options).
    int value() const { return value_; }
    void SetValue(int v);
    void SetValueWithoutNotify(int v);
    void AddOptions(const std::vector<std::string>& texts);
    void AddOptions(const std::vector<OptionData>& items);
    void ClearOptions();
    void RefreshShownValue();

    bool IsExpanded() const { return expanded_; }
    void Show();
    void Hide();
    // What a press on an item of the open list does.
    void SelectOption(int index);

    void OnPointerClick(PointerEventData& e) override;
    void OnSubmit(BaseEventData& e) override;
    void RemapReferences(const CloneMap& map) override;
    void Dump(std::ostream& out) const override;

private:
    void Set(int v, bool notify);
    int value_ = 0;
    bool expanded_ = false;
};

}  // namespace engine
