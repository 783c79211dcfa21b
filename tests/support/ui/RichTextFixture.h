// Shared set-up of the rich text tests: an emoji atlas (a 64 x 32 picture with the sprites "smile" and
// "star") and a chat line view in the resources folder, a screen-sized canvas with an event system, and a
// click injected through the input system at a point of the line's local space.
#pragma once

#include "engine/assets/Resources.h"
#include "engine/assets/ViewTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/image/Texture2D.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "support/EngineFixture.h"
#include "ui/EmojiText.h"

#include <gtest/gtest.h>

#include <string>

namespace richtext {

class RichTextFixture : public testsupport::EngineFixture {
protected:
    RichTextFixture() {
        engine::Device::SetScreenSize(800, 600);
        engine::Texture2D picture(64, 32);
        const auto png = picture.EncodeToPNG();
        temp_.Write("shipped/Resources/emoji/emoji.png", std::string(png.begin(), png.end()));
        temp_.Write("shipped/Resources/emoji/emoji.spriteatlas.json",
                    R"({"texture": "emoji/emoji", "sprites": {"smile": [0, 0, 32, 32], "star": [32, 0, 32, 32]}})");
        temp_.Write("shipped/Resources/ChatLine.view.json", R"({
            "name": "ChatLine",
            "transform": {"type": "RectTransform", "pivot": [0, 1], "sizeDelta": [150, 100]},
            "components": [{"type": "EmojiText", "fontSize": 20}],
            "children": [
                {"name": "Sprites", "transform": {"type": "RectTransform", "pivot": [0, 1], "sizeDelta": [150, 100]},
                 "components": [{"type": "EmojiTextSprite", "EmojiAtlas": "emoji/emoji", "AnySpriteName": "smile"}]},
                {"name": "Underlines", "transform": {"type": "RectTransform", "pivot": [0, 1], "sizeDelta": [150, 100]},
                 "components": [{"type": "EmojiTextHref"}]}
            ]})");
        engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        canvas = engine::GameObject::CreateWith<engine::RectTransform>("Canvas");
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::GraphicRaycaster>();
        engine::Canvas::ForceUpdateCanvases();
    }

    // A chat line from the view, under the canvas, its top-left corner at the screen's centre.
    bingo::EmojiText* MakeLine() {
        auto view = engine::Resources::Load<engine::ViewTemplate>("ChatLine");
        EXPECT_TRUE(view);
        if (!view) return nullptr;
        engine::GameObject* go = view->Instantiate(canvas->transform());
        return go ? go->GetComponent<bingo::EmojiText>() : nullptr;
    }

    // A click at a point of the element's local space, over two frames.
    void ClickAt(const bingo::EmojiText* text, engine::Vector2 local) {
        const engine::Vector3 origin = text->transform()->position();
        const engine::Vector2 screen{origin.x + local.x, origin.y + local.y};
        engine::Input::SetMousePosition(screen);
        engine::Input::MouseDown();
        engine::Input::MouseUp();
        Step(2);
    }

    engine::GameObject* canvas = nullptr;
};

}  // namespace richtext
