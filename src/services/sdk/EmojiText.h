// EmojiText: the text element of the emoji text package, standing in as a plain text element (the package
// draws emoji inline; headless there is nothing to draw). Registered as the template type "EmojiText".
#pragma once

#include "engine/ui/Text.h"

namespace bingo::sdk {

class EmojiText : public engine::Cloneable<EmojiText, engine::Text> {
public:
    EmojiText() = default;
    EmojiText(const EmojiText&) = default;

    // Idempotent; main thread.
    static void DefineType();
};

}  // namespace bingo::sdk
