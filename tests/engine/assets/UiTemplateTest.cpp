// UI screens as view templates in a packed bundle: a small screen built with its fields, hierarchy and
// assets of the same bundle, a click through the event system, the controls with references by path,
// the media asset loaders, and templates with unknown fields or values of the wrong type.
#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundlePacker.h"
#include "engine/assets/ViewTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/image/Sprite.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "engine/ui/Animator.h"
#include "engine/ui/AudioClip.h"
#include "engine/ui/AudioSource.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Material.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

#include "support/Wav.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <array>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using engine::GameObject;
using engine::RectTransform;
using engine::Vector2;

// Builds small font, audio, material and view files byte by byte or as JSON, packs them into an
// asset bundle in a temporary folder, loads them back and checks the resulting objects. The
// helpers at the top produce the binary formats, and the fixture writes a common set of files that
// tests extend with templates or assets of their own. Files have to be written before Pack, since
// the bundle holds what the folder contains at that moment. Build then loads a template from the
// bundle and instantiates it. Log captures are opened before the load or build under test, so that
// its errors can be counted.
std::string Be(std::uint32_t v, int bytes) {
    std::string out;
    // Highest byte first: Be(1000, 2) gives 0x03 0xE8. The count must not exceed 4, because
    // shifting a 32-bit value by 32 or more is undefined.
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return out;
}
// Ogg fields are little-endian, unlike those of TrueType. The value is 64 bits wide because a
// granule position takes 8 bytes.
std::string Le(std::uint64_t v, int bytes) { return testsupport::LittleEndian(v, bytes); }

// A TrueType font with 1000 units per em, ascender 800, descender -200, line gap 100, and the glyphs
// 'A' (advance 600) and 'B' (advance 250).
// A font whose character map is the format 4 subtable of 'A' and 'B', or a format 12 subtable of the
// groups given (start, end, first glyph).
std::string MakeFont(const std::vector<std::array<std::uint32_t, 3>>* groups = nullptr) {
    // In the head table, offset 18 holds the units per em. The zeros elsewhere also select the
    // short loca format, which the loca table below relies on.
    std::string head(54, '\0');
    head.replace(18, 2, Be(1000, 2));
    // Offsets 4, 6 and 8 of hhea are ascender, descender and line gap. Offset 34 is the number of
    // advance entries and must agree with the three pairs in hmtx.
    std::string hhea(36, '\0');
    hhea.replace(4, 2, Be(800, 2));
    // The cast turns -200 into its two's complement form 65336, written as 0xFF 0x38, which a
    // reader of signed 16-bit values takes back as -200.
    hhea.replace(6, 2, Be(static_cast<std::uint16_t>(-200), 2));
    hhea.replace(8, 2, Be(100, 2));
    hhea.replace(34, 2, Be(3, 2));
    // Pairs of advance and left side bearing, one per glyph: glyph 0 is 500 wide, glyph 1 ('A')
    // 600 and glyph 2 ('B') 250.
    const std::string hmtx = Be(500, 2) + Be(0, 2) + Be(600, 2) + Be(0, 2) + Be(250, 2) + Be(0, 2);
    // Format 4: 'A'..'B' to glyphs 1..2, then the closing segment.
    const std::string format4 = Be(4, 2) + Be(32, 2) + Be(0, 2) + Be(4, 2) + Be(4, 2) + Be(1, 2) + Be(0, 2) +
                                Be(0x42, 2) + Be(0xFFFF, 2) + Be(0, 2) + Be(0x41, 2) + Be(0xFFFF, 2) +
                                Be(static_cast<std::uint16_t>(1 - 0x41), 2) + Be(1, 2) + Be(0, 2) + Be(0, 2);
    // A format 12 header is 16 bytes long and ends in the group count, followed by 12 bytes per
    // group. It is put together even without groups, but cmap then takes format4 instead.
    std::string format12 = Be(12, 2) + Be(0, 2) + Be(0, 4) + Be(0, 4) +
                           Be(groups ? static_cast<std::uint32_t>(groups->size()) : 0, 4);
    // The conditional yields a temporary vector, either a copy of *groups or an empty one. The
    // range-for keeps it alive for the whole loop, so a null groups is never dereferenced.
    for (const auto& g : groups ? *groups : std::vector<std::array<std::uint32_t, 3>>{}) {
        format12 += Be(g[0], 4) + Be(g[1], 4) + Be(g[2], 4);
    }
    // One subtable for platform 3, with encoding 10 for the full Unicode range of format 12 or 1
    // for the 16-bit range of format 4. It starts at offset 12, after the 4-byte header and one
    // 8-byte record.
    const std::string cmap = Be(0, 2) + Be(1, 2) + Be(3, 2) + Be(groups ? 10 : 1, 2) + Be(12, 4) + (groups ? format12 : format4);
    // Three empty glyphs: short locations, all at 0, and the version 0.5 glyph count.
    const std::string loca = Be(0, 2) + Be(0, 2) + Be(0, 2) + Be(0, 2);
    // The glyph count 3 ties several tables together: loca needs one entry more, so four, and hmtx
    // has three pairs. Adding a glyph means changing each of them.
    const std::string maxp = Be(0x00005000, 4) + Be(3, 2);
    // The tags stand in ascending order, as a TrueType table directory requires.
    const std::pair<const char*, std::string> tables[] = {{"cmap", cmap}, {"glyf", ""},   {"head", head}, {"hhea", hhea},
                                                          {"hmtx", hmtx}, {"loca", loca}, {"maxp", maxp}};
    std::string out = Be(0x00010000, 4) + Be(7, 2) + Be(64, 2) + Be(2, 2) + Be(0, 2);
    std::string body;
    // Table data begins after the 12-byte header and seven 16-byte records, at 124. The 7 here and
    // the one in the header must follow the number of entries in tables.
    std::size_t offset = 12 + 16 * 7;
    for (const auto& [tag, data] : tables) {
        // The offset is taken before data is appended, so it points at the start of this table.
        // The length is the unpadded size: head is recorded with 54 bytes although it occupies 56.
        out += std::string(tag) + Be(0, 4) + Be(static_cast<std::uint32_t>(offset + body.size()), 4) +
               Be(static_cast<std::uint32_t>(data.size()), 4);
        body += data;
        // Tables start on 4-byte boundaries. With the format 4 map, cmap takes 44 bytes, glyf
        // none, and head therefore starts at 168; its 54 bytes are padded to 56, which puts hhea
        // at 224.
        body.resize((body.size() + 3) / 4 * 4, '\0');
    }
    return out + body;
}

