// engine::Camera: an orthographic view of the world onto the screen. The screen is in pixels, origin lower
// left; the camera's position is the world point at the screen's centre and `orthographicSize` is half the
// world height the screen shows. The camera's rotation is not applied. `main()` is the first enabled camera
// on an active object tagged "MainCamera".
// Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Math.h"

#include <string_view>
#include <vector>

namespace engine {

class Camera : public Cloneable<Camera> {
public:
    Camera() { SetReceivesUpdates(false); }
    Camera(const Camera&) = default;

    bool orthographic = true;
    float orthographicSize = 5.0f;  // at least 0.0001 when used
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    float depth = 0.0f;

    // World units per screen pixel.
    float UnitsPerPixel() const;
    // A screen point (pixels, z = distance in front of the camera) to world, and back.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    // Normalised screen coordinates: (0, 0) lower left, (1, 1) upper right.
    Vector3 ScreenToViewportPoint(Vector3 screen) const;

    static Camera* main();
    // The first enabled camera whose object has this name (a canvas names its camera so).
    static Camera* Named(std::string_view objectName);
    // Enabled cameras on active objects, in the order they were enabled.
    static const std::vector<Camera*>& allCameras();

    void OnEnable() override;
    void OnDisable() override;
    void Dump(std::ostream& out) const override;

    static void ResetStatics();
};
ENGINE_RESET_HOOK(Camera);

}  // namespace engine
