// Input fields: focus, typed characters by content type, the character limit, end of edit.
#include "engine/ui/InputField.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextGenerator.h"

#include <cctype>
#include <ostream>
#include <vector>

namespace engine {

namespace {

// Edits a string from the characters typed while the field has focus. Update applies a frame's
// input to a copy of the text, filters each character, and hands the result to Set, which enforces
// the limit, refreshes the display and notifies. Limit, mask and backspace all work on the pieces
// split here, so they act on whole UTF-8 characters and not on bytes. A click or submit gives
// focus; return or disabling takes it away and raises onEndEdit.
std::vector<std::string> SplitCharacters(const std::string& text) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        // Only the advance of pos is used; the loop ends because the call moves it past each
        // character.
        DecodeUtf8(text, pos);
        out.push_back(text.substr(start, pos - start));
    }
    return out;
}

std::size_t CharacterCount(const std::string& text) { return SplitCharacters(text).size(); }

}  // namespace

InputField::InputField() { SetReceivesUpdates(true); }

// Written out by hand, so a new setting must be added here too. Focus and the two event lists are
// left out: a copy starts unfocused with fresh events, but keeps the validator.
InputField::InputField(const InputField& other)
    : Cloneable<InputField, Selectable>(other),
      textComponent(other.textComponent),
      placeholder(other.placeholder),
      contentType(other.contentType),
      lineType(other.lineType),
      characterLimit(other.characterLimit),
      asteriskChar(other.asteriskChar),
      readOnly(other.readOnly),
      onValidateInput(other.onValidateInput),
      text_(other.text_) {
    SetReceivesUpdates(true);
}

// Text set from code is cut to the limit but not checked against contentType; only typing goes
// through Accepts.
void InputField::Set(std::string text, bool notify) {
    if (characterLimit > 0) {
        const std::vector<std::string> chars = SplitCharacters(text);
        if (chars.size() > static_cast<std::size_t>(characterLimit)) {
            std::string cut;
            for (int i = 0; i < characterLimit; ++i) cut += chars[static_cast<std::size_t>(i)];
            Log::Warning("InputField '" + name() + "': text of " + std::to_string(chars.size()) +
                         " characters cut to the limit of " + std::to_string(characterLimit));
            text = std::move(cut);
        }
    }
    // Compared after the cut, so a long text that shortens to the present one raises no event. The
    // refresh still runs, since the public display settings may have changed.
    if (text == text_) {
        Refresh();
        return;
    }
    text_ = std::move(text);
    Refresh();
    if (notify) onValueChanged.Invoke(text_);
}

void InputField::SetText(std::string text) { Set(std::move(text), true); }
void InputField::SetTextWithoutNotify(std::string text) { Set(std::move(text), false); }

void InputField::Refresh() {
    if (Text* t = textComponent.get()) {
        if (contentType == ContentType::Password || contentType == ContentType::Pin) {
            // One mask character for each character, not for each byte.
            t->SetText(std::string(CharacterCount(text_), asteriskChar));
        } else {
            t->SetText(text_);
        }
    }
    if (Graphic* p = placeholder.get()) p->SetEnabled(text_.empty());
}

bool InputField::Accepts(const std::string& ch) const {
    if (ch.empty()) return false;
    // Unsigned, because the cctype functions are undefined for negative values other than EOF,
    // which UTF-8 bytes can be in a signed char.
    const unsigned char c = static_cast<unsigned char>(ch[0]);
    const bool ascii = ch.size() == 1;
    switch (contentType) {
        case ContentType::IntegerNumber:
            return ascii && (std::isdigit(c) || (c == '-' && text_.empty()));
        case ContentType::DecimalNumber:
            return ascii && (std::isdigit(c) || (c == '-' && text_.empty()) ||
                             (c == '.' && text_.find('.') == std::string::npos));
        case ContentType::Pin: return ascii && std::isdigit(c);
        case ContentType::Alphanumeric: return ascii && std::isalnum(c);
        case ContentType::EmailAddress:
            return ascii && (std::isalnum(c) || std::string("!#$%&'*+-/=?^_`{|}~.@").find(static_cast<char>(c)) != std::string::npos);
        default: return c >= 0x20 || c == '\t';
    }
}

void InputField::ActivateInputField() {
    if (!IsActive() || !IsInteractable() || readOnly) return;
    focused_ = true;
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the event, so a listener that deactivates the field again returns early and
    // onEndEdit is not raised twice.
    focused_ = false;
    onEndEdit.Invoke(text_);
}

void InputField::Update() {
    if (!focused_) return;
    const std::string& typed = Input::inputString();
    if (typed.empty()) return;
    std::string next = text_;
    for (const std::string& ch : SplitCharacters(typed)) {
        if (ch == "\b") {
            // Splitting finds the byte length of the last character. It works on next, so it can
            // also remove one typed earlier in the same frame.
            std::vector<std::string> chars = SplitCharacters(next);
            if (!chars.empty()) {
                next.resize(next.size() - chars.back().size());
            }
            continue;
        }
        if (ch == "\n" || ch == "\r") {
            if (lineType == LineType::MultiLineNewline) {
                next += '\n';
                continue;
            }
            // The text is stored before the edit ends, so onEndEdit receives it. Characters typed
            // after the return in this frame are dropped.
            Set(std::move(next), true);
            DeactivateInputField();
            return;
        }
        std::string add = ch;
        // The validator runs first and sees the text built so far; its replacement must still pass
        // Accepts.
        if (onValidateInput) add = onValidateInput(next, ch);
        if (add.empty() || !Accepts(add)) continue;
        // Dropping the excess here spares ordinary typing the cut and the warning in Set.
        if (characterLimit > 0 && CharacterCount(next) >= static_cast<std::size_t>(characterLimit)) continue;
        next += add;
    }
    Set(std::move(next), true);
}

void InputField::OnPointerClick(PointerEventData& e) {
    if (e.button == PointerEventData::InputButton::Left) ActivateInputField();
}

void InputField::OnSubmit(BaseEventData&) { ActivateInputField(); }

void InputField::OnDisable() {
    Selectable::OnDisable();
    DeactivateInputField();
}

void InputField::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    textComponent = map.Map(textComponent);
    placeholder = map.Map(placeholder);
}

void InputField::Dump(std::ostream& out) const {
    Selectable::Dump(out);
    if (contentType == ContentType::Password || contentType == ContentType::Pin) {
        // A fixed mask, so the dump shows neither the secret text nor its length.
        out << " text=***";
    } else {
        out << " text=\"" << text_ << "\"";
    }
    if (focused_) out << " focused";
}

}  // namespace engine