// A 16-bit PCM WAVE file of frames frames.
std::string MakeWav(int channels, int rate, int frames) {
    // A frame is one sample for each channel, so 11025 frames at 22050 Hz last 0.5 seconds in mono
    // and stereo alike.
    return testsupport::PcmWav(channels, rate, static_cast<std::size_t>(frames));
}

// The page has a single segment whose length byte is the size of the body. A body must therefore
// stay below 255 bytes: 255 would mean that the packet continues, and larger sizes would be cut
// off by the cast.
std::string OggPage(std::uint64_t granule, const std::string& body) {
    return "OggS" + std::string(1, '\0') + std::string(1, '\2') + Le(granule, 8) + Le(7, 4) + Le(0, 4) + Le(0, 4) +
           std::string(1, '\1') + std::string(1, static_cast<char>(body.size())) + body;
}

// An Ogg Vorbis stream: the identification header, then a last page at granule position samples.
std::string MakeOgg(int channels, int rate, std::uint64_t samples) {
    // The packet is 30 bytes: 7 for type and signature, 4 for the version, 1 for channels, 4 for
    // the rate, 12 for three bitrates left at zero, 1 for the block sizes and 1 for the framing
    // bit. Explicit lengths keep the literals' terminating zeros out.
    const std::string id = std::string("\x01vorbis", 7) + Le(0, 4) + std::string(1, static_cast<char>(channels)) +
                           Le(rate, 4) + std::string(12, '\0') + std::string("\xB8\x01", 2);
    // The body "abc" holds no audio, so a clip's length can come only from the granule position:
    // 88200 samples at 44100 Hz make the 2 seconds expected of jingle.
    return OggPage(0, id) + OggPage(samples, "abc");
}

// The constructor fills the lobby folder, a test adds its own files to it, Pack turns the folder
// into a bundle and Build makes objects from one of its templates. Rect and Click serve the checks
// on the result.
class UiTemplateTest : public testsupport::EngineFixture {
protected:
    UiTemplateTest() {
        // The same size as the reference resolution in the Lobby template, which gives a canvas
        // scale of 1 and lets the test state rects and click positions in pixels.
        engine::Device::SetScreenSize(800, 600);
        GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        // One image serves as sprite, raw texture and material texture; the type asked for when
        // loading "panel" decides which of them comes back.
        engine::Texture2D panel(8, 4);
        const auto png = panel.EncodeToPNG();
        temp_.Write("lobby/panel.png", std::string(png.begin(), png.end()));
        temp_.Write("lobby/Main.ttf", MakeFont());
        temp_.Write("lobby/click.wav", MakeWav(2, 22050, 11025));
        temp_.Write("lobby/jingle.ogg", MakeOgg(1, 44100, 88200));
        // The colour has three components on purpose: the material test expects the missing alpha
        // to become 1. The texture is named as an asset of the same bundle.
        temp_.Write("lobby/grey.mat.json", R"({"shader": "UI/Grey", "floats": {"_MinX": -5},
            "vectors": {"_Center": [1, 2, 3, 4]}, "colors": {"_Color": [0.5, 0.5, 0.5]}, "textures": {"_MainTex": "panel"}})");
    }

    // The bundle is written beside the lobby folder, not into it, so it doesn't become part of its
    // own input. A failed pack is recorded with EXPECT, since ASSERT works only in functions
    // returning void; callers therefore assert the returned pointer themselves.
    engine::AssetBundlePtr Pack() {
        const std::string out = temp_.str() + "/lobby.abpack";
        std::string error;
        EXPECT_TRUE(engine::PackBundleFolder(temp_.str() + "/lobby", out, {"ui/lobby.abpack", {}, 6}, &error)) << error;
        return engine::AssetBundle::LoadFromFile(out);
    }

    // Returns null after recording a failure when the template doesn't load, so a caller has to
    // assert the result before using it.
    GameObject* Build(const engine::AssetBundlePtr& bundle, const std::string& name) {
        auto view = bundle->LoadAsset<engine::ViewTemplate>(name);
        EXPECT_TRUE(view) << name;
        return view ? engine::Instantiate(view) : nullptr;
    }

    // Gives null for an object whose transform is not a RectTransform, which is how the hierarchy
    // check tells UI objects from others. The object itself must not be null.
    static RectTransform* Rect(GameObject* go) { return dynamic_cast<RectTransform*>(go->transform()); }

    // The press and the release are both made before a frame runs, and the two steps then let them
    // be handled. The caller can check the effect as soon as this returns.
    void Click(Vector2 p) {
        engine::Input::SetMousePosition(p);
        engine::Input::MouseDown();
        engine::Input::MouseUp();
        Step(2);
    }
};

