// LoginBgCanvasControl: the single instance, its hook for the load scene and the background fit.
#include "accounts/LoginBgCanvasControl.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "startup/LoginHooks.h"

namespace bingo {

// Keeps one background canvas alive across scene changes and fits its picture to the screen. The
// first copy to wake takes the static instance, finds its canvas and first child, and installs the
// hook that reactivates the object; a later copy destroys itself before doing any of this. Start,
// OnEnable and every Update run the same layout, so a changed screen or canvas size is picked up
// by the next frame.
void LoginBgCanvasControl::Awake() {
    if (Instance && Instance.get() != this) {
        engine::Destroy(gameObject());
        return;
    }
    Instance = this;
    isInstance_ = true;
    canvasComponent = GetComponent<engine::Canvas>();
    CanvasTransform = dynamic_cast<engine::RectTransform*>(transform());
    if (transform()->childCount() > 0) {
        engine::GameObject* first = transform()->GetChild(0)->gameObject();
        DengLuUIObj = first;
        DengLuUIObj_RectTransform = dynamic_cast<engine::RectTransform*>(first->transform());
    }
    engine::DontDestroyOnLoad(gameObject());
    LoginHooks::ShowLoginBackground = [] {
        if (LoginBgCanvasControl* bg = Instance.get()) bg->gameObject()->SetActive(true);
    };
}

void LoginBgCanvasControl::Start() { AutoLayOut(); }

void LoginBgCanvasControl::OnEnable() { AutoLayOut(); }

void LoginBgCanvasControl::Update() {
    // The canvas reference is static, so a duplicate awaiting destruction sees the owner's canvas
    // too; isInstance_ leaves the camera name to the owner.
    if (engine::Canvas* canvas = canvasComponent.get(); canvas && isInstance_ && canvas->worldCamera.empty()) {
        canvas->worldCamera = "Main Camera";
    }
    AutoLayOut();
}

void LoginBgCanvasControl::OnDestroy() {
    // A destroyed duplicate also arrives here and must not clear the survivor's instance and hook.
    if (!isInstance_) return;
    Instance = nullptr;
    canvasComponent = nullptr;
    LoginHooks::ShowLoginBackground = nullptr;
}

float LoginBgCanvasControl::FitScale(float cw, float ch, float dw, float dh, float aspect) {
    if (cw <= 0 || ch <= 0 || dw <= 0 || dh <= 0) return 0;
    // Wide screens fit by width: a 2400 x 1080 canvas with a 1920 x 1080 picture gives 2400 * 1 /
    // 1920 = 1.25. Others fit by height: a 1920 x 1440 canvas gives 1 * 1440 / 1080 = 1.33.
    if (aspect > 16.0f / 9.0f) return cw * (1080.0f / ch) / dw;
    return (1920.0f / cw) * ch / dh;
}

void LoginBgCanvasControl::AutoLayOut() {
    engine::RectTransform* canvas = CanvasTransform.get();
    engine::RectTransform* picture = DengLuUIObj_RectTransform.get();
    if (!canvas || !picture) return;
    const int height = engine::Device::screenHeight();
    if (height <= 0) return;
    const float aspect = static_cast<float>(engine::Device::screenWidth()) / static_cast<float>(height);
    const engine::Rect c = canvas->rect();
    const engine::Rect d = picture->rect();
    const float scale = FitScale(c.width, c.height, d.width, d.height, aspect);
    // Zero means that a size was empty; the picture then keeps its previous scale instead of
    // vanishing.
    if (scale <= 0) return;
    picture->SetLocalScale({scale, scale, scale});
}

void LoginBgCanvasControl::RemapReferences(const engine::CloneMap& map) {
    DengLuUIObj = map.Map(DengLuUIObj);
    DengLuUIObj_RectTransform = map.Map(DengLuUIObj_RectTransform);
    CanvasTransform = map.Map(CanvasTransform);
}

void LoginBgCanvasControl::ResetStatics() {
    Instance = nullptr;
    canvasComponent = nullptr;
}

}  // namespace bingo
