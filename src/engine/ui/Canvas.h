// engine::Canvas: the root of a UI tree. A root canvas maps its RectTransform onto the screen, so that
// world units are screen pixels (origin lower left) divided by nothing but the scale factor: its rectangle
// is screen size / scale factor, centred on the screen, scaled by the scale factor. Raycasts order
// canvases by sort order (higher first), then by hierarchy order (later on top).
// Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <string>
#include <vector>

namespace engine {

class RectTransform;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Cloneable<Canvas> {
public:
    Canvas() { SetReceivesUpdates(false); }
    Canvas(const Canvas&) = default;

    // Camera and world-space canvases are laid out like overlays: there is no camera projection.
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    std::string worldCamera;  // the camera's name, as data
    float planeDistance = 100.0f;
    bool pixelPerfect = false;
    float referencePixelsPerUnit = 100.0f;

    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    // A nested canvas with override sorting sorts by its own order; others take their root's.
    bool overrideSorting = false;
    int effectiveSortingOrder() const;

    // Set directly, or by a CanvasScaler on the same object. At least 0.0001.
    float scaleFactor() const { return scaleFactor_; }
    void SetScaleFactor(float factor);

    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    RectTransform* rectTransform() const;

    // Screen size in pixels, from the device.
    static Vector2 ScreenSize();
    // Lays out every enabled root canvas on the screen again (their scalers first), then runs the layout
    // controllers (LayoutRebuilder). The engine does this each frame before input; call it after changing
    // the screen size, a scaler or a layout's inputs in a test.
    static void ForceUpdateCanvases();
    // Enabled canvases on active objects, in the order they were enabled.
    static const std::vector<Canvas*>& allCanvases();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Dump(std::ostream& out) const override;

    // Lays out this canvas when it is a root canvas.
    void UpdateRootLayout();

private:
    int sortingOrder_ = 0;
    float scaleFactor_ = 1.0f;
};

}  // namespace engine
