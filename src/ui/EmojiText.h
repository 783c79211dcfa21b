// EmojiText: a text element that understands emoji tags (a picture from a sprite atlas in the running
// text) and link tags (text that reacts to clicks), beside the ordinary markup. The tags become
// placeholders and link texts (the display text); after each mesh rebuild the glyph quads give the
// pictures' places, drawn by the child layer EmojiTextSprite, and the links' click rectangles; the layer
// EmojiTextHref draws underlines that scripts give it.
//
// Texts may be other players' chat lines: parsing and rebuilding never throw out of the element, whatever
// the text, and every glyph index is checked against the mesh. Main thread only.
#pragma once

#include "ui/ITagParser.h"

#include "engine/core/Ref.h"
#include "engine/image/SpriteAtlas.h"
#include "engine/input/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextGenerator.h"
#include "engine/ui/UIEvent.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bingo {

class EmojiTextSprite : public engine::Cloneable<EmojiTextSprite, engine::Graphic> {
public:
    std::shared_ptr<engine::SpriteAtlas> EmojiAtlas;
    std::string AnySpriteName;
    std::optional<std::vector<engine::UIVertex>> _vertices;  // none until the text gives some

    bool HasSpriteAtlas() const { return EmojiAtlas != nullptr; }
    std::shared_ptr<engine::Sprite> GetSpriteByName(const std::string& name) const;
    void SetVertices(std::vector<engine::UIVertex> vertices);
    // The atlas's texture (through AnySpriteName), else the plain white one.
    std::shared_ptr<engine::Texture2D> mainTexture() const override;

protected:
    void OnPopulateMesh(engine::VertexHelper& vh) override;
};

class EmojiTextHref : public engine::Cloneable<EmojiTextHref, engine::Graphic> {
public:
    std::optional<std::vector<HrefInfo>> _hrefInfos;
    float _underLineHeight = 0;

    // Set by the scripts; nothing else feeds the underlines.
    void SetHrefInfoAndLineHeight(std::vector<HrefInfo> hrefInfos, float underLineHeight);

protected:
    void OnPopulateMesh(engine::VertexHelper& vh) override;
};

class EmojiText : public engine::Cloneable<EmojiText, engine::Text>, public engine::IPointerClickHandler {
public:
    using HrefAction = std::function<void(const std::string&)>;

    EmojiText() = default;
    EmojiText(const EmojiText& other);

    // Link text of a clicked link.
    engine::UIEvent<std::string>& onHrefClick() { return m_OnHrefClick; }
    void SetOnHrefClick(engine::UIEvent<std::string> e) { m_OnHrefClick = std::move(e); }
    engine::UIEvent<std::string> m_OnHrefClick;
    std::map<std::int32_t, HrefAction> _hrefActionDic;

    // A new non-empty text is parsed by the glyph rule (NewVersionTagParser), which is exact for this
    // generator whether the text wraps or not; an empty text empties the display; the same text does nothing.
    void SetText(std::string text) override;
    // Registers the callback of an event id (replacing an earlier one); it gets the id as decimal text.
    void AddClickListener(std::int32_t eventId, HrefAction callback);

    // Of the display text; a parser is chosen first when none is.
    float preferredWidth() const override;
    float preferredHeight() const override;
    // Whether the display text lays out without automatic line wraps (line breaks + 1 == lines). Kept for
    // the scripts; the element no longer chooses its parser by it.
    bool CheckIsNewCalculateWay();

    ITagParser* currentTagParser() const { return _curentTagParser; }
    const OldVersionTagParser& oldVersionTagParser() const { return _oldVersionTagParser; }
    const NewVersionTagParser& newVersionTagParser() const { return _newVersionTagParser; }
    EmojiTextSprite* emojiSpriteComp();
    EmojiTextHref* emojiTextHrefComp();

    void SetVerticesDirty() override;
    void SetLayoutDirty() override;
    void OnPointerClick(engine::PointerEventData& e) override;

protected:
    void OnPopulateMesh(engine::VertexHelper& vh) override;

private:
    void ChooseParser();
    void UseParser(ITagParser* parser);
    float pixelsPerUnit() const;
    engine::TextGenerator& TextCache();
    // Both throw std::runtime_error with the message to log.
    void DrawSprite(const std::vector<engine::UIVertex>& verts);
    void DrawHref(const std::vector<engine::UIVertex>& verts);

    ITagParser* _curentTagParser = nullptr;
    OldVersionTagParser _oldVersionTagParser;
    NewVersionTagParser _newVersionTagParser;
    std::shared_ptr<engine::TextGenerator> m_TextCache;
    engine::Ref<EmojiTextSprite> _emojiSpriteComp;
    engine::Ref<EmojiTextHref> _emojiTextHrefComp;
    bool layersLookedUp_ = false;
    engine::UIVertex m_TempVerts[4];
};

}  // namespace bingo
