// engine::CanvasScaler: computes its canvas's scale factor from the screen size.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class CanvasScaler : public Cloneable<CanvasScaler> {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

    CanvasScaler() { SetReceivesUpdates(false); }
    CanvasScaler(const CanvasScaler&) = default;

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1.0f;  // constant pixel size
    Vector2 referenceResolution{800, 600};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    // 0 matches the width, 1 the height; between, the scale is blended in log space.
    float matchWidthOrHeight = 0.0f;
    float referencePixelsPerUnit = 100.0f;
    float physicalDpiFallback = 96.0f;  // constant physical size, when the device reports no dpi
    float defaultSpriteDPI = 96.0f;

    // The scale factor for a screen of that size (and dpi for the physical mode).
    float ComputeScaleFactor(Vector2 screenSize, float dpi = 0.0f) const;
    // Writes the scale factor into the canvas on this object and lays it out.
    void Handle();

    void OnEnable() override { Handle(); }
    void Dump(std::ostream& out) const override;
};

}  // namespace engine
