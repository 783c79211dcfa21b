// The emoji text element's template type: the text and its size.
#include "services/sdk/EmojiText.h"

#include "engine/assets/ComponentTypes.h"

namespace bingo::sdk {

void EmojiText::DefineType() {
    static const bool kOnce = engine::ComponentTypes::Define<EmojiText>("EmojiText", [](auto& t) {
        t.template Field<std::string>("text", [](EmojiText& c, std::string v) { c.SetText(std::move(v)); });
        t.template Field<int>("fontSize", [](EmojiText& c, int v) { c.SetFontSize(v); });
    });
    (void)kOnce;
}

}  // namespace bingo::sdk