TEST_F(UiTemplateTest, ASmallScreenIsBuiltWithItsFieldsAndAssetsAndItsButtonTakesClicks) {
    temp_.Write("lobby/Lobby.view.json", R"({
      "name": "Lobby",
      "transform": {"type": "RectTransform"},
      "components": [
        {"type": "Canvas", "sortingOrder": 3},
        {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [800, 600]},
        {"type": "GraphicRaycaster"}
      ],
      "children": [{
        "name": "Panel",
        "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-40, -40]},
        "components": [{"type": "Image", "sprite": "panel", "imageType": "Sliced", "color": [0.2, 0.2, 0.2, 0.9]}],
        "children": [
          {"name": "Title",
           "transform": {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                         "sizeDelta": [0, 60], "anchoredPosition": [0, -10]},
           "components": [{"type": "Text", "text": "AB", "font": "Main", "fontSize": 20, "alignment": "MiddleCenter",
                           "color": [1, 0.8, 0], "raycastTarget": false}]},
          {"name": "PlayButton",
           "transform": {"type": "RectTransform", "sizeDelta": [200, 80], "anchoredPosition": [0, -100]},
           "components": [{"type": "Image", "sprite": "panel", "material": "grey"},
                          {"type": "Button", "targetGraphic": "."},
                          {"type": "AudioSource", "clip": "click", "playOnAwake": false, "volume": 0.5}],
           "children": [{"name": "Label",
                         "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                         "components": [{"type": "Text", "text": "PLAY", "raycastTarget": false}]}]}
        ]
      }]
    })");
    auto bundle = Pack();
    ASSERT_TRUE(bundle);
    // In place before Build, so errors from loading the template and from creating its objects are
    // both counted.
    testsupport::LogCapture log(true);
    GameObject* root = Build(bundle, "Lobby");
    ASSERT_TRUE(root);
    EXPECT_EQ(log.Count(engine::LogType::Error), 0u) << log.All();
    Step(1);

    // Hierarchy: every object a UI object, in template order.
    EXPECT_EQ(root->name(), "Lobby(Clone)");
    GameObject* panel = root->FindChild("Panel");
    GameObject* title = root->FindChild("Panel/Title");
    GameObject* button = root->FindChild("Panel/PlayButton");
    GameObject* label = root->FindChild("Panel/PlayButton/Label");
    // These pointers are dereferenced from here on, so a missing object has to end the test rather
    // than crash it.
    ASSERT_TRUE(panel && title && button && label);
    EXPECT_EQ(panel->GetChild(0), title);
    EXPECT_EQ(panel->GetChild(1), button);
    for (GameObject* go : {root, panel, title, button, label}) EXPECT_TRUE(Rect(go)) << go->name();

    auto* canvas = root->GetComponent<engine::Canvas>();
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->sortingOrder(), 3);
    EXPECT_EQ(root->GetComponent<engine::CanvasScaler>()->uiScaleMode,
              engine::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    // The 800 by 600 screen divided by the same reference resolution gives 1.
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.0f);
    // Anchors at the corners stretch the panel over its parent, and sizeDelta is added to that:
    // 800 - 40 = 760 and 600 - 40 = 560.
    EXPECT_EQ(Rect(panel)->rect().size(), (Vector2{760, 560}));
    // Stretched in width only: 760 + 0 from the panel, while both vertical anchors are at 1, which
    // leaves the height to sizeDelta alone, 60.
    EXPECT_EQ(Rect(title)->rect().size(), (Vector2{760, 60}));
    EXPECT_EQ(Rect(title)->pivot(), (Vector2{0.5f, 1}));
    EXPECT_EQ(Rect(title)->anchoredPosition(), (Vector2{0, -10}));
    EXPECT_EQ(Rect(label)->rect().size(), (Vector2{200, 80}));
    // The template gives the button no anchors, so it is placed from the panel's centre: (400,
    // 300) plus (0, -100).
    EXPECT_TRUE(engine::Approximately(Rect(button)->position(), {400, 200, 0}));

    // Assets come from the same bundle, shared with what the bundle hands out.
    auto* panelImage = panel->GetComponent<engine::Image>();
    // Compares the pointers, so a second copy of the sprite with equal content would fail here.
    EXPECT_EQ(panelImage->sprite(), bundle->LoadAsset<engine::Sprite>("panel"));
    EXPECT_EQ(panelImage->type, engine::Image::Type::Sliced);
    EXPECT_FLOAT_EQ(panelImage->color().a, 0.9f);
    auto* titleText = title->GetComponent<engine::Text>();
    EXPECT_EQ(titleText->text(), "AB");
    EXPECT_EQ(titleText->font(), bundle->LoadAsset<engine::Font>("Main"));
    // Ascender, descender and gap in units of the em: (800 + 200 + 100) / 1000.
    EXPECT_FLOAT_EQ(titleText->font()->lineHeight, 1.1f);
    EXPECT_FLOAT_EQ(titleText->preferredWidth(), 20 * (0.6f + 0.25f));  // measured with the font's advances
    EXPECT_EQ(titleText->fontSize(), 20);
    EXPECT_EQ(titleText->alignment, engine::TextAnchor::MiddleCenter);
    EXPECT_FALSE(titleText->raycastTarget);
    EXPECT_FLOAT_EQ(titleText->color().g, 0.8f);
    auto* buttonImage = button->GetComponent<engine::Image>();
    ASSERT_TRUE(buttonImage->material());
    EXPECT_EQ(buttonImage->material()->shader, "UI/Grey");
    EXPECT_EQ(buttonImage->material()->mainTexture(), bundle->LoadAsset<engine::Texture2D>("panel"));
    auto* audio = button->GetComponent<engine::AudioSource>();
    ASSERT_TRUE(audio->clip);
    EXPECT_FLOAT_EQ(audio->clip->length(), 0.5f);
    EXPECT_FLOAT_EQ(audio->volume(), 0.5f);
    EXPECT_FALSE(audio->isPlaying());
    EXPECT_EQ(label->GetComponent<engine::Text>()->text(), "PLAY");

    // A click on the button reaches its onClick; one on the panel beside it does not.
    auto* play = button->GetComponent<engine::Button>();
    // The path "." means the object the button itself is on, and the graphic found there is its
    // Image.
    EXPECT_EQ(play->targetGraphic.get(), buttonImage);
    int clicks = 0;
    play->onClick.AddListener([&] { ++clicks; });
    // The button covers x from 300 to 500 and y from 160 to 240, so this is its centre. The label
    // lies over the whole button but has raycastTarget off.
    Click({400, 200});
    EXPECT_EQ(clicks, 1);
    Click({400, 550});  // on the title, which takes no raycasts: the panel is hit
    // Inside the panel, which reaches from (20, 20) to (780, 580), but clear of the button.
    Click({100, 100});
    EXPECT_EQ(clicks, 1);
    // Close to the upper right corner of the button, so a rect that came out too small or shifted
    // would miss this click.
    Click({480, 230});
    EXPECT_EQ(clicks, 2);
}

TEST_F(UiTemplateTest, ControlsFindTheirPartsByPathAndTakeTheirFieldsInDeclaredOrder) {
    // Several fields are listed in an awkward order, such as the slider's value before its limits
    // and the dropdown's value before its options. Applied in the order of the JSON, they would be
    // set before what they depend on.
    temp_.Write("lobby/Settings.view.json", R"({
      "name": "Settings",
      "transform": {"type": "RectTransform"},
      "components": [{"type": "Canvas"}, {"type": "CanvasGroup", "alpha": 0.5, "interactable": false},
                     {"type": "ToggleGroup", "allowSwitchOff": false}],
      "children": [
        {"name": "Sound", "transform": {"type": "RectTransform"},
         "components": [{"type": "Image"}, {"type": "Toggle", "graphic": "Check", "group": "..", "isOn": true}],
         "children": [{"name": "Check", "transform": {"type": "RectTransform"}, "components": [{"type": "Image"}]}]},
        {"name": "Music", "transform": {"type": "RectTransform"},
         "components": [{"type": "Image"}, {"type": "Toggle", "graphic": "Check", "group": "/", "isOn": false}],
         "children": [{"name": "Check", "transform": {"type": "RectTransform"}, "components": [{"type": "Image"}]}]},
        {"name": "Volume", "transform": {"type": "RectTransform"},
         "components": [{"type": "Slider", "value": 7.4, "wholeNumbers": true, "maxValue": 10, "minValue": 5,
                         "fillRect": "Fill", "direction": "BottomToTop", "interactable": false}],
         "children": [{"name": "Fill", "transform": {"type": "RectTransform"}}]},
        {"name": "Language", "transform": {"type": "RectTransform"},
         "components": [{"type": "Dropdown", "value": 1, "options": ["English", {"text": "Deutsch", "image": "panel"}],
                         "captionText": "Label"}],
         "children": [{"name": "Label", "transform": {"type": "RectTransform"}, "components": [{"type": "Text"}]}]},
        {"name": "Name", "transform": {"type": "RectTransform"},
         "components": [{"type": "InputField", "textComponent": "Text", "placeholder": "Hint", "contentType": "Password",
                         "characterLimit": 8, "asteriskChar": "#", "text": "abc"}],
         "children": [{"name": "Text", "transform": {"type": "RectTransform"}, "components": [{"type": "Text"}]},
                      {"name": "Hint", "transform": {"type": "RectTransform"}, "components": [{"type": "Text", "text": "Name"}]}]},
        {"name": "List", "transform": {"type": "RectTransform"},
         "components": [{"type": "Mask", "showMaskGraphic": false},
                        {"type": "ScrollRect", "content": "Viewport/Content", "viewport": "Viewport", "horizontal": false,
                         "movementType": "Clamped"}],
         "children": [{"name": "Viewport", "transform": {"type": "RectTransform"},
                       "children": [{"name": "Content", "transform": {"type": "RectTransform"}}]}]},
        {"name": "Fx", "transform": {"type": "RectTransform"},
         "components": [{"type": "ParticleSystem", "duration": 2, "loop": false},
                        {"type": "Animator", "runtimeAnimatorController": "FxCtrl", "speed": 2},
                        {"type": "RawImage", "texture": "panel", "uvRect": [0, 0, 0.5, 0.5]},
                        {"type": "AudioSource", "clip": "jingle", "loop": true}]}
      ]
    })");
    auto bundle = Pack();
    ASSERT_TRUE(bundle);
    testsupport::LogCapture log(true);
    GameObject* root = Build(bundle, "Settings");
    ASSERT_TRUE(root);
    EXPECT_EQ(log.Count(engine::LogType::Error), 0u) << log.All();

    auto* group = root->GetComponent<engine::CanvasGroup>();
    EXPECT_FLOAT_EQ(group->alpha(), 0.5f);
    EXPECT_FALSE(group->interactable);
    auto* toggles = root->GetComponent<engine::ToggleGroup>();
    auto* sound = root->FindChild("Sound")->GetComponent<engine::Toggle>();
    auto* music = root->FindChild("Music")->GetComponent<engine::Toggle>();
    // Sound names the group as "..", its parent, and Music as "/", the root of the template. Both
    // paths lead to the same object here.
    EXPECT_EQ(sound->group(), toggles);
    EXPECT_EQ(music->group(), toggles);
    // A path names an object, and the field decides which component is taken from it: the Image
    // for a graphic, the RectTransform for fillRect below.
    EXPECT_EQ(sound->graphic.get(), root->FindChild("Sound/Check")->GetComponent<engine::Image>());
    EXPECT_TRUE(sound->isOn());
    EXPECT_FALSE(music->isOn());
    // A toggle that is off hides its check mark by alpha; the Image component stays in place.
    EXPECT_FLOAT_EQ(root->FindChild("Music/Check")->GetComponent<engine::Image>()->canvasRendererAlpha(), 0);
    EXPECT_FALSE(sound->IsInteractable()) << "the canvas group above is not interactable";

    auto* slider = root->FindChild("Volume")->GetComponent<engine::Slider>();
    EXPECT_FLOAT_EQ(slider->minValue(), 5);
    EXPECT_FLOAT_EQ(slider->maxValue(), 10);
    // 7.4 is within 5 to 10 and is rounded to 7 because wholeNumbers is set.
    EXPECT_FLOAT_EQ(slider->value(), 7);
    EXPECT_EQ(slider->fillRect.get(), Rect(root->FindChild("Volume/Fill")));
    EXPECT_EQ(slider->direction, engine::Slider::Direction::BottomToTop);
    // This is the slider's own flag from the template, whereas IsInteractable on the toggle above
    // also takes the canvas group into account.
    EXPECT_FALSE(slider->interactable());

    // The caption is in place before the options and the value: it shows the chosen option.
    auto* dropdown = root->FindChild("Language")->GetComponent<engine::Dropdown>();
    // An option may be plain text or an object with text and image. The count is asserted because
    // the next line reads index 1.
    ASSERT_EQ(dropdown->options.size(), 2u);
    EXPECT_EQ(dropdown->options[1].image, bundle->LoadAsset<engine::Sprite>("panel"));
    EXPECT_EQ(dropdown->value(), 1);
    EXPECT_EQ(root->FindChild("Language/Label")->GetComponent<engine::Text>()->text(), "Deutsch");

    auto* input = root->FindChild("Name")->GetComponent<engine::InputField>();
    EXPECT_EQ(input->textComponent.get(), root->FindChild("Name/Text")->GetComponent<engine::Text>());
    EXPECT_EQ(input->placeholder.get(), root->FindChild("Name/Hint")->GetComponent<engine::Text>());
    EXPECT_EQ(input->contentType, engine::InputField::ContentType::Password);
    EXPECT_EQ(input->characterLimit, 8);
    EXPECT_EQ(input->asteriskChar, '#');
    // The field keeps the characters as given; the password type and its '#' don't alter what
    // text() returns.
    EXPECT_EQ(input->text(), "abc");

    auto* scroll = root->FindChild("List")->GetComponent<engine::ScrollRect>();
    EXPECT_EQ(scroll->content.get(), Rect(root->FindChild("List/Viewport/Content")));
    EXPECT_EQ(scroll->viewport.get(), Rect(root->FindChild("List/Viewport")));
    EXPECT_FALSE(scroll->horizontal);
    EXPECT_EQ(scroll->movementType, engine::ScrollRect::MovementType::Clamped);
    EXPECT_FALSE(root->FindChild("List")->GetComponent<engine::Mask>()->showMaskGraphic);

    GameObject* fx = root->FindChild("Fx");
    auto* particles = fx->GetComponent<engine::ParticleSystem>();
    EXPECT_FLOAT_EQ(particles->main.duration, 2);
    EXPECT_FALSE(particles->main.loop);
    EXPECT_TRUE(particles->isPlaying()) << "plays on awake";
    // The controller is kept as a plain name: the lobby folder has no asset called FxCtrl, and
    // still no error was logged.
    EXPECT_EQ(fx->GetComponent<engine::Animator>()->runtimeAnimatorController, "FxCtrl");
    EXPECT_FLOAT_EQ(fx->GetComponent<engine::Animator>()->speed, 2);
    auto* raw = fx->GetComponent<engine::RawImage>();
    EXPECT_EQ(raw->texture, bundle->LoadAsset<engine::Texture2D>("panel"));
    EXPECT_EQ(raw->uvRect, (engine::Rect{0, 0, 0.5f, 0.5f}));
    auto* jingle = fx->GetComponent<engine::AudioSource>();
    ASSERT_TRUE(jingle->clip);
    EXPECT_EQ(jingle->clip->channels(), 1);
    EXPECT_EQ(jingle->clip->frequency(), 44100);
    EXPECT_FLOAT_EQ(jingle->clip->length(), 2);
    EXPECT_TRUE(jingle->isPlaying()) << "plays on awake with its clip";
}

