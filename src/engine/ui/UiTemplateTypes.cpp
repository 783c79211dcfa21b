// The UI component types as view templates name them, with the fields a screen author sets: texts, sizes,
// anchors, colours, sprites and fonts by asset name, references to other objects of the template by path,
// and the media asset loaders. One list for the whole folder, so that adding a component means adding
// its lines here.
#include "engine/ui/UiTemplateTypes.h"

#include "engine/assets/AssetTypes.h"
#include "engine/assets/ComponentTypes.h"
#include "engine/image/Sprite.h"
#include "engine/image/Texture2D.h"
#include "engine/input/EventSystem.h"
#include "engine/ui/Animator.h"
#include "engine/ui/AudioClip.h"
#include "engine/ui/AudioSource.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/ListScroller.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Material.h"
#include "engine/ui/MediaAssets.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/RawImage.h"
#include "engine/image/RenderTexture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

#include <memory>
#include <string>

namespace engine {
namespace {

// Builds the tables through which template JSON reaches live components: each registration pairs a
// template key with a member pointer, a setter call or a small parser. RegisterUiTemplateTypes is
// the single entry; it runs the five Register functions below once, and each defines its component
// types through ComponentTypes. Two shared helpers add the keys common to graphics and to
// selectable controls, so those types call the helper first and then list their own keys. Parsers
// given to Custom receive the raw JSON and return false to refuse a value, and the ones written
// out here check the whole value before changing the component.
template <class T>
using Fields = ComponentTypes::Fields<T>;

// Adds the keys shared by Graphic, Image, RawImage and Text. T is the concrete component, so each
// lambda takes that type and reaches the inherited setters through it. A key added here appears on
// all four types at once, so it must not clash with a key that one of them defines itself.
template <class T>
void GraphicFields(Fields<T>& t) {
    // Colour, alpha and material go through setters while raycastTarget is assigned directly. Keep
    // a key on its setter when one is used here, since a plain assignment would skip whatever the
    // setter does besides storing. The word template after the dot is required because the type of
    // t depends on T.
    t.template Field<Color>("color", [](T& c, Color v) { c.SetColor(v); });
    t.template Field<float>("alpha", [](T& c, float v) { c.SetAlpha(v); });
    t.template Field<bool>("raycastTarget", [](T& c, bool v) { c.raycastTarget = v; });
    // The shared pointer arrives by value and is moved on, so the component gets its share of the
    // material without an extra reference count change.
    t.template Field<std::shared_ptr<Material>>("material", [](T& c, std::shared_ptr<Material> m) {
        c.SetMaterial(std::move(m));
    });
}

// Adds the keys shared by Selectable, Button, Toggle, Slider, Dropdown, InputField and Scrollbar.
// ScrollRect and ListScroller do not call it, so interactable, transition and targetGraphic are
// not defined for them in this list.
template <class T>
void SelectableFields(Fields<T>& t) {
    t.template Field<bool>("interactable", [](T& c, bool v) { c.SetInteractable(v); });
    // A lambda is used instead of &T::transition because a pointer to an inherited member has the
    // type of the base class that declares it, not of T. The strings are the spelling that
    // templates use, so renaming an enumerator in C++ leaves templates working as long as its
    // string stays.
    t.template Enum<Selectable::Transition>("transition",
                                            {{"None", Selectable::Transition::None},
                                             {"ColorTint", Selectable::Transition::ColorTint},
                                             {"SpriteSwap", Selectable::Transition::SpriteSwap},
                                             {"Animation", Selectable::Transition::Animation}},
                                            [](T& c, Selectable::Transition v) { c.transition = v; });
    // The reference is typed as Graphic, so an Image, RawImage or Text can serve as the target as
    // well as a plain Graphic.
    t.template Reference<Graphic>("targetGraphic", [](T& c, Graphic* g) { c.targetGraphic = g; });
}

// Registers the rectangle transform, the canvas and its scaler, the camera, grouping, grid and
// mask components, and the event system's two components. RectTransform goes through
// DefineTransform and the others through Define, so a new ordinary component belongs with the
// latter.
void RegisterTransformAndCanvas() {
    ComponentTypes::DefineTransform<RectTransform>("RectTransform", [](auto& t) {
        // Every key of the transform goes through a setter rather than a member pointer. Keep it
        // so when adding one, because the position, size and offset keys describe the same
        // rectangle in different terms and cannot be treated as independent stored values.
        t.template Field<Vector2>("anchorMin", [](RectTransform& c, Vector2 v) { c.SetAnchorMin(v); });
        t.template Field<Vector2>("anchorMax", [](RectTransform& c, Vector2 v) { c.SetAnchorMax(v); });
        t.template Field<Vector2>("pivot", [](RectTransform& c, Vector2 v) { c.SetPivot(v); });
        t.template Field<Vector2>("sizeDelta", [](RectTransform& c, Vector2 v) { c.SetSizeDelta(v); });
        t.template Field<Vector2>("anchoredPosition", [](RectTransform& c, Vector2 v) { c.SetAnchoredPosition(v); });
        // The three-component position has its own key, so the value's size does not have to tell
        // the two apart: anchoredPosition is read as a Vector2 and this one as a Vector3.
        t.template Field<Vector3>("anchoredPosition3D",
                                  [](RectTransform& c, Vector3 v) { c.SetAnchoredPosition3D(v); });
        t.template Field<Vector2>("offsetMin", [](RectTransform& c, Vector2 v) { c.SetOffsetMin(v); });
        t.template Field<Vector2>("offsetMax", [](RectTransform& c, Vector2 v) { c.SetOffsetMax(v); });
        t.template Field<Vector3>("localEulerAngles", [](RectTransform& c, Vector3 v) { c.SetLocalEulerAngles(v); });
        t.template Field<Vector3>("localScale", [](RectTransform& c, Vector3 v) { c.SetLocalScale(v); });
    });
    // Most canvas keys are bound straight to data members, while sortingOrder and scaleFactor call
    // setters. Changing those two to member pointers would bypass the canvas's own handling of a
    // new value.
    ComponentTypes::Define<Canvas>("Canvas", [](auto& t) {
        t.template Enum<RenderMode>("renderMode",
                                    {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                                     {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                                     {"WorldSpace", RenderMode::WorldSpace}},
                                    &Canvas::renderMode);
        // The camera is bound as a plain string and not as a Reference, so at this point no Camera
        // component is looked up and the canvas simply holds the text from the template.
        t.template Member<std::string>("worldCamera", &Canvas::worldCamera);
        t.template Member<float>("planeDistance", &Canvas::planeDistance);
        t.template Member<bool>("pixelPerfect", &Canvas::pixelPerfect);
        t.template Member<float>("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit);
        t.template Field<int>("sortingOrder", [](Canvas& c, int v) { c.SetSortingOrder(v); });
        t.template Member<bool>("overrideSorting", &Canvas::overrideSorting);
        t.template Field<float>("scaleFactor", [](Canvas& c, float v) { c.SetScaleFactor(v); });
    });
    // The alias S lives inside the lambda because the enum types are nested in the component and
    // would otherwise need the full name on each line. Both referencePixelsPerUnit and scaleFactor
    // also exist as keys of Canvas; here they fill the scaler's own members, and the canvas's
    // values are separate.
    ComponentTypes::Define<CanvasScaler>("CanvasScaler", [](auto& t) {
        using S = CanvasScaler;
        t.template Enum<S::ScaleMode>("uiScaleMode",
                                      {{"ConstantPixelSize", S::ScaleMode::ConstantPixelSize},
                                       {"ScaleWithScreenSize", S::ScaleMode::ScaleWithScreenSize},
                                       {"ConstantPhysicalSize", S::ScaleMode::ConstantPhysicalSize}},
                                      &S::uiScaleMode);
        t.template Member<float>("scaleFactor", &S::scaleFactor);
        t.template Member<Vector2>("referenceResolution", &S::referenceResolution);
        t.template Enum<S::ScreenMatchMode>("screenMatchMode",
                                            {{"MatchWidthOrHeight", S::ScreenMatchMode::MatchWidthOrHeight},
                                             {"Expand", S::ScreenMatchMode::Expand},
                                             {"Shrink", S::ScreenMatchMode::Shrink}},
                                            &S::screenMatchMode);
        t.template Member<float>("matchWidthOrHeight", &S::matchWidthOrHeight);
        t.template Member<float>("referencePixelsPerUnit", &S::referencePixelsPerUnit);
        t.template Member<float>("physicalDpiFallback", &S::physicalDpiFallback);
        t.template Member<float>("defaultSpriteDPI", &S::defaultSpriteDPI);
    });
    ComponentTypes::Define<Camera>("Camera", [](auto& t) {
        t.template Member<bool>("orthographic", &Camera::orthographic);
        t.template Member<float>("orthographicSize", &Camera::orthographicSize);
        t.template Member<float>("nearClipPlane", &Camera::nearClipPlane);
        t.template Member<float>("farClipPlane", &Camera::farClipPlane);
        t.template Member<float>("depth", &Camera::depth);
    });
    ComponentTypes::Define<CanvasGroup>("CanvasGroup", [](auto& t) {
        // Alpha is the one key of this component that goes through a setter; the three flags are
        // written directly.
        t.template Field<float>("alpha", [](CanvasGroup& c, float v) { c.SetAlpha(v); });
        t.template Member<bool>("interactable", &CanvasGroup::interactable);
        t.template Member<bool>("blocksRaycasts", &CanvasGroup::blocksRaycasts);
        t.template Member<bool>("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
    });
    ComponentTypes::Define<GridLayoutGroup>("GridLayoutGroup", [](auto& t) {
        using G = GridLayoutGroup;
        // [left, right, top, bottom]
        t.Custom("padding", [](G& c, const nlohmann::json& v, const TemplateContext&) {
            // Anything but an array of exactly four elements is refused, so a single number is not
            // accepted as shorthand for equal padding on all sides, and [8, 8] fails too.
            if (!v.is_array() || v.size() != 4) return false;
            // All four elements are checked before the first one is stored, so a refused value
            // leaves the old padding whole. The test is for integers as JSON writes them: [10, 10,
            // 5, 5] passes, while [10, 10, 5.0, 5] is refused because 5.0 parses as a
            // floating-point number.
            for (const auto& e : v) {
                if (!e.is_number_integer()) return false;
            }
            // With [10, 20, 5, 0] the assignment stores left 10, right 20, top 5 and bottom 0. The
            // order is positional, so it must stay in step with the member order of the padding
            // type.
            c.padding = {v[0].get<int>(), v[1].get<int>(), v[2].get<int>(), v[3].get<int>()};
            return true;
        });
        t.template Member<Vector2>("cellSize", &G::cellSize);
        t.template Member<Vector2>("spacing", &G::spacing);
        t.template Enum<G::Corner>("startCorner",
                                   {{"UpperLeft", G::Corner::UpperLeft}, {"UpperRight", G::Corner::UpperRight},
                                    {"LowerLeft", G::Corner::LowerLeft}, {"LowerRight", G::Corner::LowerRight}},
                                   &G::startCorner);
        t.template Enum<G::Axis>("startAxis", {{"Horizontal", G::Axis::Horizontal}, {"Vertical", G::Axis::Vertical}},
                                 &G::startAxis);
        // The grid shares the TextAnchor enum with Text, so the same nine names work for
        // childAlignment here and for alignment on a text. A tenth anchor would have to be added
        // to both tables.
        t.template Enum<TextAnchor>("childAlignment",
                                    {{"UpperLeft", TextAnchor::UpperLeft}, {"UpperCenter", TextAnchor::UpperCenter},
                                     {"UpperRight", TextAnchor::UpperRight}, {"MiddleLeft", TextAnchor::MiddleLeft},
                                     {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
                                     {"LowerLeft", TextAnchor::LowerLeft}, {"LowerCenter", TextAnchor::LowerCenter},
                                     {"LowerRight", TextAnchor::LowerRight}},
                                    &G::childAlignment);
        t.template Enum<G::Constraint>("constraint",
                                       {{"Flexible", G::Constraint::Flexible},
                                        {"FixedColumnCount", G::Constraint::FixedColumnCount},
                                        {"FixedRowCount", G::Constraint::FixedRowCount}},
                                       &G::constraint);
        // The count goes through a setter although the constraint mode beside it is a direct
        // member write, so keep the two forms apart when editing.
        t.template Field<int>("constraintCount", [](G& c, int v) { c.SetConstraintCount(v); });
    });
    ComponentTypes::Define<Mask>("Mask", [](auto& t) { t.template Member<bool>("showMaskGraphic", &Mask::showMaskGraphic); });
    // The event system's own components live in engine/input, which has no registration of its own; a
    // template canvas needs its raycaster.
    ComponentTypes::Define<GraphicRaycaster>("GraphicRaycaster", [](auto& t) {
        t.template Member<bool>("ignoreReversedGraphics", &GraphicRaycaster::ignoreReversedGraphics);
    });
    ComponentTypes::Define<EventSystem>("EventSystem", [](auto& t) {
        t.template Member<int>("pixelDragThreshold", &EventSystem::pixelDragThreshold);
        t.template Member<bool>("sendNavigationEvents", &EventSystem::sendNavigationEvents);
    });
}

// Registers the drawable types. Each one starts with GraphicFields, and plain Graphic has no keys
// beyond those.
void RegisterGraphics() {
    ComponentTypes::Define<Graphic>("Graphic", [](auto& t) { GraphicFields(t); });
    ComponentTypes::Define<Image>("Image", [](auto& t) {
        GraphicFields(t);
        // The sprite is given in the template as an asset and arrives here already converted to a
        // shared pointer.
        t.template Field<std::shared_ptr<Sprite>>("sprite", [](Image& c, std::shared_ptr<Sprite> s) { c.SetSprite(s); });
        // "type" names the component in a template entry; the image's own type is "imageType".
        t.template Enum<Image::Type>("imageType",
                                     {{"Simple", Image::Type::Simple},
                                      {"Sliced", Image::Type::Sliced},
                                      {"Tiled", Image::Type::Tiled},
                                      {"Filled", Image::Type::Filled}},
                                     &Image::type);
        // The fill keys are stored whatever imageType says; no check here ties them to Filled, so
        // a template may set them in any combination.
        t.template Enum<Image::FillMethod>("fillMethod",
                                           {{"Horizontal", Image::FillMethod::Horizontal},
                                            {"Vertical", Image::FillMethod::Vertical},
                                            {"Radial90", Image::FillMethod::Radial90},
                                            {"Radial180", Image::FillMethod::Radial180},
                                            {"Radial360", Image::FillMethod::Radial360}},
                                           &Image::fillMethod);
        // The origin is a bare integer, unlike the named fill method above it, so templates must
        // write a number here and a name such as "Left" does not fit the key.
        t.template Member<int>("fillOrigin", &Image::fillOrigin);
        t.template Member<bool>("fillClockwise", &Image::fillClockwise);
        t.template Member<bool>("fillCenter", &Image::fillCenter);
        // The amount is the one fill key that uses a setter; the others are bound to members.
        t.template Field<float>("fillAmount", [](Image& c, float v) { c.SetFillAmount(v); });
        t.template Member<bool>("preserveAspect", &Image::preserveAspect);
        t.template Member<float>("alphaHitTestMinimumThreshold", &Image::alphaHitTestMinimumThreshold);
    });
    ComponentTypes::Define<RawImage>("RawImage", [](auto& t) {
        GraphicFields(t);
        t.template Member<std::shared_ptr<Texture2D>>("texture", &RawImage::texture);
        t.Custom("uvRect", [](RawImage& c, const nlohmann::json& v, const TemplateContext&) {
            // The rectangle must be an array of exactly four elements; an object with named parts
            // is refused.
            if (!v.is_array() || v.size() != 4) return false;
            // The numbers are collected in a local array first, so a bad fourth element cannot
            // leave uvRect half changed. Unlike the grid's padding, any JSON number will do: [0,
            // 0, 0.5, 1] mixes integers and fractions and gives 0, 0, 0.5 and 1 as floats.
            float r[4];
            for (std::size_t i = 0; i < 4; ++i) {
                if (!v[i].is_number()) return false;
                r[i] = v[i].get<float>();
            }
            c.uvRect = {r[0], r[1], r[2], r[3]};
            return true;
        });
    });
    // Content, font and size go through setters, while style, alignment, wrapping and the best-fit
    // limits are written to members. A change made through the member bindings relies on the text
    // reading those members when it next lays itself out.
    ComponentTypes::Define<Text>("Text", [](auto& t) {
        GraphicFields(t);
        t.template Field<std::string>("text", [](Text& c, std::string v) { c.SetText(std::move(v)); });
        t.template Field<std::shared_ptr<Font>>("font", [](Text& c, std::shared_ptr<Font> f) { c.SetFont(std::move(f)); });
        t.template Field<int>("fontSize", [](Text& c, int v) { c.SetFontSize(v); });
        t.template Enum<FontStyle>("fontStyle",
                                   {{"Normal", FontStyle::Normal},
                                    {"Bold", FontStyle::Bold},
                                    {"Italic", FontStyle::Italic},
                                    {"BoldAndItalic", FontStyle::BoldAndItalic}},
                                   &Text::fontStyle);
        t.template Enum<TextAnchor>("alignment",
                                    {{"UpperLeft", TextAnchor::UpperLeft},
                                     {"UpperCenter", TextAnchor::UpperCenter},
                                     {"UpperRight", TextAnchor::UpperRight},
                                     {"MiddleLeft", TextAnchor::MiddleLeft},
                                     {"MiddleCenter", TextAnchor::MiddleCenter},
                                     {"MiddleRight", TextAnchor::MiddleRight},
                                     {"LowerLeft", TextAnchor::LowerLeft},
                                     {"LowerCenter", TextAnchor::LowerCenter},
                                     {"LowerRight", TextAnchor::LowerRight}},
                                    &Text::alignment);
        t.template Member<float>("lineSpacing", &Text::lineSpacing);
        t.template Member<bool>("supportRichText", &Text::supportRichText);
        // Horizontal and vertical overflow are separate enums that share the name Overflow. Each
        // table has its own type, so "Truncate" is a valid name only for the vertical key and
        // "Wrap" only for the horizontal one.
        t.template Enum<HorizontalWrapMode>("horizontalOverflow",
                                            {{"Wrap", HorizontalWrapMode::Wrap}, {"Overflow", HorizontalWrapMode::Overflow}},
                                            &Text::horizontalOverflow);
        t.template Enum<VerticalWrapMode>("verticalOverflow",
                                          {{"Truncate", VerticalWrapMode::Truncate}, {"Overflow", VerticalWrapMode::Overflow}},
                                          &Text::verticalOverflow);
        t.template Member<bool>("resizeTextForBestFit", &Text::resizeTextForBestFit);
        // The two limits are stored independently; no check here requires the minimum to be at or
        // below the maximum.
        t.template Member<int>("resizeTextMinSize", &Text::resizeTextMinSize);
        t.template Member<int>("resizeTextMaxSize", &Text::resizeTextMaxSize);
        t.template Member<bool>("alignByGeometry", &Text::alignByGeometry);
    });
}

// Registers the interactive controls. Toggle, Slider, Dropdown, InputField and Scrollbar take
// their starting state through a setter of the WithoutNotify kind, because applying a template is
// not a user's change and should not reach the change listeners. Follow the same rule when adding
// a control with a value.
void RegisterControls() {
    ComponentTypes::Define<Selectable>("Selectable", [](auto& t) { SelectableFields(t); });
    ComponentTypes::Define<Button>("Button", [](auto& t) {
        SelectableFields(t);
        // The JSON is handed whole to the event's persistent calls, together with the button's own
        // game object and the template context, and the reader's verdict is returned as the key's
        // result. UIEvent::Invoke runs these calls before the listeners added with AddListener.
        t.Custom("onClick", [](Button& c, const nlohmann::json& v, const TemplateContext& ctx) {
            return c.onClick.persistentCalls.ReadTemplate(c.gameObject(), v, ctx);
        });
    });
    ComponentTypes::Define<ToggleGroup>("ToggleGroup", [](auto& t) {
        t.template Member<bool>("allowSwitchOff", &ToggleGroup::allowSwitchOff);
    });
    // The checkmark is bound to a public member, but the group must go through SetGroup because
    // Toggle keeps it private and ToggleGroup holds its own list of members.
    ComponentTypes::Define<Toggle>("Toggle", [](auto& t) {
        SelectableFields(t);
        t.template Reference<Graphic>("graphic", &Toggle::graphic);
        t.template Reference<ToggleGroup>("group", [](Toggle& c, ToggleGroup* g) { c.SetGroup(g); });
        // Toggle starts with its state on, so a template that wants an unchecked box has to write
        // false; leaving the key out does not turn it off.
        t.template Field<bool>("isOn", [](Toggle& c, bool v) { c.SetIsOnWithoutNotify(v); });
    });
    ComponentTypes::Define<Slider>("Slider", [](auto& t) {
        SelectableFields(t);
        t.template Reference<RectTransform>("fillRect", &Slider::fillRect);
        t.template Reference<RectTransform>("handleRect", &Slider::handleRect);
        t.template Enum<Slider::Direction>("direction",
                                           {{"LeftToRight", Slider::Direction::LeftToRight},
                                            {"RightToLeft", Slider::Direction::RightToLeft},
                                            {"BottomToTop", Slider::Direction::BottomToTop},
                                            {"TopToBottom", Slider::Direction::TopToBottom}},
                                           &Slider::direction);
        // The range, the whole-number flag and the value all go through setters, so a template
        // cannot write the slider's stored numbers behind its back. Only the value has a quiet
        // variant here.
        t.template Field<float>("minValue", [](Slider& c, float v) { c.SetMinValue(v); });
        t.template Field<float>("maxValue", [](Slider& c, float v) { c.SetMaxValue(v); });
        t.template Field<bool>("wholeNumbers", [](Slider& c, bool v) { c.SetWholeNumbers(v); });
        t.template Field<float>("value", [](Slider& c, float v) { c.SetValueWithoutNotify(v); });
    });
    ComponentTypes::Define<Dropdown>("Dropdown", [](auto& t) {
        SelectableFields(t);
        t.template Reference<Text>("captionText", &Dropdown::captionText);
        t.template Reference<Image>("captionImage", &Dropdown::captionImage);
        // ["One", "Two"] or [{"text": "One", "image": "sprite name"}, ...]
        t.Custom("options", [](Dropdown& c, const nlohmann::json& v, const TemplateContext& ctx) {
            // A lone string or object is refused even for a single option; it has to be written as
            // ["One"].
            if (!v.is_array()) return false;
            // Options are gathered in a local list and reach the dropdown only when every entry
            // has parsed. With ["One", {"text": "Two"}, 3] the first two are built, the 3 returns
            // false, and the dropdown keeps the options it had.
            std::vector<Dropdown::OptionData> items;
            for (const auto& o : v) {
                Dropdown::OptionData item;
                // A bare string is shorthand for an object with only a text, so "One" and {"text":
                // "One"} build the same option.
                if (o.is_string()) {
                    item.text = o.get<std::string>();
                } else if (o.is_object()) {
                    // Both keys of an object are optional: {} still adds an option, with its text
                    // and image left at their defaults. Keys other than text and image are ignored
                    // without an error.
                    if (auto text = o.find("text"); text != o.end()) {
                        // A text of another type is not converted, so {"text": 5} refuses the
                        // whole list and not just that entry.
                        if (!text->is_string()) return false;
                        item.text = text->get<std::string>();
                    }
                    if (auto image = o.find("image"); image != o.end()) {
                        // The conversion needs the template context to turn the JSON into a
                        // sprite. Its result is tested before use, and a failed conversion refuses
                        // the whole list, so an option is never added with its picture silently
                        // dropped.
                        auto sprite = detail::FromJson<std::shared_ptr<Sprite>>(*image, ctx);
                        if (!sprite) return false;
                        item.image = std::move(*sprite);
                    }
                } else {
                    // Numbers, booleans, null and nested arrays end up here.
                    return false;
                }
                items.push_back(std::move(item));
            }
            // Clearing first makes the key replace the options instead of appending to those
            // already present. An empty array passes the checks above and therefore leaves the
            // dropdown with no options.
            c.ClearOptions();
            c.AddOptions(items);
            return true;
        });
        t.template Field<int>("value", [](Dropdown& c, int v) { c.SetValueWithoutNotify(v); });
    });
    ComponentTypes::Define<InputField>("InputField", [](auto& t) {
        using F = InputField;
        SelectableFields(t);
        t.template Reference<Text>("textComponent", &F::textComponent);
        t.template Reference<Graphic>("placeholder", &F::placeholder);
        t.template Enum<F::ContentType>("contentType",
                                        {{"Standard", F::ContentType::Standard},
                                         {"Autocorrected", F::ContentType::Autocorrected},
                                         {"IntegerNumber", F::ContentType::IntegerNumber},
                                         {"DecimalNumber", F::ContentType::DecimalNumber},
                                         {"Alphanumeric", F::ContentType::Alphanumeric},
                                         {"Name", F::ContentType::Name},
                                         {"EmailAddress", F::ContentType::EmailAddress},
                                         {"Password", F::ContentType::Password},
                                         {"Pin", F::ContentType::Pin},
                                         {"Custom", F::ContentType::Custom}},
                                        &F::contentType);
        t.template Enum<F::LineType>("lineType",
                                     {{"SingleLine", F::LineType::SingleLine},
                                      {"MultiLineSubmit", F::LineType::MultiLineSubmit},
                                      {"MultiLineNewline", F::LineType::MultiLineNewline}},
                                     &F::lineType);
        // A negative limit is stored as 0, so -5 becomes 0 and 12 stays 12. Code that reads
        // characterLimit never sees a negative number from a template.
        t.template Field<int>("characterLimit", [](F& c, int v) { c.characterLimit = v < 0 ? 0 : v; });
        t.Custom("asteriskChar", [](F& c, const nlohmann::json& v, const TemplateContext&) {
            // The size counts bytes, not visible characters, so "*" is accepted while a bullet
            // sign, three bytes in UTF-8, is refused, as is the empty string. The test also
            // guarantees that index 0 in the next step exists and is the whole character.
            if (!v.is_string() || v.get<std::string>().size() != 1) return false;
            c.asteriskChar = v.get<std::string>()[0];
            return true;
        });
        t.template Member<bool>("readOnly", &F::readOnly);
        t.template Field<std::string>("text", [](F& c, std::string v) { c.SetTextWithoutNotify(std::move(v)); });
    });
    // ScrollRect is not given the selectable keys. Its content and viewport are bound to members,
    // but the two scrollbars need their setters, so do not turn them into member references for
    // the sake of symmetry.
    ComponentTypes::Define<ScrollRect>("ScrollRect", [](auto& t) {
        using S = ScrollRect;
        t.template Reference<RectTransform>("content", &S::content);
        t.template Reference<RectTransform>("viewport", &S::viewport);
        t.template Member<bool>("horizontal", &S::horizontal);
        t.template Member<bool>("vertical", &S::vertical);
        t.template Enum<S::MovementType>("movementType",
                                         {{"Unrestricted", S::MovementType::Unrestricted},
                                          {"Elastic", S::MovementType::Elastic},
                                          {"Clamped", S::MovementType::Clamped}},
                                         &S::movementType);
        t.template Member<float>("elasticity", &S::elasticity);
        t.template Member<bool>("inertia", &S::inertia);
        t.template Member<float>("decelerationRate", &S::decelerationRate);
        t.template Member<float>("scrollSensitivity", &S::scrollSensitivity);
        t.template Reference<Scrollbar>("horizontalScrollbar", [](S& c, Scrollbar* b) { c.SetHorizontalScrollbar(b); });
        t.template Reference<Scrollbar>("verticalScrollbar", [](S& c, Scrollbar* b) { c.SetVerticalScrollbar(b); });
    });
    ComponentTypes::Define<ListScroller>("ListScroller", [](auto& t) {
        using L = ListScroller;
        t.template Reference<RectTransform>("viewport", &L::viewport);
        // This component has its own two-value direction enum, where Slider and Scrollbar each
        // have a four-way one; the names are not interchangeable between them.
        t.template Enum<L::ScrollDirection>("scrollDirection",
                                            {{"Vertical", L::ScrollDirection::Vertical},
                                             {"Horizontal", L::ScrollDirection::Horizontal}},
                                            &L::scrollDirection);
        t.template Member<float>("scrollSensitivity", &L::scrollSensitivity);
        t.template Member<bool>("draggable", &L::draggable);
    });
    ComponentTypes::Define<Scrollbar>("Scrollbar", [](auto& t) {
        SelectableFields(t);
        t.template Reference<RectTransform>("handleRect", &Scrollbar::handleRect);
        // The names match those of the slider's direction, but the enum is a separate type, so a
        // new direction must be added to each table on its own.
        t.template Enum<Scrollbar::Direction>("direction",
                                              {{"LeftToRight", Scrollbar::Direction::LeftToRight},
                                               {"RightToLeft", Scrollbar::Direction::RightToLeft},
                                               {"BottomToTop", Scrollbar::Direction::BottomToTop},
                                               {"TopToBottom", Scrollbar::Direction::TopToBottom}},
                                              &Scrollbar::direction);
        t.template Field<float>("size", [](Scrollbar& c, float v) { c.SetSize(v); });
        t.template Field<float>("value", [](Scrollbar& c, float v) { c.SetValueWithoutNotify(v); });
    });
}

void RegisterLayout() {
    // Each axis has its own mode from the same enum, so a template can fit the height to the
    // content and leave the width unconstrained.
    ComponentTypes::Define<ContentSizeFitter>("ContentSizeFitter", [](auto& t) {
        using F = ContentSizeFitter;
        t.template Enum<F::FitMode>("horizontalFit",
                                    {{"Unconstrained", F::FitMode::Unconstrained},
                                     {"MinSize", F::FitMode::MinSize},
                                     {"PreferredSize", F::FitMode::PreferredSize}},
                                    &F::horizontalFit);
        t.template Enum<F::FitMode>("verticalFit",
                                    {{"Unconstrained", F::FitMode::Unconstrained},
                                     {"MinSize", F::FitMode::MinSize},
                                     {"PreferredSize", F::FitMode::PreferredSize}},
                                    &F::verticalFit);
    });
    ComponentTypes::Define<LayoutElement>("LayoutElement", [](auto& t) {
        using E = LayoutElement;
        t.template Member<bool>("ignoreLayout", &E::ignoreLayout);
        // The template names drop the Value ending that the C++ members carry, from here to
        // layoutPriority. A renamed member needs only its pointer changed; the string is what
        // existing templates depend on.
        t.template Member<float>("minWidth", &E::minWidthValue);
        t.template Member<float>("minHeight", &E::minHeightValue);
        t.template Member<float>("preferredWidth", &E::preferredWidthValue);
        t.template Member<float>("preferredHeight", &E::preferredHeightValue);
        t.template Member<float>("flexibleWidth", &E::flexibleWidthValue);
        t.template Member<float>("flexibleHeight", &E::flexibleHeightValue);
        t.template Member<int>("layoutPriority", &E::layoutPriorityValue);
    });
}

// Registers the animation, particle and sound components, and then the loaders for the asset kinds
// that the media and graphics keys refer to.
void RegisterMedia() {
    ComponentTypes::Define<Animator>("Animator", [](auto& t) {
        // The controller is kept as a string, in contrast to the audio source's clip below, which
        // is converted to a shared asset pointer.
        t.template Member<std::string>("runtimeAnimatorController", &Animator::runtimeAnimatorController);
        t.template Member<float>("speed", &Animator::speed);
    });
    ComponentTypes::Define<ParticleSystem>("ParticleSystem", [](auto& t) {
        // These settings sit inside the nested main object, and a C++ pointer to member cannot
        // name a member of a member, hence a lambda for each even though it only assigns.
        t.template Field<float>("duration", [](ParticleSystem& c, float v) { c.main.duration = v; });
        t.template Field<bool>("loop", [](ParticleSystem& c, bool v) { c.main.loop = v; });
        t.template Field<bool>("playOnAwake", [](ParticleSystem& c, bool v) { c.main.playOnAwake = v; });
        t.template Field<float>("startDelay", [](ParticleSystem& c, float v) { c.main.startDelay = v; });
        t.template Field<float>("simulationSpeed", [](ParticleSystem& c, float v) { c.main.simulationSpeed = v; });
        t.template Field<bool>("useUnscaledTime", [](ParticleSystem& c, bool v) { c.main.useUnscaledTime = v; });
    });
    ComponentTypes::Define<AudioSource>("AudioSource", [](auto& t) {
        t.template Member<std::shared_ptr<AudioClip>>("clip", &AudioSource::clip);
        t.template Member<bool>("loop", &AudioSource::loop);
        t.template Member<bool>("mute", &AudioSource::mute);
        t.template Member<bool>("playOnAwake", &AudioSource::playOnAwake);
        t.template Member<float>("pitch", &AudioSource::pitch);
        t.template Field<float>("volume", [](AudioSource& c, float v) { c.SetVolume(v); });
    });

    // Each call ties an asset kind to its file endings and to the function that loads it. The kind
    // comes from the type's own kAssetType constant, so the identifier is not spelled a second
    // time here.
    AssetTypes::Register(AudioClip::kAssetType, {".wav", ".ogg"}, &LoadAudioClipAsset);
    AssetTypes::Register(Font::kAssetType, {".ttf", ".otf"}, &LoadFontAsset);
    // This ending and the next have two parts, and the part before .json is what tells a material
    // from a render texture or from any other JSON file. Shortening either to .json would lose
    // that distinction.
    AssetTypes::Register(Material::kAssetType, {".mat.json"}, &LoadMaterialAsset);
    AssetTypes::Register(RenderTexture::kAssetType, {".rendertexture.json"}, &LoadRenderTextureAsset);
}

}  // namespace

// May be called any number of times and from several places; only the first call registers.
void RegisterUiTemplateTypes() {
    // The registration runs as the initializer of a function-local static, which C++ executes once
    // and guards against concurrent first calls. If a step throws, the static stays uninitialized
    // and the next call starts over from the first step, so the Register functions may then see
    // types that are already defined.
    static const bool registered = [] {
        RegisterTransformAndCanvas();
        RegisterGraphics();
        RegisterControls();
        RegisterLayout();
        RegisterMedia();
        // The value carries no result; it only gives the static something to be initialized with.
        return true;
    }();
    (void)registered;
}

}  // namespace engine
