// Script entry points of the touch and pointer queries, the grid scroll views, the script-driven list and
// its cells, and the input field scaler, with the engine parts they use (scroll rects and bars, grids,
// the list scroller, raycast results, input fields). The cells' callbacks throw a script's error back to
// the cell, which logs it in its own words; InputManager's records are the static ones, by reference.
#include "lua/LuaClass.h"

#include "engine/core/GameObject.h"
#include "engine/input/EventSystem.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ListScroller.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextGenerator.h"
#include "engine/ui/UIEvent.h"
#include "ui/BaseCell.h"
#include "ui/BaseTableView.h"
#include "ui/InputFieldScaler2.h"
#include "ui/InputManager.h"
#include "ui/ScrollView.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bingo {

namespace {

using engine::Canvas;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using lua::LuaFunction;
using lua::LuaRef;

// The value of ref as T; none when it is not one.
template <class T>
std::optional<T> As(const LuaRef& ref) {
    // A reference without a Lua state cannot be pushed, so it gives none before the stack is
    // touched. A nil and a value of another type also end as none, which lets callers word their
    // own error instead of getting one from here.
    lua_State* L = ref.state();
    if (!L) return std::nullopt;
    // The read works on stack slots, so the value goes on top for a moment. The pop below takes
    // exactly this one slot off again, whether or not a value was read.
    ref.Push(L);
    std::optional<T> out;
    // Nil is held back from TryRead, so for a pointer type such as Canvas* a nil gives an empty
    // optional and never an optional holding a null pointer.
    if (!lua_isnil(L, -1)) out = lua::TryRead<T>(L, -1);
    lua_pop(L, 1);
    return out;
}

// A script function as a host callback whose Lua errors are thrown to the caller.
template <class... A>
std::function<void(A...)> Throwing(const LuaFunction& fn) {
    // An empty script function has to become an empty std::function and not a lambda around
    // nothing: the cell's getters test the stored callback as a bool, and a wrapped empty function
    // would pass for a set one.
    if (!fn) return {};
    // The lambda keeps its own copy of fn, so the callback stays usable after the property setter
    // that built it has returned.
    return [fn](A... args) { fn.CallOrThrow(args...); };
}

// The two slots of a static record pair, each a reference to the record itself.
std::map<int, TouchData*> Slots(std::array<TouchData, 2>& records) { return {{0, &records[0]}, {1, &records[1]}}; }

// The class tables of the enumerations: their values by name.
struct TouchEventNames {};
struct TouchAreaTypeNames {};
struct TableViewAlignmentNames {};

// Gives true or no value, never false. The callback properties read through it, so a script can
// test whether a callback is set but does not get the function itself back.
std::optional<bool> IsSet(bool set) { return set ? std::optional<bool>(true) : std::nullopt; }

// BaseItemData(), BaseItemData(message) and BaseItemData(map).
struct ItemDataConstructor : lua::detail::Invoker {
    // Picks the constructor by the Lua type of stack slot 2, where the script's first argument is
    // expected. Further arguments are not looked at.
    int Call(lua_State* L) override {
        std::shared_ptr<BaseItemData> item;
        // Covers both BaseItemData() and BaseItemData(nil), since a missing slot and a nil are
        // treated alike.
        if (lua_isnoneornil(L, 2)) {
            item = std::make_shared<BaseItemData>();
        } else if (lua_type(L, 2) == LUA_TSTRING) {
            // The branch tests the exact type, not whether the value converts to text:
            // BaseItemData("5") comes here, while BaseItemData(5) falls through to the error.
            item = std::make_shared<BaseItemData>(std::string(lua_tostring(L, 2)));
        } else if (lua_type(L, 2) == LUA_TTABLE) {
            item = std::make_shared<BaseItemData>(lua::Read<StringMap>(L, 2));
        } else {
            // Numbers, booleans, functions and userdata end here. Nothing has been pushed yet, and
            // the text names the type that was passed so the script's author can find the call.
            throw lua::LuaArgError("BaseItemData: a message text or a map of texts expected, got " +
                                   lua::detail::TypeNameAt(L, 2));
        }
        // Pushed as the shared pointer itself, not as a bare pointer, because the local item ends
        // with this call. The returned 1 tells Lua that one result lies on the stack.
        lua::Push(L, item);
        return 1;
    }
};

}  // namespace

