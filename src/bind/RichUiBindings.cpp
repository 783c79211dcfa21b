// Script entry points of the effect pool, the effect widgets, the rich text element and the text, colour,
// click and progress widgets.
#include "lua/LuaClass.h"
#include "lua/LuaRef.h"

#include "engine/assets/AssetTypes.h"
#include "engine/core/GameObject.h"
#include "engine/image/SpriteAtlas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Material.h"
#include "engine/ui/PolygonCollider2D.h"
#include "ui/AutoFontText.h"
#include "ui/ClickIntervalTime.h"
#include "ui/CustomFontImportor.h"
#include "ui/EffectPool.h"
#include "ui/EffectStop.h"
#include "ui/EmojiText.h"
#include "ui/GradientText.h"
#include "ui/IrregularUIClick.h"
#include "ui/ItemProgress.h"
#include "ui/LightRotation.h"
#include "ui/MaskEffect.h"
#include "ui/MaskParticleSystem2.h"
#include "ui/MyColor.h"
#include "ui/MyPassEvent.h"

#include <string>

namespace bingo {

namespace {

using engine::Component;
using engine::GameObject;
using StringEvent = engine::UIEvent<std::string>;

// PushPool(obj) or PushPool(name, obj).
void PushPoolFromScript(const lua::LuaRef& first, GameObject* second) {
    // One script name serves two call shapes, so the type of the first argument decides.
    // PushPool("boom", obj) takes this branch and uses both arguments; PushPool(obj) falls through
    // and the second argument is not looked at.
    if (first.type() == LUA_TSTRING) {
        lua_State* L = first.state();
        // Push puts the referenced value on top of the Lua stack, which is why it is read at index
        // -1. It adds one slot that has to be popped again before leaving.
        first.Push(L);
        // lua_tostring returns a pointer into memory owned by Lua, so the text is copied into a
        // std::string before the pop removes the value from the stack. The copy ends at the first
        // zero byte.
        const std::string name = lua_tostring(L, -1);
        lua_pop(L, 1);
        EffectPool::PushPool(name, second);
        return;
    }
    lua_State* L = first.state();
    // A reference with no Lua state has no value to read, so the call ends here without touching
    // the pool and without a script error.
    if (!L) return;
    first.Push(L);
    GameObject* obj = nullptr;
    // Read can throw when the value is not a GameObject. The pushed slot would then stay on the
    // stack, so the handler pops it and rethrows the same exception to the caller. The pointer is
    // declared outside the try block because it is used after it.
    try {
        obj = lua::Read<GameObject*>(L, -1);
    } catch (...) {
        lua_pop(L, 1);
        throw;
    }
    // The slot is popped before the pool is called, so PushPool runs with the stack at the height
    // it had on entry, as in the string branch.
    lua_pop(L, 1);
    EffectPool::PushPool(obj);
}

}  // namespace

// Constructors are bound for the plain data types and the two tag parsers. The widgets get none
// here, so scripts work on instances they are handed. A Field write goes straight into the member
// and runs no method, so values derived from it stay as they were until something recalculates
// them.
BINGO_LUA_BINDING(RichUi) {
    lua::Class<EffectPool>("EffectPool")
        .StaticFunction("PopPool", [](const std::string& name, engine::Transform* parent) {
            return EffectPool::PopPool(name, parent);
        })
        .StaticFunction("PushPool", &PushPoolFromScript)
        .StaticFunction("GetLastOne_idleList", [](const std::string& name) -> GameObject* {
            // find is used instead of the subscript operator, which would add an empty entry for
            // an unknown name, so a mere query leaves the pool's dictionary unchanged.
            const auto it = EffectPool::objDict.find(name);
            // An unknown name yields a null object. The list is dereferenced only when the entry
            // was found, so the order of the two cases matters.
            return it == EffectPool::objDict.end() ? nullptr : EffectPool::GetLastOne_idleList(*it->second);
        });

    lua::Class<EffectStop>("EffectStop")
        .Base<Component>()
        .Field("animator", &EffectStop::animator)
        .Method("effectStop", &EffectStop::effectStop);
    // No members of its own are bound, but the registration gives scripts a typed handle that
    // still offers what Component provides. MyPassEvent below is bound the same way.
    lua::Class<MaskEffect>("MaskEffect").Base<Component>();
    // The constructor takes exactly four numbers; no shorter form or default is bound, so scripts
    // must pass them all.
    lua::Class<engine::Vector4>("Vector4")
        .Constructor<float, float, float, float>()
        .Field("x", &engine::Vector4::x)
        .Field("y", &engine::Vector4::y)
        .Field("z", &engine::Vector4::z)
        .Field("w", &engine::Vector4::w);
    lua::Class<MaskParticleSystem2>("MaskParticleSystem2")
        .Base<Component>()
        .Field("m_canvas", &MaskParticleSystem2::m_canvas)
        .Field("scrollView_rectTrans", &MaskParticleSystem2::scrollView_rectTrans)
        .Field("m_halfWidth", &MaskParticleSystem2::m_halfWidth)
        .Field("m_halfHeight", &MaskParticleSystem2::m_halfHeight)
        .Field("top", &MaskParticleSystem2::top)
        .Field("bottom", &MaskParticleSystem2::bottom)
        .Field("timer", &MaskParticleSystem2::timer)
        .Method("Limit", &MaskParticleSystem2::Limit)
        .Method("CalculateArea", &MaskParticleSystem2::CalculateArea);
    lua::Class<LightRotation>("LightRotation")
        .Base<Component>()
        .Field("time", &LightRotation::time)
        .Field("IsUpdate", &LightRotation::IsUpdate)
        .Field("IsClockwise", &LightRotation::IsClockwise)
        .Method("BeganRotate", &LightRotation::BeganRotate);

    lua::Class<engine::PolygonCollider2D>("PolygonCollider2D")
        .Base<Component>()
        .Field("points", &engine::PolygonCollider2D::points)
        .Field("offset", &engine::PolygonCollider2D::offset)
        .Method("OverlapPoint", &engine::PolygonCollider2D::OverlapPoint);
    lua::Class<engine::Font>("Font").Base<engine::Asset>().Field("fontSize", &engine::Font::fontSize);
    // spriteCount is a C++ method shown as a property: scripts read it without parentheses, while
    // GetSprite is called.
    lua::Class<engine::SpriteAtlas>("SpriteAtlas")
        .Base<engine::Asset>()
        .Property("spriteCount", [](const engine::SpriteAtlas& a) { return a.spriteCount(); })
        .Method("GetSprite", &engine::SpriteAtlas::GetSprite);

    // Rich text.
    lua::Class<Consts>("Consts").StaticProperty("TagSplitChar", [] { return std::string(1, Consts::TagSplitChar); });
    lua::Class<EmojiInfo>("EmojiInfo")
        .Constructor<>()
        .Field("Index", &EmojiInfo::Index)
        .Field("EmojiName", &EmojiInfo::EmojiName)
        .Field("LineCount", &EmojiInfo::LineCount)
        .Field("SkipCount", &EmojiInfo::SkipCount)
        .Field("Size", &EmojiInfo::Size)
        .Method("RefreshSkipCount", &EmojiInfo::RefreshSkipCount);
    lua::Class<HrefInfo>("HrefInfo")
        .Constructor<>()
        .Field("Index", &HrefInfo::Index)
        .Field("EventId", &HrefInfo::EventId)
        .Field("hrefString", &HrefInfo::hrefString)
        .Field("ClickRects", &HrefInfo::ClickRects)
        .Field("LineCount", &HrefInfo::LineCount)
        .Field("SkipCount", &HrefInfo::SkipCount)
        .Field("StrCount", &HrefInfo::StrCount)
        .Field("startIndex", &HrefInfo::startIndex)
        .Field("endIndex", &HrefInfo::endIndex)
        .Method("RefreshSkipCount", &HrefInfo::RefreshSkipCount);
    // The properties sit on the base, so both parsers below share them. Assigning InputText goes
    // through SetInputText instead of writing a member, which lets the parser react to the new
    // text. HrefInfos and EmojiInfos take a non-const parser, unlike the two text getters, so
    // reading them cannot be assumed to leave the parser untouched.
    lua::Class<ITagParser>("ITagParser")
        .Property("HrefInfos", [](ITagParser& p) { return p.HrefInfos(); })
        .Property("EmojiInfos", [](ITagParser& p) { return p.EmojiInfos(); })
        .Property("ActuallyText", [](const ITagParser& p) { return p.ActuallyText(); })
        .Property("InputText", [](const ITagParser& p) { return p.InputText(); },
                  [](ITagParser& p, std::string text) { p.SetInputText(std::move(text)); });
    lua::Class<OldVersionTagParser>("OldVersionTagParser").Base<ITagParser>().Constructor<>();
    lua::Class<NewVersionTagParser>("NewVersionTagParser")
        .Base<ITagParser>()
        .Constructor<>()
        .Field("_parseTextBuilder", &NewVersionTagParser::_parseTextBuilder);
    // The registered name is not a valid Lua identifier, and no constructor is bound; scripts meet
    // this type through EmojiText.onHrefClick. AddListener passes its C++ result back to the
    // script. Listeners receive the text by value, so one cannot alter what another gets.
    lua::Class<StringEvent>("UIEvent<string>")
        .Method("AddListener", [](StringEvent& e, std::function<void(std::string)> fn) { return e.AddListener(std::move(fn)); })
        .Method("RemoveListener", &StringEvent::RemoveListener)
        .Method("RemoveAllListeners", &StringEvent::RemoveAllListeners)
        .Method("GetListenerCount", &StringEvent::GetListenerCount)
        .Method("Invoke", [](const StringEvent& e, std::string text) { e.Invoke(std::move(text)); });
    // Reading onHrefClick gives the address of the element's own event, so a listener added to it
    // takes effect on the element; the pointer is good no longer than the element lives. Assigning
    // nil installs a fresh event without listeners instead of dereferencing a null pointer.
    lua::Class<EmojiText>("EmojiText")
        .Base<engine::Text>()
        .Method("AddClickListener",
                [](EmojiText& t, std::int32_t eventId, std::function<void(std::string)> fn) {
                    // The script function is moved into the closure, so it stays alive for as long
                    // as the listener is kept. The closure also bridges the signatures: the
                    // element passes a const reference, the script function takes a string by
                    // value.
                    t.AddClickListener(eventId, [fn = std::move(fn)](const std::string& id) {
                        // Calling an empty std::function throws, so a listener without a function
                        // does nothing when its link is clicked.
                        if (fn) fn(id);
                    });
                })
        .Property("onHrefClick", [](EmojiText& t) -> StringEvent* { return &t.onHrefClick(); },
                  [](EmojiText& t, StringEvent* e) { t.SetOnHrefClick(e ? *e : StringEvent{}); })
        .Property("preferredWidth", [](EmojiText& t) { return t.preferredWidth(); })
        .Property("preferredHeight", [](EmojiText& t) { return t.preferredHeight(); })
        .Method("CheckIsNewCalculateWay", &EmojiText::CheckIsNewCalculateWay);
    lua::Class<EmojiTextSprite>("EmojiTextSprite")
        .Base<engine::Graphic>()
        .Field("EmojiAtlas", &EmojiTextSprite::EmojiAtlas)
        .Field("AnySpriteName", &EmojiTextSprite::AnySpriteName)
        .Method("HasSpriteAtlas", &EmojiTextSprite::HasSpriteAtlas)
        .Method("GetSpriteByName", &EmojiTextSprite::GetSpriteByName);
    lua::Class<EmojiTextHref>("EmojiTextHref")
        .Base<engine::Graphic>()
        .Method("SetHrefInfoAndLineHeight", &EmojiTextHref::SetHrefInfoAndLineHeight);

    // Text and colour widgets.
    lua::Class<CustomFontImportor>("CustomFontImportor")
        .Base<Component>()
        .Field("font", &CustomFontImportor::font)
        .Field("textAsset", &CustomFontImportor::textAsset);
    lua::Class<GradientText>("GradientText")
        .Base<Component>()
        .Field("topColor", &GradientText::topColor)
        .Field("bottomColor", &GradientText::bottomColor);
    // Adds no members, but it is the middle link of the chain from AutoFontText to Text, through
    // which the script side inherits the text members.
    lua::Class<BaseText>("BaseText").Base<engine::Text>();
    lua::Class<AutoFontText>("AutoFontText")
        .Base<BaseText>()
        .Field("aaa", &AutoFontText::aaa)
        .Field("autoFontType", &AutoFontText::autoFontType);
    // These are static functions, called on the class with a dot and without an instance.
    lua::Class<MyColor>("MyColor")
        .StaticFunction("ColorToInt", &MyColor::ColorToInt)
        .StaticFunction("EncodeColor", &MyColor::EncodeColor)
        .StaticFunction("DecimalToHex", &MyColor::DecimalToHex);

    // Click and progress widgets.
    lua::Class<MyPassEvent>("MyPassEvent").Base<Component>();
    lua::Class<ButtonHelper>("ButtonHelper").Base<Component>().Field("isClickOver", &ButtonHelper::isClickOver);
    lua::Class<IrregularUIClick>("IrregularUIClick")
        .Base<engine::Image>()
        .Property("Polygon", [](const IrregularUIClick& c) { return c.Polygon(); })
        .Method("IsRaycastLocationValid",
                [](const IrregularUIClick& c, engine::Vector2 screenPoint, const lua::LuaRef&) {
                    // The third parameter accepts a Lua value of whatever type and is ignored, so
                    // script calls that pass two arguments still match. The answer depends on the
                    // widget and the screen point alone.
                    return c.IsRaycastLocationValid(screenPoint);
                });
    // SetIntervalTime is a field despite its verb-like name: scripts assign a value to it and do
    // not call it.
    lua::Class<ClickIntervalTime>("ClickIntervalTime")
        .Base<Component>()
        .Field("SetIntervalTime", &ClickIntervalTime::SetIntervalTime)
        .Field("countDownTime", &ClickIntervalTime::countDownTime)
        .Field("startTimer", &ClickIntervalTime::startTimer)
        .Method("BtnClick", &ClickIntervalTime::BtnClick);
    lua::Class<ItemProgress>("ItemProgress")
        .Base<Component>()
        .Field("MoveImgObj", &ItemProgress::MoveImgObj)
        .Field("MoveTargetPosObj", &ItemProgress::MoveTargetPosObj)
        .Field("ProgressBgImg", &ItemProgress::ProgressBgImg)
        .Field("EffectObj", &ItemProgress::EffectObj);
}

}  // namespace bingo