TEST_F(UiTemplateTest, MediaAssetsLoadFromTheirFilesAndBadFilesGiveNullWithAnError) {
    auto bundle = Pack();
    ASSERT_TRUE(bundle);
    auto clip = bundle->LoadAsset<engine::AudioClip>("click");
    ASSERT_TRUE(clip);
    // Counted per channel: the stereo file holds 22050 single values but 11025 samples.
    EXPECT_EQ(clip->samples(), 11025);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 22050);
    auto font = bundle->LoadAsset<engine::Font>("Main");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->name(), "Main");
    // Just 'A' and 'B': neither glyph 0 nor the closing 0xFFFF segment of the character map adds
    // an entry.
    EXPECT_EQ(font->advances.size(), 2u);
    EXPECT_FLOAT_EQ(font->advances.at(U'A'), 0.6f);
    EXPECT_FLOAT_EQ(font->advances.at(U'B'), 0.25f);
    auto grey = bundle->LoadAsset<engine::Material>("grey");
    ASSERT_TRUE(grey);
    EXPECT_FLOAT_EQ(grey->GetFloat("_MinX"), -5);
    EXPECT_EQ(grey->GetVector("_Center"), (engine::Vector4{1, 2, 3, 4}));
    EXPECT_FLOAT_EQ(grey->color().r, 0.5f);
    EXPECT_FLOAT_EQ(grey->color().a, 1);

    // Sound files to be cut short below, so that a case fails for its missing part and not for
    // something else in the file.
    const std::string wav = MakeWav(1, 8000, 100);
    const std::string ttf = MakeFont();
    // The path has to start with "bad/", because the loop below cuts four characters off to get
    // the asset name. The bytes are a std::string since binary content may contain zeros.
    struct Case {
        const char* file;
        std::string bytes;
    };
    const Case cases[] = {
        {"bad/empty.wav", ""},
        {"bad/short.wav", wav.substr(0, 30)},
        {"bad/nodata.wav", wav.substr(0, 36)},
        {"bad/zero.wav", MakeWav(0, 8000, 10)},
        {"bad/text.ogg", "OggS but nothing after"},
        {"bad/other.ogg", OggPage(0, "\x01theora-stream-header-data")},
        {"bad/blank.ttf", ""},
        {"bad/half.ttf", ttf.substr(0, ttf.size() / 2)},
        {"bad/noise.otf", std::string(200, '\x7f')},
        {"bad/list.mat.json", "[1, 2]"},
        {"bad/colour.mat.json", R"({"colors": {"_Color": "red"}})"},
        {"bad/texture.mat.json", R"({"textures": {"_MainTex": "no_such_texture"}})"},
    };
    for (const Case& c : cases) temp_.Write(c.file, c.bytes);
    const std::string out = temp_.str() + "/bad.abpack";
    std::string error;
    // Packing must succeed with these files, as their contents are first judged on loading;
    // otherwise the loop below would have no bundle to test.
    ASSERT_TRUE(engine::PackBundleFolder(temp_.str() + "/bad", out, {"ui/bad.abpack", {}, 6}, &error)) << error;
    auto bad = engine::AssetBundle::LoadFromFile(out);
    ASSERT_TRUE(bad);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The name runs from after "bad/" to the first dot: for "bad/list.mat.json" the dot is at
        // 8, which gives 4 characters, "list". The cases need different names, since the extension
        // is lost.
        const std::string name = std::string(c.file).substr(4, std::string(c.file).find('.') - 4);
        // A fresh capture for each case keeps the errors of earlier files out of the count.
        testsupport::LogCapture log(true);
        // Shows that the asset is in the bundle, so the null from LoadAsset means a failed load
        // and not an unknown name.
        EXPECT_TRUE(bad->Contains(name));
        EXPECT_FALSE(bad->LoadAsset(name));
        EXPECT_GE(log.Count(engine::LogType::Error), 1u);
    }
}

