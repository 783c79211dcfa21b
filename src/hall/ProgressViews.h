// What every download progress view does alike: its texts ("Waiting", "{0:N1}%", "Downloading Failed",
// "0%"), placing it under a parent, and parking it off screen under the mid canvas so that it survives a
// scene change while its download goes on. Main thread only.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

#include <string>

namespace engine {
class Image;
class Text;
class Transform;
}  // namespace engine

namespace bingo {

struct ProgressViews {
    static constexpr const char* kBundle = "Common/Prefab/prefab.abpack";
    static constexpr const char* kTemplate = "ProgressModel";
    static constexpr const char* kWaiting = "Waiting";
    static constexpr const char* kFailed = "Downloading Failed";

    // "{0:N1}%" of a percentage: one decimal in the "C" locale ("37.5%").
    static std::string Percent(float percent);
    // The mid canvas's own object, the parent of parked views; null when there is none (logged once).
    static engine::Transform* ParkingParent();
    // Parent = the mid canvas object (local placement), local position (-10000, 0, 0). Nothing without a view.
    static void Park(engine::GameObject* view);
    // Parent = parent (local placement), local position (pos.x, pos.y, 0), active.
    static void ShowUnder(engine::GameObject* view, engine::Transform* parent, engine::Vector2 pos);
    // Text and fill when they exist.
    static void Set(engine::Text* text, engine::Image* fill, const std::string& shown, float fillAmount);
    // A new view from the progress template of the prefab bundle; null (logged) when it does not load.
    static engine::GameObject* Create();
    // The resource base URL: HostUrl + "/" + the server's content version + "/" + the platform folder.
    static std::string ResourceBaseUrl();
    // Destroys the object unless it is already gone.
    static void DestroyIfAlive(engine::GameObject* go);
};

}  // namespace bingo
