// Fixture of the hall's tutorial and popup tests: a 1280 x 720 screen with an event system and the canvas
// "Canvas", UI objects placed in screen pixels, presses injected through the event system, and the
// actor bundle the tutorial's guide character comes from.
#pragma once

#include "engine/assets/BundlePacker.h"
#include "engine/core/GameObject.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace testsupport {

class HallScreenFixture : public EngineFixture {
protected:
    HallScreenFixture() {
        engine::Device::SetScreenSize(1280, 720);
        engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        canvas_ = engine::GameObject::CreateWith<engine::RectTransform>("Canvas");
        canvas_->AddComponent<engine::Canvas>();
        canvas_->AddComponent<engine::GraphicRaycaster>();
        engine::Canvas::ForceUpdateCanvases();
    }

    engine::GameObject* canvas() const { return canvas_; }

    // A UI object under parent (the canvas when null) at a screen point, of the given size.
    engine::GameObject* Ui(const std::string& name, engine::GameObject* parent = nullptr, engine::Vector2 at = {640, 360},
                           engine::Vector2 size = {100, 100}) {
        auto* go = engine::GameObject::CreateWith<engine::RectTransform>(name, (parent ? parent : canvas_)->transform());
        auto* rt = static_cast<engine::RectTransform*>(go->transform());
        rt->SetSizeDelta(size);
        rt->SetPosition({at.x, at.y, 0});
        return go;
    }

    // A press and release at the screen point, then two frames.
    void Press(engine::Vector2 at) {
        engine::Input::SetMousePosition(at);
        engine::Input::MouseDown();
        engine::Input::MouseUp();
        Step(2);
    }
    void Press(engine::GameObject* go) {
        const engine::Vector3 p = go->transform()->position();
        Press(engine::Vector2{p.x, p.y});
    }

    // The actor bundle "Common/Actor/actor.abpack" under the persistent folder, with the templates given
    // (name -> JSON), by default the guide character "zhenzhang".
    void PackActors(const std::string& names = "zhenzhang") {
        const auto folder = temp_.path() / "actors";
        std::filesystem::create_directories(folder);
        std::string rest = names;
        while (!rest.empty()) {
            const auto comma = rest.find(',');
            const std::string name = rest.substr(0, comma);
            std::ofstream(folder / (name + ".view.json")) << R"({"name": ")" << name << R"(", "transform": {"type": "Transform"}})";
            rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
        }
        const std::string out = persistentDir() + "/Common/Actor/actor.abpack";
        std::filesystem::create_directories(std::filesystem::path(out).parent_path());
        std::string error;
        ASSERT_TRUE(engine::PackBundleFolder(folder.string(), out, {}, &error)) << error;
    }

private:
    engine::GameObject* canvas_ = nullptr;
};

}  // namespace testsupport