TEST_F(UiTemplateTest, UnknownFieldsAndValuesOfTheWrongTypeAreLoggedAndTheRestIsBuilt) {
    // Good and bad fields are mixed within the same components, which shows that a bad one stops
    // neither the fields after it nor the components after its own.
    temp_.Write("lobby/Broken.view.json", R"({
      "name": "Broken",
      "transform": {"type": "RectTransform", "sizeDelta": "wide", "colour": 1, "pivot": [0, 0]},
      "components": [
        {"type": "Text", "text": 5, "fontSize": "big", "alignment": "Middle", "font": "NoSuchFont", "nonsense": true,
         "lineSpacing": 2},
        {"type": "Image", "sprite": "panel", "fillAmount": 0.5, "imageType": "Filled", "fillMethod": 7, "color": [1, 0]},
        {"type": "Button", "targetGraphic": "Nowhere/Else"},
        {"type": "Slider", "fillRect": 3, "handleRect": "../..", "value": 0.25},
        {"type": "Toggle", "graphic": "Child", "group": "Child"},
        {"type": "Image", "sprite": "click"},
        "not an object"
      ],
      "children": [{"name": "Child", "transform": {"type": "RectTransform"},
                    "components": [{"type": "Canvas", "sortingOrder": 1.5}]}]
    })");
    auto bundle = Pack();
    ASSERT_TRUE(bundle);
    testsupport::LogCapture log(true);
    GameObject* root = Build(bundle, "Broken");
    ASSERT_TRUE(root);
    // Runs a frame over controls whose references stayed empty, so an update that depends on them
    // would show up here.
    Step(1);
    // Some of these values are well formed but lead nowhere useful: "../.." climbs out of the
    // template, Child exists but has neither a graphic nor a toggle group, and "click" is a sound,
    // not a sprite. The bare string among the components is reported as a component type with an
    // empty name.
    const char* expected[] = {
        "bad value for RectTransform.sizeDelta",  "RectTransform has no field colour",
        "bad value for Text.text",                "bad value for Text.fontSize",
        "bad value for Text.alignment",           "bad value for Text.font",
        "Text has no field nonsense",             "bad value for Image.fillMethod",
        "bad value for Image.color",              "bad value for Button.targetGraphic: \"Nowhere/Else\"",
        "bad value for Slider.fillRect",          "bad value for Slider.handleRect",
        "bad value for Toggle.graphic",           "bad value for Toggle.group",
        "bad value for Image.sprite: \"click\"",  "unknown component type ''",
        "bad value for Canvas.sortingOrder",
    };
    for (const char* e : expected) EXPECT_TRUE(log.Contains(e, engine::LogType::Error)) << e << "\n" << log.All();

    // What did fit is in place; what did not kept its default.
    EXPECT_EQ(Rect(root)->pivot(), (Vector2{0, 0}));
    EXPECT_EQ(Rect(root)->sizeDelta(), (Vector2{100, 100}));
    auto* text = root->GetComponent<engine::Text>();
    EXPECT_EQ(text->text(), "");
    EXPECT_EQ(text->fontSize(), 14);
    EXPECT_EQ(text->font(), engine::Font::Default());
    EXPECT_FLOAT_EQ(text->lineSpacing, 2);
    auto images = root->GetComponents<engine::Image>();
    // The Image with the unusable sprite is created all the same, just without a sprite. The count
    // is asserted before both entries are indexed.
    ASSERT_EQ(images.size(), 2u);
    EXPECT_TRUE(images[0]->sprite());
    EXPECT_EQ(images[0]->type, engine::Image::Type::Filled);
    // The 7 in the template was refused, so this is the default, while imageType and fillAmount
    // beside it took effect.
    EXPECT_EQ(images[0]->fillMethod, engine::Image::FillMethod::Radial360);
    EXPECT_FLOAT_EQ(images[0]->fillAmount(), 0.5f);
    EXPECT_FALSE(images[1]->sprite());
    EXPECT_FALSE(root->GetComponent<engine::Button>()->targetGraphic);
    // Both rects of the slider were refused, yet its value was set.
    EXPECT_FLOAT_EQ(root->GetComponent<engine::Slider>()->value(), 0.25f);
    EXPECT_FALSE(root->GetComponent<engine::Toggle>()->group());
    // 1.5 is not a whole number; it is refused, not rounded to 1 or 2.
    EXPECT_EQ(root->FindChild("Child")->GetComponent<engine::Canvas>()->sortingOrder(), 0);
}