// Registers the engine classes. Members that scripts may use as they are go in as Field; a
// Property with lambdas stands where a handle must be unwrapped to a plain pointer, an enumeration
// turned into an int, or a write sent through the engine's setter. A Property with one function
// only can be read.
BINGO_LUA_BINDING(ScrollInputEngine) {
    using engine::ScrollRect;
    using engine::Scrollbar;

    // AddListener goes through a lambda that spells out the listener type the script function is
    // turned into, and hands the engine's result back to the script. The other entries need no
    // conversion and are bound directly.
    lua::Class<engine::UIEvent<float>>("UIEvent<float>")
        .Method("AddListener",
                [](engine::UIEvent<float>& e, std::function<void(float)> fn) { return e.AddListener(std::move(fn)); })
        .Method("RemoveListener", &engine::UIEvent<float>::RemoveListener)
        .Method("RemoveAllListeners", &engine::UIEvent<float>::RemoveAllListeners)
        .Method("GetListenerCount", &engine::UIEvent<float>::GetListenerCount);

    // Assigning content only replaces the handle, while the scrollbars and normalized positions go
    // through the ScrollRect's setters. Keep those as setter calls: storing the value some other
    // way would skip whatever work the setter does.
    lua::Class<ScrollRect>("ScrollRect")
        .Base<engine::Component>()
        .Property("content", [](const ScrollRect& s) { return s.content.get(); },
                  [](ScrollRect& s, engine::RectTransform* c) { s.content = c; })
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical)
        .Field("scrollSensitivity", &ScrollRect::scrollSensitivity)
        .Property("verticalScrollbar", [](const ScrollRect& s) { return s.verticalScrollbar(); },
                  [](ScrollRect& s, Scrollbar* b) { s.SetVerticalScrollbar(b); })
        .Property("horizontalScrollbar", [](const ScrollRect& s) { return s.horizontalScrollbar(); },
                  [](ScrollRect& s, Scrollbar* b) { s.SetHorizontalScrollbar(b); })
        .Property("verticalNormalizedPosition", [](const ScrollRect& s) { return s.verticalNormalizedPosition(); },
                  [](ScrollRect& s, float v) { s.SetVerticalNormalizedPosition(v); })
        .Property("horizontalNormalizedPosition", [](const ScrollRect& s) { return s.horizontalNormalizedPosition(); },
                  [](ScrollRect& s, float v) { s.SetHorizontalNormalizedPosition(v); })
        .Method("StopMovement", &ScrollRect::StopMovement);

    // value and size are written through SetValue and SetSize. direction is a plain member of an
    // enumeration type, so it is shown to scripts as an int and checked on the way back.
    lua::Class<Scrollbar>("Scrollbar")
        .Base<engine::Selectable>()
        .Property("value", [](const Scrollbar& b) { return b.value(); }, [](Scrollbar& b, float v) { b.SetValue(v); })
        .Property("size", [](const Scrollbar& b) { return b.size(); }, [](Scrollbar& b, float v) { b.SetSize(v); })
        .Property("direction", [](const Scrollbar& b) { return static_cast<int>(b.direction); },
                  [](Scrollbar& b, int d) {
                      // The cast below accepts any int, so the range is tested first: 3 is stored,
                      // while -1 or 4 throws and leaves the old direction in place.
                      if (d < 0 || d > 3) throw lua::LuaArgError("Scrollbar.direction: 0 to 3 expected");
                      b.direction = static_cast<Scrollbar::Direction>(d);
                  })
        .Field("onValueChanged", &Scrollbar::onValueChanged)
        .Method("SetValueWithoutNotify", &Scrollbar::SetValueWithoutNotify);

    // Scripts can create one with no arguments and then fill in the four sides, as no constructor
    // taking the sides is registered.
    lua::Class<engine::RectOffset>("RectOffset")
        .Constructor<>()
        .Field("left", &engine::RectOffset::left)
        .Field("right", &engine::RectOffset::right)
        .Field("top", &engine::RectOffset::top)
        .Field("bottom", &engine::RectOffset::bottom);

    // The three layout values are plain fields. constraintCount has to go through its setter, and
    // n is handed over as the script gave it, with no range check at this level.
    lua::Class<engine::GridLayoutGroup>("GridLayoutGroup")
        .Base<engine::Component>()
        .Field("cellSize", &engine::GridLayoutGroup::cellSize)
        .Field("spacing", &engine::GridLayoutGroup::spacing)
        .Field("padding", &engine::GridLayoutGroup::padding)
        .Property("constraintCount", [](const engine::GridLayoutGroup& g) { return g.constraintCount(); },
                  [](engine::GridLayoutGroup& g, int n) { g.SetConstraintCount(n); })
        .Method("SetLayout", &engine::GridLayoutGroup::SetLayout);

    // position has no setter here, so a script moves the list with JumpTo and not by assigning a
    // position.
    lua::Class<engine::ListScroller>("ListScroller")
        .Base<engine::Component>()
        .Property("position", [](const engine::ListScroller& s) { return s.position(); })
        .Field("scrollSensitivity", &engine::ListScroller::scrollSensitivity)
        .Field("draggable", &engine::ListScroller::draggable)
        .Method("JumpTo", &engine::ListScroller::JumpTo);

    // No constructor is registered, so scripts receive these from host calls instead of building
    // them. isValid is a property: it is read without call brackets, although it runs a method on
    // each read.
    lua::Class<engine::RaycastResult>("RaycastResult")
        .Property("gameObject", [](const engine::RaycastResult& r) { return r.gameObject.get(); })
        .Property("isValid", [](const engine::RaycastResult& r) { return r.isValid(); })
        .Field("screenPosition", &engine::RaycastResult::screenPosition);

    // Made empty by a script, filled field by field, then passed to the TextGenerator calls below,
    // which take it by const reference and so leave it as it was.
    lua::Class<engine::TextGenerationSettings>("TextGenerationSettings")
        .Constructor<>()
        .Field("fontSize", &engine::TextGenerationSettings::fontSize)
        .Field("lineSpacing", &engine::TextGenerationSettings::lineSpacing)
        .Field("richText", &engine::TextGenerationSettings::richText)
        .Field("generationExtents", &engine::TextGenerationSettings::generationExtents)
        .Field("resizeTextForBestFit", &engine::TextGenerationSettings::resizeTextForBestFit)
        .Field("resizeTextMinSize", &engine::TextGenerationSettings::resizeTextMinSize)
        .Field("resizeTextMaxSize", &engine::TextGenerationSettings::resizeTextMaxSize);

    // Offers two ways to measure. Populate lays a text out in this generator, after which
    // lineCount, width and height describe that text; the two GetPreferred calls take text and
    // settings and answer at once.
    lua::Class<engine::TextGenerator>("TextGenerator")
        .Constructor<>()
        .Method("Populate", [](engine::TextGenerator& g, const std::string& text, const engine::TextGenerationSettings& s) {
            // Whatever Populate returns is not passed on, so a script reads the outcome from the
            // properties below.
            g.Populate(text, s);
        })
        .Property("lineCount", [](const engine::TextGenerator& g) { return g.lineCount(); })
        .Property("width", [](const engine::TextGenerator& g) { return g.width(); })
        .Property("height", [](const engine::TextGenerator& g) { return g.height(); })
        .Method("GetPreferredWidth", [](const engine::TextGenerator&, const std::string& text,
                                        const engine::TextGenerationSettings& s) {
            // A static function in the engine, offered as a method for the scripts' sake. The
            // generator it is called on is ignored, so an earlier Populate has no influence on the
            // result.
            return engine::TextGenerator::GetPreferredWidth(text, s);
        })
        .Method("GetPreferredHeight", [](const engine::TextGenerator&, const std::string& text,
                                         const engine::TextGenerationSettings& s) {
            // Static like the width above: the text and settings passed in decide the height, not
            // the text this generator was last given.
            return engine::TextGenerator::GetPreferredHeight(text, s);
        });

    using TextEvent = engine::UIEvent<const std::string&>;
    // Unlike the float event above, this one also has Invoke, so a script can raise the event
    // itself with a text of its choice.
    lua::Class<TextEvent>("UIEvent<const string&>")
        .NoGlobal()
        .Method("AddListener", [](TextEvent& e, TextEvent::Listener fn) { return e.AddListener(std::move(fn)); })
        .Method("RemoveListener", &TextEvent::RemoveListener)
        .Method("RemoveAllListeners", &TextEvent::RemoveAllListeners)
        .Method("GetListenerCount", &TextEvent::GetListenerCount)
        .Method("Invoke", [](const TextEvent& e, const std::string& text) { e.Invoke(text); });

    // Assigning text runs SetText, and SetTextWithoutNotify is the separate way to write it.
    // isFocused can only be read; scripts change the focus with ActivateInputField and
    // DeactivateInputField.
    lua::Class<engine::InputField>("InputField")
        .Base<engine::Selectable>()
        .Property("text", [](const engine::InputField& f) { return f.text(); },
                  [](engine::InputField& f, std::string t) { f.SetText(std::move(t)); })
        .Field("characterLimit", &engine::InputField::characterLimit)
        .Field("onValueChanged", &engine::InputField::onValueChanged)
        .Field("onEndEdit", &engine::InputField::onEndEdit)
        .Method("SetTextWithoutNotify", [](engine::InputField& f, std::string t) { f.SetTextWithoutNotify(std::move(t)); })
        .Property("textComponent", [](const engine::InputField& f) { return f.textComponent.get(); })
        .Property("isFocused", [](const engine::InputField& f) { return f.isFocused(); })
        .Method("ActivateInputField", &engine::InputField::ActivateInputField)
        .Method("DeactivateInputField", &engine::InputField::DeactivateInputField);
}

