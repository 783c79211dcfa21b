// The "Ready" scene: its template, shipped inside the client, and the scene's builder. The scene's script
// (LuaScript/ui/Ready/ReadyControl, downloaded content) routes the room's answers to CountDownToBegain,
// ticks the countdown, sends the card choice after a press (5013, then 5005) and starts the game scene
// load once the server has taken the cards (509).
#include "room/RoomViewTypes.h"

#include "engine/assets/Resources.h"
#include "engine/assets/ViewTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"

#include <nlohmann/json.hpp>

namespace bingo {

namespace {

// Describes the Ready scene as JSON text and builds its objects from it. RegisterReadyScene gives
// the scene manager a builder, and when that runs, BuildReady parses the text and instantiates the
// tree. The keys of the room's components, such as btn1 or ChooseCardMian, must match the names
// given in RoomViewTypes::Register. Their values are object paths: "Left/Btn1" starts from the
// component's own object, "/ChooseCardMian" from the scene's root, and "." is the object itself,
// so renaming or moving an object means changing the paths to it.
constexpr const char* kReadyTemplate = R"json({
  "name": "Ready",
  "transform": {"type": "RectTransform"},
  "components": [
    {"type": "Canvas", "sortingOrder": 0},
    {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 1},
    {"type": "GraphicRaycaster"},
    {"type": "CountDownToBegain", "PetNumForLevelUpObj": "LevelUp", "PetNumLevelText": "LevelUp/LevelText",
     "PetNumCardNumText": "LevelUp/CardNumText"},
    {"type": "LuaBehaviour", "luaScriptPath": "LuaScript/ui/Ready/ReadyControl",
     "packHander": [{"cmd": 501}, {"cmd": 504}, {"cmd": 509}, {"cmd": 511}, {"cmd": 5005}, {"cmd": 5013}]}
  ],
  "children": [
    {"name": "Bg", "transform": {"type": "RectTransform", "sizeDelta": [1920, 1080]},
     "components": [{"type": "Image", "color": [0.1, 0.3, 0.2, 1], "raycastTarget": false}]},
    {"name": "CountDownText", "transform": {"type": "RectTransform", "anchoredPosition": [0, 440], "sizeDelta": [600, 80]},
     "components": [{"type": "Text", "text": "", "alignment": "MiddleCenter", "raycastTarget": false}]},
    {"name": "ChooseCardMian", "transform": {"type": "RectTransform", "sizeDelta": [1400, 800]},
     "components": [
       {"type": "Image", "raycastTarget": false},
       {"type": "CardChoose_2020", "btn1": "Left/Btn1", "btn2": "Left/Btn2", "btn3": "Left/Btn3", "btn4": "Left/Btn4",
        "freeBtn": "FreeBtn", "ClickMask": "ClickMask"},
       {"type": "ReadySceneShowPic", "showBtn": "PicBtn", "numberText": "PicBtn/NumberText"},
       {"type": "ShowPayOut", "picText": "PayOut/PicText", "expOrScoreImage": "PayOut/ExpOrScoreImage",
        "coinText": "PayOut/CoinText", "expText": "PayOut/ExpText"}
     ],
     "children": [
       {"name": "Left", "transform": {"type": "RectTransform", "anchoredPosition": [-300, 0], "sizeDelta": [800, 600]},
        "children": [
          {"name": "Btn1", "transform": {"type": "RectTransform", "anchoredPosition": [-300, 0], "sizeDelta": [160, 160]},
           "components": [{"type": "Image"}, {"type": "Button"}],
           "children": [{"name": "SelectImage", "active": false, "transform": {"type": "RectTransform"}, "components": [{"type": "Image", "raycastTarget": false}]},
                        {"name": "Text", "transform": {"type": "RectTransform"}, "components": [{"type": "Text", "text": "1 CARD", "alignment": "MiddleCenter", "raycastTarget": false}]}]},
          {"name": "Btn2", "transform": {"type": "RectTransform", "anchoredPosition": [-100, 0], "sizeDelta": [160, 160]},
           "components": [{"type": "Image"}, {"type": "Button"}],
           "children": [{"name": "SelectImage", "active": false, "transform": {"type": "RectTransform"}, "components": [{"type": "Image", "raycastTarget": false}]},
                        {"name": "Text", "transform": {"type": "RectTransform"}, "components": [{"type": "Text", "text": "2 CARDS", "alignment": "MiddleCenter", "raycastTarget": false}]}]},
          {"name": "Btn3", "transform": {"type": "RectTransform", "anchoredPosition": [100, 0], "sizeDelta": [160, 160]},
           "components": [{"type": "Image"}, {"type": "Button"}],
           "children": [{"name": "SelectImage", "active": false, "transform": {"type": "RectTransform"}, "components": [{"type": "Image", "raycastTarget": false}]},
                        {"name": "Text", "transform": {"type": "RectTransform"}, "components": [{"type": "Text", "text": "3 CARDS", "alignment": "MiddleCenter", "raycastTarget": false}]}]},
          {"name": "Btn4", "transform": {"type": "RectTransform", "anchoredPosition": [300, 0], "sizeDelta": [160, 160]},
           "components": [{"type": "Image"}, {"type": "Button"}],
           "children": [{"name": "SelectImage", "active": false, "transform": {"type": "RectTransform"}, "components": [{"type": "Image", "raycastTarget": false}]},
                        {"name": "Text", "transform": {"type": "RectTransform"}, "components": [{"type": "Text", "text": "4 CARDS", "alignment": "MiddleCenter", "raycastTarget": false}]}]},
          {"name": "FourPart", "transform": {"type": "RectTransform", "anchoredPosition": [0, -200]},
           "children": [
             {"name": "Part1", "transform": {"type": "RectTransform"}},
             {"name": "Part2", "transform": {"type": "RectTransform"}},
             {"name": "Part3", "transform": {"type": "RectTransform"}},
             {"name": "Part4", "transform": {"type": "RectTransform"},
              "children": [{"name": "Content", "transform": {"type": "RectTransform"},
                            "children": [{"name": "Button", "transform": {"type": "RectTransform", "sizeDelta": [120, 60]},
                                          "components": [{"type": "Image"}, {"type": "Button"}]}]}]}
           ]}
        ]},
       {"name": "FreeBtn", "active": false, "transform": {"type": "RectTransform"}, "components": [{"type": "Image"}, {"type": "Button"}]},
       {"name": "ClickMask", "transform": {"type": "RectTransform", "sizeDelta": [1400, 800]}, "components": [{"type": "Image", "color": [0, 0, 0, 0.01]}]},
       {"name": "PicBtn", "transform": {"type": "RectTransform", "anchoredPosition": [450, 200], "sizeDelta": [200, 80]},
        "components": [{"type": "Image"}, {"type": "Button"}],
        "children": [{"name": "NumberText", "transform": {"type": "RectTransform"}, "components": [{"type": "Text", "text": "0/0", "alignment": "MiddleCenter", "raycastTarget": false}]}]},
       {"name": "PayOut", "transform": {"type": "RectTransform", "anchoredPosition": [450, 0]},
        "children": [
          {"name": "PicText", "transform": {"type": "RectTransform"}, "components": [{"type": "Text", "text": "0/0", "raycastTarget": false}]},
          {"name": "ExpOrScoreImage", "transform": {"type": "RectTransform"}, "components": [{"type": "Image", "raycastTarget": false}]},
          {"name": "CoinText", "transform": {"type": "RectTransform"}, "components": [{"type": "Text", "raycastTarget": false}]},
          {"name": "ExpText", "transform": {"type": "RectTransform"}, "components": [{"type": "Text", "raycastTarget": false}]}
        ]},
       {"name": "CloseBtn", "transform": {"type": "RectTransform", "anchoredPosition": [650, 350], "sizeDelta": [90, 90]},
        "components": [{"type": "Image"}, {"type": "Button"}, {"type": "ReadySceneClose", "ChooseCardMian": "/ChooseCardMian"}]}
     ]},
    {"name": "BackBtn", "transform": {"type": "RectTransform", "anchoredPosition": [-860, 440], "sizeDelta": [120, 90]},
     "components": [{"type": "Image"}, {"type": "Button"}, {"type": "BackToHall", "backBtn": "."}]},
    {"name": "PetShow", "transform": {"type": "RectTransform"},
     "components": [{"type": "ReadyShowPetsForTwoChooseOne", "ShowPetModel": "ShowPetModel", "petModel": "PetModel",
                     "closeBtn": "PetModel/CloseBtn"}],
     "children": [
       {"name": "ShowPetModel", "active": false, "transform": {"type": "RectTransform"}},
       {"name": "PetModel", "active": false, "transform": {"type": "RectTransform", "sizeDelta": [1200, 700]},
        "components": [{"type": "Image"}],
        "children": [{"name": "CloseBtn", "transform": {"type": "RectTransform", "anchoredPosition": [560, 320], "sizeDelta": [90, 90]},
                      "components": [{"type": "Image"}, {"type": "Button"}]}]}
     ]},
    {"name": "LevelUp", "active": false, "transform": {"type": "RectTransform", "sizeDelta": [900, 300]},
     "components": [{"type": "Image", "raycastTarget": false}],
     "children": [
       {"name": "LevelText", "transform": {"type": "RectTransform"}, "components": [{"type": "Text", "raycastTarget": false}]},
       {"name": "CardNumText", "transform": {"type": "RectTransform"}, "components": [{"type": "Text", "raycastTarget": false}]}
     ]},
    {"name": "ReadyGuide", "transform": {"type": "RectTransform"}, "components": [{"type": "ReadyGuide"}]}
  ]
})json";

}  // namespace

