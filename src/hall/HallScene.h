// The hall scene "1Main": the view-template component types of the hall screens, and the scene's builder,
// which puts the canvas "Canvas" with the hall main screen (the shipped template "Hall/HallMain": bars,
// popups, the map's "BgScrollView" and the hall's script entry) into the scene. Main thread only.
#pragma once

namespace engine {
class GameObject;
}

namespace bingo {

class HallScene {
public:
    static constexpr const char* kSceneName = "1Main";
    static constexpr const char* kMainTemplate = "Hall/HallMain";

    // Idempotent; the client calls it once before any scene is loaded.
    static void RegisterTypes();
    // Builds the scene's objects; returns the canvas. Without the template the canvas stays empty (logged).
    static engine::GameObject* Build();
};

}  // namespace bingo
