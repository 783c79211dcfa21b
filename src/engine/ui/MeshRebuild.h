// The canvas update pass: graphics marked dirty are rebuilt once, after the canvas layout at the start of
// the frame's input phase (so that pointer events see meshes of texts set between frames) and again after
// the late updates (texts set during the frame). Main thread only.
#pragma once

namespace engine {

class Graphic;

class CanvasUpdateRegistry {
public:
    // Queues the graphic for the next pass; twice is harmless.
    static void RegisterForGraphicRebuild(Graphic* graphic);
    // Rebuilds every queued graphic that still lives and is active; graphics dirtied during the pass are
    // rebuilt in the same pass, each at most once.
    static void PerformUpdate();
    static void ResetStatics();
};

}  // namespace engine
