// Cameras: the orthographic screen mapping and the list of enabled cameras.
#include "engine/ui/Camera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/ui/UiScreen.h"

#include <algorithm>
#include <ostream>

namespace engine {

namespace {

// Maps linearly between screen pixels and world units around the camera's position, and keeps one
// shared list of the enabled cameras. OnEnable and OnDisable edit a list of Refs, and each lookup
// first calls Prune, which drops dead Refs and rebuilds the raw pointer list from the rest.
// Lookups therefore see live cameras in enabling order.
struct CameraState {
    std::vector<Ref<Camera>> refs;
    std::vector<Camera*> live;
};

CameraState& S() {
    static CameraState state;
    return state;
}

void Prune() {
    CameraState& s = S();
    std::erase_if(s.refs, [](const Ref<Camera>& r) { return !r; });
    s.live.clear();
    for (const Ref<Camera>& r : s.refs) s.live.push_back(r.get());
}

// UnitsPerPixel divides by this, so a screen without height counts as 1 pixel high.
float ScreenHeight() {
    const float h = detail::UiScreenSize().y;
    return h > 0 ? h : 1.0f;
}

}  // namespace

float Camera::UnitsPerPixel() const { return 2.0f * std::max(orthographicSize, 0.0001f) / ScreenHeight(); }

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    const Vector2 size = detail::UiScreenSize();
    const Vector3 eye = transform()->position();
    const float k = UnitsPerPixel();
    return {eye.x + (screen.x - size.x / 2) * k, eye.y + (screen.y - size.y / 2) * k, eye.z + screen.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Vector2 size = detail::UiScreenSize();
    const Vector3 eye = transform()->position();
    const float k = UnitsPerPixel();
    return {(world.x - eye.x) / k + size.x / 2, (world.y - eye.y) / k + size.y / 2, world.z - eye.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const {
    const Vector2 size = detail::UiScreenSize();
    return {size.x > 0 ? screen.x / size.x : 0, size.y > 0 ? screen.y / size.y : 0, screen.z};
}

Camera* Camera::main() {
    Prune();
    for (Camera* c : S().live) {
        if (c->gameObject()->CompareTag("MainCamera")) return c;
    }
    return nullptr;
}

Camera* Camera::Named(std::string_view objectName) {
    Prune();
    for (Camera* c : S().live) {
        if (c->gameObject()->name() == objectName) return c;
    }
    return nullptr;
}

// The returned vector is the shared one that Prune clears and refills. Copy it before a loop that
// may enable or disable cameras or call another lookup.
const std::vector<Camera*>& Camera::allCameras() {
    Prune();
    return S().live;
}

void Camera::OnEnable() {
    S().refs.emplace_back(this);
    Prune();
}

void Camera::OnDisable() {
    std::erase_if(S().refs, [this](const Ref<Camera>& r) { return !r || r.get() == this; });
    Prune();
}

void Camera::Dump(std::ostream& out) const {
    out << " size=" << orthographicSize;
    if (!orthographic) out << " perspective";
}

void Camera::ResetStatics() { S() = CameraState{}; }

}  // namespace engine