// Registers the game's own input, scroll view and cell classes on top of the engine ones.
// Enumerations cross as ints in both directions, so each function that takes one tests its range
// before the cast; a new enumerator needs its name in the table here and a wider test where it is
// accepted.
BINGO_LUA_BINDING(ScrollInputUi) {
    // A TouchData that a script constructs is its own object. Writing its fields does not reach
    // InputManager, unlike writing to a record read from one of InputManager's pairs.
    lua::Class<TouchData>("TouchData")
        .Constructor<>()
        .Field("isTouch", &TouchData::isTouch)
        .Field("touchId", &TouchData::touchId);

    // Each value is a getter without a setter, so scripts cannot redefine it. The ints match what
    // GetTouchEvent and GetTouchId accept: 0, 1 and 2.
    lua::Class<TouchEventNames>("TouchEvent")
        .StaticProperty("Down", [] { return static_cast<int>(TouchEvent::Down); })
        .StaticProperty("Up", [] { return static_cast<int>(TouchEvent::Up); })
        .StaticProperty("Move", [] { return static_cast<int>(TouchEvent::Move); });
    // These ints are what InputManager.TouchArea returns and accepts, so a script compares and
    // assigns them by name.
    lua::Class<TouchAreaTypeNames>("TouchAreaType")
        .StaticProperty("Normal", [] { return static_cast<int>(TouchAreaType::Normal); })
        .StaticProperty("MoveArea", [] { return static_cast<int>(TouchAreaType::MoveArea); })
        .StaticProperty("RotationArea", [] { return static_cast<int>(TouchAreaType::RotationArea); })
        .StaticProperty("UI", [] { return static_cast<int>(TouchAreaType::UI); });
    // Values for the alignment argument of BaseTableView's JumpTo and ScrollTo.
    lua::Class<TableViewAlignmentNames>("TableViewAlignment")
        .StaticProperty("Upper", [] { return static_cast<int>(TableViewAlignment::Upper); })
        .StaticProperty("Middle", [] { return static_cast<int>(TableViewAlignment::Middle); })
        .StaticProperty("Lower", [] { return static_cast<int>(TableViewAlignment::Lower); });

    using IM = InputManager;
    // Shared by GetTouchEvent and GetTouchId. Both capture it by value, which they must: they are
    // called long after this binding function has returned and its locals are gone.
    const auto event = [](int e) {
        // Tested before the cast, so 2 passes as Move while 3 or -1 throws and InputManager is not
        // called.
        if (e < 0 || e > 2) throw lua::LuaArgError("TouchEvent: 0 (Down), 1 (Up) or 2 (Move) expected");
        return static_cast<TouchEvent>(e);
    };
    // InputManager registers no Init of its own below and names Manager as its base, so this entry
    // serves it as well.
    lua::Class<Manager>("Manager").Base<engine::Component>().Method("Init", [](Manager& m) { m.Init(); });
    // The pair properties build a new map on every read, with keys 0 and 1 and pointers to the
    // static records as values. Setting touchId on the entry at 0 therefore changes InputManager's
    // record, while putting another record at 0 changes only the script's map. instance is looked
    // up on each read too, so scripts see the current object and not the one present at
    // registration.
    lua::Class<IM>("InputManager")
        .Base<Manager>()
        .Field("screenPos", &IM::screenPos)
        .Field("mousePos", &IM::mousePos)
        .Field("screenX", &IM::screenX)
        .Field("screenY", &IM::screenY)
        .Field("screenRate", &IM::screenRate)
        .Field("speed", &IM::speed)
        .Property("testObj", [](const IM& m) { return m.testObj.get(); },
                  [](IM& m, engine::Transform* t) { m.testObj = t; })
        .StaticProperty("instance", [] { return IM::instance.get(); })
        .StaticField("MoveArea", &IM::MoveArea)
        .StaticField("RotationArea", &IM::RotationArea)
        .StaticProperty("TouchArea", [] { return static_cast<int>(IM::TouchArea); },
                        [](int t) {
                            // The throw comes before the assignment, so a value such as 4 leaves
                            // the current area unchanged.
                            if (t < 0 || t > 3) throw lua::LuaArgError("TouchAreaType: 0 to 3 expected");
                            IM::TouchArea = static_cast<TouchAreaType>(t);
                        })
        .StaticField("focusPos", &IM::focusPos)
        .StaticProperty("IsTouchToCanvas", [] { return Slots(IM::IsTouchToCanvas); })
        .StaticProperty("IsTouchBanRect", [] { return Slots(IM::IsTouchBanRect); })
        .StaticProperty("IsTouchJoystick", [] { return &IM::IsTouchJoystick; })
        .StaticField("IsCanCameraRatote", &IM::IsCanCameraRatote)
        .StaticFunction("GetTouchPosition", [](std::optional<std::int32_t> fingerId) {
            // Tests whether an id was given, not whether it is zero: finger 0 takes the first
            // call, and only a missing id takes the one without arguments.
            return fingerId ? IM::GetTouchPosition(*fingerId) : IM::GetTouchPosition();
        })
        .StaticFunction("GetTouchDeltaPosition", &IM::GetTouchDeltaPosition)
        .StaticFunction("GetTouchEvent", [event](int e, std::int32_t index) { return IM::GetTouchEvent(event(e), index); })
        .StaticFunction("GetTouchId", [event](int e) { return IM::GetTouchId(event(e)); })
        .StaticFunction("ResetTouchBanRect", &IM::ResetTouchBanRect)
        .StaticFunction("GetTouchPoint", &IM::GetTouchPoint)
        .StaticFunction("GetFocusPoint", &IM::GetFocusPoint)
        .StaticFunction("IsTouchPointInCanvas", &IM::IsTouchPointInCanvas)
        // IsPointerOverUIObject(canvas, position): the hits; IsPointerOverUIObject(position): whether any.
        .StaticFunction("IsPointerOverUIObject", [](const LuaRef& first, std::optional<Vector2> position) -> LuaRef {
            // The two forms give different results, a list of hits or a yes or no, so the answer
            // is built on the Lua stack and returned as a reference. The first argument supplies
            // the state for that.
            lua_State* L = first.state();
            if (!L) throw lua::LuaArgError("IsPointerOverUIObject: a canvas and a position, or a position expected");
            // The second argument decides the form, not the type of the first. A canvas alone is
            // thus taken for a position and refused below, and two positions fail on the canvas
            // test.
            if (position) {
                auto canvas = As<Canvas*>(first);
                // This asks whether a canvas could be read at all; nil and values of other types
                // both stop here.
                if (!canvas) throw lua::LuaArgError("IsPointerOverUIObject: the first argument is not a canvas");
                lua::Push(L, IM::IsPointerOverUIObject(*canvas, *position));
            } else {
                // With one argument, that argument has to be the position itself.
                auto p = As<Vector2>(first);
                if (!p) throw lua::LuaArgError("IsPointerOverUIObject: a Vector2 position expected");
                lua::Push(L, IM::IsPointerOverUIObject(*p));
            }
            // The reference must be taken while the result is still on the stack. The pop then
            // removes the one value that either branch pushed, leaving the stack as it was found.
            LuaRef out = LuaRef::FromStack(L, -1);
            lua_pop(L, 1);
            return out;
        })
        .StaticFunction("IsTouchPointInBanRect", &IM::IsTouchPointInBanRect)
        .StaticFunction("IsTouchInLimitArea", &IM::IsTouchInLimitArea)
        .StaticFunction("TouchEndedBanRect", &IM::TouchEndedBanRect)
        .StaticFunction("RelieveBan", &IM::RelieveBan)
        .StaticFunction("DeltaPosition", &IM::DeltaPosition)
        .StaticFunction("IsProhibitPenetrationToGround", &IM::IsProhibitPenetrationToGround)
        .StaticFunction("GetTouchRaycastResult", &IM::GetTouchRaycastResult);

    // The parts of the view are handed out as plain pointers and can only be read. Scripts change
    // the view through its methods, and isPressed is the one member they can assign.
    lua::Class<ScrollView>("ScrollView")
        .Base<engine::Component>()
        .Property("scrollRect", [](const ScrollView& v) { return v.scrollRect.get(); })
        .Property("scrollbar", [](const ScrollView& v) { return v.scrollbar.get(); })
        .Property("rect", [](const ScrollView& v) { return v.rect.get(); })
        .Property("content", [](const ScrollView& v) { return v.content.get(); })
        .Property("layoutGroup", [](const ScrollView& v) { return v.layoutGroup.get(); })
        .Property("objList", [](const ScrollView& v) -> std::optional<std::vector<GameObject*>> {
            // Keeps a view whose list does not exist apart from one whose list is empty: the first
            // gives no value, the second an empty list.
            if (!v.objList) return std::nullopt;
            return v.GetGameObjectList();
        })
        .Field("isPressed", &ScrollView::isPressed)
        .Method("Init", &ScrollView::Init)
        .Method("UpdateContentRect", &ScrollView::UpdateContentRect)
        .Method("GetCount", &ScrollView::GetCount)
        .Method("SetRectOffset", &ScrollView::SetRectOffset)
        .Method("SetCellSize", &ScrollView::SetCellSize)
        .Method("SetSpacing", &ScrollView::SetSpacing)
        .Method("UpdateItem", &ScrollView::UpdateItem)
        .Method("Contains", &ScrollView::Contains)
        .Method("AddItem", &ScrollView::AddItem)
        .Method("RemoveItem", &ScrollView::RemoveItem)
        .Method("DeleteItem", &ScrollView::DeleteItem)
        .Method("GetChild", &ScrollView::GetChild)
        .Method("RemoveInHierarchy", &ScrollView::RemoveInHierarchy)
        .Method("Clear", &ScrollView::Clear)
        .Method("GetGameObjectList", &ScrollView::GetGameObjectList)
        .Method("rank_num_roll", &ScrollView::rank_num_roll);

    // Both flags are plain fields, so scripts can set or reset them as well as read them.
    lua::Class<ScrollViewHelper>("ScrollViewHelper")
        .Base<engine::Component>()
        .Field("HasChange", &ScrollViewHelper::HasChange)
        .Field("isMoveOver", &ScrollViewHelper::isMoveOver);

    // No constructor is declared in this chain, because one entry has to accept nothing, a text or
    // a table. The block below installs it by hand.
    lua::Class<BaseItemData>("BaseItemData")
        .Property("Message", [](const BaseItemData& d) { return d.Message(); })
        .Field("dataDic", &BaseItemData::dataDic);
    {
        // The reference matters: this is the class's own type record, and a copy would take the
        // constructor without the class ever seeing it.
        auto& info = lua::detail::TypeOf<BaseItemData>();
        auto* ctor = new ItemDataConstructor();
        ctor->name = "BaseItemData";
        // owned keeps the invoker alive, and constructor below only points at the same object.
        // Dropping this line would leave the invoker without an owner.
        info.owned.emplace_back(ctor);
        info.constructor = ctor;
    }

    // OnCellClicked arrives as a ready std::function and does not pass through Throwing, unlike
    // the cell callbacks below. Reading it gives true or no value.
    lua::Class<BaseContext>("BaseContext")
        .Field("SelectedIndex", &BaseContext::SelectedIndex)
        .Property("OnCellClicked", [](const BaseContext& c) { return IsSet(static_cast<bool>(c.OnCellClicked)); },
                  [](BaseContext& c, std::function<void(std::int32_t, const StringMap&)> fn) { c.OnCellClicked = std::move(fn); });

    // Each callback setter replaces the stored function, and assigning an empty one clears it. The
    // types given to Throwing fix what the script receives and in which order: UpdateContent_lua
    // gets the text map and two ints, CellHideFun_lua two ints and a float, UpdatePosition_lua two
    // floats. They have to be written out, since they cannot be deduced from fn.
    lua::Class<BaseCell>("BaseCell")
        .Base<engine::Component>()
        .Property("Index", [](const BaseCell& c) { return c.Index; })
        .Property("Context", [](const BaseCell& c) { return c.Context; })
        .Property("message", [](const BaseCell& c) { return c.message.get(); }, [](BaseCell& c, engine::Text* t) { c.message = t; })
        .Property("image", [](const BaseCell& c) { return c.image.get(); }, [](BaseCell& c, engine::Image* i) { c.image = i; })
        .Property("button", [](const BaseCell& c) { return c.button.get(); }, [](BaseCell& c, engine::Button* b) { c.button = b; })
        .Field("TheCellIndex", &BaseCell::TheCellIndex)
        .Property("dataDic", [](const BaseCell& c) { return c.dataDic; })
        .Property("UpdateContent_lua", [](const BaseCell& c) { return IsSet(static_cast<bool>(c.UpdateContent_lua)); },
                  [](BaseCell& c, LuaFunction fn) { c.UpdateContent_lua = Throwing<const StringMap&, std::int32_t, std::int32_t>(fn); })
        .Property("UpdateCellContent_InTableView_lua",
                  [](const BaseCell& c) { return IsSet(static_cast<bool>(c.UpdateCellContent_InTableView_lua)); },
                  [](BaseCell& c, LuaFunction fn) {
                      // Takes the same arguments as UpdateContent_lua with a GameObject in front,
                      // so a script function written for one does not fit the other unchanged.
                      c.UpdateCellContent_InTableView_lua =
                          Throwing<GameObject*, const StringMap&, std::int32_t, std::int32_t>(fn);
                  })
        .Property("CellHideFun_lua", [](const BaseCell& c) { return IsSet(static_cast<bool>(c.CellHideFun_lua)); },
                  [](BaseCell& c, LuaFunction fn) { c.CellHideFun_lua = Throwing<std::int32_t, std::int32_t, float>(fn); })
        .Property("CellHideFun_InTableView_lua",
                  [](const BaseCell& c) { return IsSet(static_cast<bool>(c.CellHideFun_InTableView_lua)); },
                  [](BaseCell& c, LuaFunction fn) {
                      // Again the plain variant's arguments, two ints and a float, after a leading
                      // GameObject.
                      c.CellHideFun_InTableView_lua = Throwing<GameObject*, std::int32_t, std::int32_t, float>(fn);
                  })
        .Property("UpdatePosition_lua", [](const BaseCell& c) { return IsSet(static_cast<bool>(c.UpdatePosition_lua)); },
                  [](BaseCell& c, LuaFunction fn) { c.UpdatePosition_lua = Throwing<float, float>(fn); })
        .Field("IsAddListenInTableView", &BaseCell::IsAddListenInTableView);

    // Assigning cellSize only stores the number; the assignment itself calls nothing on the view.
    // ItemCount and scroller look like fields to a script but run a method on each read.
    lua::Class<BaseTableView>("BaseTableView")
        .Base<engine::Component>()
        .Property("cellSize", [](const BaseTableView& t) { return t.cellSize; }, [](BaseTableView& t, float s) { t.cellSize = s; })
        .Property("Context", [](const BaseTableView& t) { return t.Context.get(); })
        .Property("ItemCount", [](const BaseTableView& t) { return t.ItemCount(); })
        .Property("scroller", [](BaseTableView& t) { return t.Scroller(); })
        .Method("UpdateData", &BaseTableView::UpdateData)
        .Method("OnCellClicked", &BaseTableView::OnCellClicked)
        .Method("UpdateSelection", &BaseTableView::UpdateSelection)
        .Method("JumpTo", [](BaseTableView& t, std::int32_t index, int alignment) {
            // Checked before the cast and the call, so an alignment of 3 throws and the list does
            // not move. The index is passed on unchecked.
            if (alignment < 0 || alignment > 2) throw lua::LuaArgError("TableViewAlignment: 0 to 2 expected");
            t.JumpTo(index, static_cast<TableViewAlignment>(alignment));
        })
        .Method("ScrollTo", [](BaseTableView& t, std::int32_t index, float duration, int ease, int alignment) {
            if (alignment < 0 || alignment > 2) throw lua::LuaArgError("TableViewAlignment: 0 to 2 expected");
            // The upper limit is the enumerator InOutBounce, so easing values numbered above it
            // are refused until this line is changed. As both tests come before ScrollTo, a bad
            // argument starts no scrolling.
            if (ease < 0 || ease > static_cast<int>(engine::Ease::InOutBounce)) throw lua::LuaArgError("ScrollTo: unknown ease");
            t.ScrollTo(index, duration, static_cast<engine::Ease>(ease), static_cast<TableViewAlignment>(alignment));
        });

    // The quoted names are the ones scripts look up, so a changed spelling breaks the scripts that
    // use it. generatorForLayout is given by address: scripts work with the scaler's own
    // generator, and what they Populate there replaces what it held. The layout figures are
    // methods behind properties, worked out or fetched anew on each read.
    lua::Class<InputFieldScaler2>("InputFieldScaler2")
        .Base<engine::Component>()
        .Property("scrollRect", [](const InputFieldScaler2& s) { return s.scrollRect.get(); },
                  [](InputFieldScaler2& s, engine::ScrollRect* r) { s.scrollRect = r; })
        .Property("codeArr", [](const InputFieldScaler2& s) {
            // Gives no value while there is no array, else a copy, so changes a script makes to
            // the result do not reach the scaler. The optional type is written out because the two
            // branches need a common type.
            return s.codeArr ? std::optional<std::vector<std::string>>(*s.codeArr) : std::nullopt;
        })
        .Property("lastDataArray", [](const InputFieldScaler2& s) { return *s.lastDataArray; })
        .Field("editCodeIndex", &InputFieldScaler2::editCodeIndex)
        .Field("originalSize", &InputFieldScaler2::originalSize)
        .Field("fontSize", &InputFieldScaler2::fontSize)
        .Field("fixedWidth", &InputFieldScaler2::fixedWidth)
        .Field("keepInitWidthSize", &InputFieldScaler2::keepInitWidthSize)
        .Field("priority", &InputFieldScaler2::priority)
        .Property("inputField", [](InputFieldScaler2& s) { return s.inputField(); })
        .Property("textComponent", [](InputFieldScaler2& s) { return s.textComponent(); })
        .Property("text", [](InputFieldScaler2& s) { return s.text(); })
        .Property("rectTransform", [](InputFieldScaler2& s) { return s.rectTransform(); })
        .Property("offsetHeight", [](InputFieldScaler2& s) { return s.offsetHeight(); })
        .Property("offsetTextComponentLeftRingt", [](InputFieldScaler2& s) { return s.offsetTextComponentLeftRingt(); })
        .Property("generatorForLayout", [](InputFieldScaler2& s) { return &s.generatorForLayout(); })
        .Method("GetTextGenerationSettings", &InputFieldScaler2::GetTextGenerationSettings)
        .Property("minWidth", [](const InputFieldScaler2& s) { return s.minWidth(); })
        .Property("flexibleWidth", [](const InputFieldScaler2& s) { return s.flexibleWidth(); })
        .Property("minHeight", [](const InputFieldScaler2& s) { return s.minHeight(); })
        .Property("flexibleHeight", [](const InputFieldScaler2& s) { return s.flexibleHeight(); })
        .Property("layoutPriority", [](const InputFieldScaler2& s) { return s.layoutPriority(); })
        .Property("preferredWidth", [](InputFieldScaler2& s) { return s.preferredWidth(); })
        .Property("preferredHeight", [](InputFieldScaler2& s) { return s.preferredHeight(); })
        .Method("CalculateLayoutInputHorizontal", &InputFieldScaler2::CalculateLayoutInputHorizontal)
        .Method("CalculateLayoutInputVertical", &InputFieldScaler2::CalculateLayoutInputVertical)
        .Method("OnValueChanged", &InputFieldScaler2::OnValueChanged)
        .Method("RefreshTablePostion", &InputFieldScaler2::RefreshTablePostion)
        .Method("isTheSame", &InputFieldScaler2::isTheSame);
}

}  // namespace bingo
