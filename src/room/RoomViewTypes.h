// The room's view-template component types and the "Ready" scene: its template ships inside the client and
// is built by the scene's builder. Register once, from the composition root. Main thread only.
#pragma once

#include <string>

namespace engine {
class GameObject;
}

namespace bingo {

struct RoomViewTypes {
    // Every room component type by its name (CountDownToBegain, CardChoose_2020, ...), and the
    // scratch-card stand-in.
    static void Register();
    // Registers the scene "Ready": the shipped template built under the scene root.
    static void RegisterReadyScene();
    // The Ready scene's template document.
    static const std::string& ReadyTemplate();
    // Builds the Ready scene's objects; the root, or null after a logged error.
    static engine::GameObject* BuildReady();
};

}  // namespace bingo
