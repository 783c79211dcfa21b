// Texts, placing and parking of download progress views.
#include "hall/ProgressViews.h"

#include "base/AppObject.h"
#include "base/AppState.h"
#include "base/Paths.h"
#include "content/BundleAssets.h"
#include "engine/assets/ViewTemplate.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "hall/MidCanvasControl.h"

#include <cstdio>

namespace bingo {

// Creates, fills, places and parks progress views for whoever owns the download behind them. A
// view comes from Create, goes on screen with ShowUnder, gets its text and bar through Set, and is
// moved away with Park. Park leaves it active, so parking does not switch off its components. The
// functions share no state about a view, and those that take one accept null.
std::string ProgressViews::Percent(float percent) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f%%", static_cast<double>(percent));
    return buffer;
}

engine::Transform* ProgressViews::ParkingParent() {
    if (MidCanvasControl* mid = MidCanvasControl::Instance.get()) return mid->gameObject()->transform();
    static bool logged = false;
    if (!logged) {
        logged = true;
        engine::Log::Error("ProgressViews: 没有 MidCanvasControl, 进度条停在原处");
    }
    return nullptr;
}

void ProgressViews::Park(engine::GameObject* view) {
    if (!view) return;
    // Without a mid canvas the view keeps its present parent, and only its local position changes.
    if (engine::Transform* parent = ParkingParent()) view->transform()->SetParent(parent, false);
    view->transform()->SetLocalPosition({-10000, 0, 0});
}

void ProgressViews::ShowUnder(engine::GameObject* view, engine::Transform* parent, engine::Vector2 pos) {
    if (!view || !parent) return;
    view->transform()->SetParent(parent, false);
    view->transform()->SetLocalPosition({pos.x, pos.y, 0});
    // Activated last, so an inactive view does not become active at its former place.
    view->SetActive(true);
}

void ProgressViews::Set(engine::Text* text, engine::Image* fill, const std::string& shown, float fillAmount) {
    if (text) text->SetText(shown);
    // The bar takes a fraction and the text a percentage: 0.375 goes with "37.5%".
    if (fill) fill->SetFillAmount(fillAmount);
}

engine::GameObject* ProgressViews::Create() {
    auto view = BundleAssets::Load<engine::ViewTemplate>(kBundle, kTemplate);
    if (!view) {
        engine::Log::Error(std::string("ProgressViews: ") + kBundle + " 中没有 " + kTemplate);
        return nullptr;
    }
    // The new view has no parent yet; the caller has to place it.
    return engine::Instantiate(view);
}

std::string ProgressViews::ResourceBaseUrl() {
    // Read at each call, so a URL built later uses the version known by then.
    const std::string version = AppObject::Current ? AppObject::Current->serverVersionStr : std::string();
    return AppState::HostUrl + "/" + version + "/" + Paths::GetPlatformName();
}

void ProgressViews::DestroyIfAlive(engine::GameObject* go) {
    if (go && go->alive()) engine::Destroy(go);
}

}  // namespace bingo
