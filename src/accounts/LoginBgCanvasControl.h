// LoginBgCanvasControl: the persistent background canvas behind the login view. One instance lives across
// scene changes (a later copy destroys itself); the load scene shows it again on every pass. Each frame
// it scales its picture so that it covers the canvas against a 1920 x 1080 reference. Main thread only.
#pragma once

#include "engine/core/Engine.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Canvas;
class GameObject;
class RectTransform;
}  // namespace engine

namespace bingo {

class LoginBgCanvasControl : public engine::Cloneable<LoginBgCanvasControl> {
public:
    static inline engine::Ref<LoginBgCanvasControl> Instance;
    static inline engine::Ref<engine::Canvas> canvasComponent;

    engine::Ref<engine::GameObject> DengLuUIObj;
    engine::Ref<engine::RectTransform> DengLuUIObj_RectTransform;
    float timer = 0;
    engine::Ref<engine::RectTransform> CanvasTransform;

    LoginBgCanvasControl() = default;
    LoginBgCanvasControl(const LoginBgCanvasControl&) = default;

    // The picture's uniform scale: with a = screen width / height, above 16/9 cw * (1080 / ch) / dw,
    // otherwise (1920 / cw) * ch / dh. Nothing without a picture or with an empty size.
    void AutoLayOut();
    // The scale for the canvas size, picture size and aspect; none for an empty size.
    static float FitScale(float cw, float ch, float dw, float dh, float aspect);

    void RemapReferences(const engine::CloneMap& map) override;
    static void ResetStatics();

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool isInstance_ = false;
};
ENGINE_RESET_HOOK(LoginBgCanvasControl);

}  // namespace bingo