TEST_F(UiTemplateTest, NamesTypesAndFlagsOfTheWrongTypeAreSkippedWithOneErrorEach) {
    // The wrong types sit on the root, on a component and on a nested child, with valid members
    // between them, so skipping has to work at each level.
    temp_.Write("lobby/Odd.view.json", R"({
      "name": ["Odd"], "active": 1,
      "transform": {"type": 7},
      "components": [{"type": {"Text": 1}}, {"type": "Image"}],
      "children": [{"name": 5, "active": "no", "children": [{"name": "Leaf", "active": false}]}]
    })");
    auto bundle = Pack();
    ASSERT_TRUE(bundle);
    testsupport::LogCapture log(true);
    GameObject* root = Build(bundle, "Odd");
    ASSERT_TRUE(root);
    // Every member is skipped in favour of its default, and the tree is whole and awake.
    EXPECT_EQ(root->name(), "Odd(Clone)");
    EXPECT_TRUE(root->activeSelf());
    EXPECT_TRUE(root->GetComponent<engine::Image>());
    GameObject* child = root->FindChild("GameObject");
    ASSERT_TRUE(child);
    EXPECT_TRUE(child->activeSelf());
    ASSERT_TRUE(child->FindChild("Leaf"));
    // The valid false on Leaf is still honoured beneath a parent whose own flag was refused.
    EXPECT_FALSE(child->FindChild("Leaf")->activeSelf());
    for (const char* e : {"name is not text: [\"Odd\"]", "active is not a boolean: 1", "type is not text: 7",
                          "type is not text: {\"Text\":1}", "name is not text: 5", "active is not a boolean: \"no\""}) {
        // Exactly one, so a value checked both on loading and on instantiating may not be reported
        // twice. The quoted values are in compact JSON, without the spaces of the source.
        EXPECT_EQ(log.CountContaining(e, engine::LogType::Error), 1u) << e << "\n" << log.All();
    }
}