// Gives the text as one shared string, so callers get a reference that stays valid until the
// program ends and no copy is made for each build.
const std::string& RoomViewTypes::ReadyTemplate() {
    // The copy from the literal is made on the first call only, even if several threads make that
    // call together. The text has to be plain JSON: the parse in BuildReady accepts neither
    // comments nor trailing commas.
    static const std::string text = kReadyTemplate;
    return text;
}

// Gives the scene's root, or null when the text can't be parsed or the template yields no object.
// The steps build on each other: types first, then the parsed text, then the template that takes
// it over, then the objects.
engine::GameObject* RoomViewTypes::BuildReady() {
    // The template names its components by string, so their types have to be defined before
    // Instantiate meets the names. Register does its work once, so calling it for each build is
    // cheap and this builder doesn't depend on RegisterReadyScene having run.
    Register();
    // The null stands for the parser's callback, not needed here, and false turns its exceptions
    // off. A syntax error, for example a bracket lost while editing the template, therefore gives
    // a discarded value instead of a throw.
    nlohmann::json doc = nlohmann::json::parse(ReadyTemplate(), nullptr, false);
    // This catches broken syntax only. A wrong object path or field key is still valid JSON and
    // gets past this test.
    if (doc.is_discarded()) {
        engine::Log::Error("Ready: 场景模板无法解析");
        return nullptr;
    }
    // The document is moved into the template, so doc must not be read after this. The function
    // passed along looks assets up by name and type through engine::Resources, whereas the panels
    // load theirs through BundleAssets. It captures nothing, so it holds no reference to this
    // function's locals.
    engine::ViewTemplate view(std::move(doc), [](const std::string& name, const std::string& type) {
        return engine::Resources::Load(name, type);
    });
    view.SetName("Ready");
    // No parent is given, so the tree stands on its own as the scene's root object. A null result
    // is passed on to the caller.
    engine::GameObject* root = view.Instantiate(nullptr);
    if (root) root->SetName("Ready");
    return root;
}

// Must run before the scene manager is asked for "Ready", since the name is tied to its builder
// here. Nothing is parsed or built yet.
void RoomViewTypes::RegisterReadyScene() {
    // Has the types defined before the first load of the scene; the call inside BuildReady then
    // finds the work done.
    Register();
    // The builder drops the root it gets, so a failed build shows only in the log. Each run parses
    // the text anew and makes a fresh tree, with nothing kept from the run before.
    engine::SceneManager::RegisterScene("Ready", [] { BuildReady(); });
}

}  // namespace bingo
