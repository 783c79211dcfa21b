// engine::InputField: an editable text. A press focuses it; while focused it takes the frame's typed
// characters (backspace removes one character, return ends a single-line edit). Text longer than the
// character limit is cut at a character boundary with a log line.
#pragma once

#include "engine/ui/Selectable.h"

#include <functional>
#include <string>

namespace engine {

class Text;
class Graphic;

class InputField : public Cloneable<InputField, Selectable>, public IPointerClickHandler, public ISubmitHandler {
public:
    enum class ContentType { Standard, Autocorrected, IntegerNumber, DecimalNumber, Alphanumeric, Name, EmailAddress, Password, Pin, Custom };
    enum class LineType { SingleLine, MultiLineSubmit, MultiLineNewline };

    InputField();
    InputField(const InputField& other);

    Ref<Text> textComponent;
    Ref<Graphic> placeholder;  // shown while the text is empty
    ContentType contentType = ContentType::Standard;
    LineType lineType = LineType::SingleLine;
    int characterLimit = 0;  // 0: none; counted in characters
    char asteriskChar = '*';
    bool readOnly = false;
    UIEvent<const std::string&> onValueChanged;
    UIEvent<const std::string&> onEndEdit;
    // Returns the character to add for one typed (UTF-8) character, or an empty string to drop it.
    std::function<std::string(const std::string& text, const std::string& character)> onValidateInput;

    const std::string& text() const { return text_; }
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);
    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();

    void Update() override;
    void OnPointerClick(PointerEventData& e) override;
    void OnSubmit(BaseEventData& e) override;
    void OnDisable() override;
    void RemapReferences(const CloneMap& map) override;
    void Dump(std::ostream& out) const override;

private:
    void Set(std::string text, bool notify);
    bool Accepts(const std::string& character) const;
    void Refresh();
    std::string text_;
    bool focused_ = false;
};

}  // namespace engine