TEST_F(UiTemplateTest, AFontWhoseMapRepeatsItsRangesIsRefusedInBoundedWork) {
    // 20,000 groups each mapping the first 64 K characters: billions of steps unless the map is checked.
    const std::vector<std::array<std::uint32_t, 3>> groups(20000, {0, 0xFFFF, 1});
    temp_.Write("lobby/Repeat.ttf", MakeFont(&groups));
    auto bundle = Pack();
    ASSERT_TRUE(bundle);
    testsupport::LogCapture log(true);
    // No time limit is checked here; a loader that walked the groups one by one would show as a
    // very slow test.
    EXPECT_FALSE(bundle->LoadAsset<engine::Font>("Repeat"));
    EXPECT_TRUE(log.Contains("Font Repeat: no readable Unicode character map", engine::LogType::Error)) << log.All();
}

TEST_F(UiTemplateTest, ATemplateOrMaterialNestedTooDeepIsRefusedWithAnError) {
    // The brackets are balanced, so the text is valid JSON and its depth is the sole reason to
    // refuse it. A parser that recursed without a limit could exhaust the stack at 100,000 levels.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // The nesting sits inside an ordinary field, in the template as in the material below, so both
    // loaders have to meet the limit while reading.
    temp_.Write("lobby/Deep.view.json", R"({"name": "Deep", "components": [{"type": "Text", "text": )" + deep + "}]}");
    temp_.Write("lobby/deep.mat.json", R"({"shader": "UI/Grey", "floats": )" + deep + "}");
    auto bundle = Pack();
    ASSERT_TRUE(bundle);
    testsupport::LogCapture log(true);
    EXPECT_FALSE(bundle->LoadAsset<engine::ViewTemplate>("Deep"));
    EXPECT_FALSE(bundle->LoadAsset<engine::Material>("deep"));
    // One error for each of the two assets; the shared text of the message shows that depth, not
    // some other fault, was the cause.
    EXPECT_EQ(log.CountContaining("nested deeper than", engine::LogType::Error), 2u) << log.All();
}

}  // namespace
